// The pad library through its C functions, loaded from the program folder like the verifier
// loads it: the protocol of size query, decryption, item queries and KvControlExit, and its
// failures.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/padlib/pad_library_binding.h"
#include "support/test_paths.h"
#include "tests/verify/keys/key_fixtures.h"

using keytest::BioDir;
using keytest::KeyDir;
using keytest::Read;

namespace {

// Calls the pad library's C functions directly and checks statuses, sizes and buffers at the
// interface. Library loads it once and keeps it for the whole program, so the state of a
// decryption outlives a single call and even a test. Decrypt asks for the size and then decrypts;
// QueryItem reads items from that run until KvControlExit ends it. A test that decrypts
// successfully therefore has to call KvControlExit, or the next one could get answers from the old
// run. The second half builds small bitmaps and inspects the images rendered from them.
const padlib::PadLibraryFunctions& Library() {
  static padlib::PadLibraryBinding binding(std::filesystem::path(testpaths::kBinDir) /
                                           padlib::kLibraryFileName);
  EXPECT_TRUE(binding.usable());
  return binding.functions;
}

struct Decryption {
  std::int32_t status = 0;
  std::vector<std::uint8_t> signData;
  std::uint32_t options = 0;
};

// On success the run stays open in the library for item queries, and the caller has to end it. The
// options then tell which items the block carries.
Decryption Decrypt(const std::vector<std::uint8_t>& block, const char* keyFile,
                   const char16_t* password) {
  const std::vector<std::uint8_t> key = Read(KeyDir() / keyFile);
  Decryption d;
  std::uint32_t size = 0;
  d.options = KV_SIGNDATA_ALL_ITEMS;
  d.status = Library().KvRSADecryptSignData(
      nullptr, &size, block.data(), static_cast<std::uint32_t>(block.size()), key.data(),
      static_cast<std::uint32_t>(key.size()), password, &d.options);
  // After a failed size query there is no size to allocate, so the sign data stay empty.
  if (d.status < 0) return d;
  d.signData.assign(size, 0);
  // Passes the option word on as the size query left it, so only items that the block carries are
  // still asked for.
  d.status = Library().KvRSADecryptSignData(
      d.signData.data(), &size, block.data(), static_cast<std::uint32_t>(block.size()), key.data(),
      static_cast<std::uint32_t>(key.size()), password, &d.options);
  d.signData.resize(size);
  return d;
}

// The word goes in as the wanted bit and comes back as the set of carried items, so it has to be
// set again for each query.
std::int32_t QueryItem(std::uint32_t bit, std::vector<std::uint8_t>& value, std::uint32_t& word,
                       std::uint32_t capacity = 4096) {
  value.assign(capacity, 0);
  std::uint32_t size = capacity;
  word = bit;
  const std::int32_t status =
      Library().KvRSADecryptSignData(value.data(), &size, nullptr, 0, nullptr, 0, nullptr, &word);
  // On failure the size can be the one needed rather than the one written, so it must not be used
  // as a length then.
  value.resize(status == KV_OK ? size : 0);
  return status;
}

std::u16string ErrorText(std::int32_t status) {
  char16_t buffer[256] = {};
  // In bytes, so 512 for the 256 characters.
  std::uint32_t size = sizeof buffer;
  // An empty text stands for a status that the library has no words for.
  if (Library().KvControlGetErrorString(buffer, &size, status) != 0) return {};
  return buffer;
}

}  // namespace

TEST(PadLibrary, DecryptsTheBlockAndAnswersItemsFromTheRun) {
  const Decryption d = Decrypt(Read(BioDir() / "pad_all.bin"), "modern.p12", u"secret");
  ASSERT_EQ(d.status, KV_OK);
  EXPECT_EQ(d.signData, Read(BioDir() / "pad_all.plain"));
  EXPECT_EQ(d.options, KV_SIGNDATA_ALL_ITEMS);

  const auto items = keytest::ReadItems(BioDir() / "pad_all.items");
  const std::pair<const char*, std::uint32_t> bits[] = {
      {"timestamp", KV_SIGNDATA_TIMESTAMP},
      {"serial", KV_SIGNDATA_SERIAL},
      {"firmware", KV_SIGNDATA_FIRMWARE},
      {"hash1", KV_SIGNDATA_HASH1},
      {"hash2", KV_SIGNDATA_HASH2},
      {"keysource", KV_SIGNDATA_KEYSOURCE},
      {"deviceoptions", KV_SIGNDATA_KVPAD_DEVICEOPTIONS}};
  for (const auto& [name, bit] : bits) {
    std::vector<std::uint8_t> value;
    std::uint32_t word = 0;
    EXPECT_EQ(QueryItem(bit, value, word), KV_OK) << name;
    EXPECT_EQ(keytest::ToHex(value), items.at(name)) << name;
    // The word is restored after each query, so a caller can go on to the next item without
    // decrypting again.
    EXPECT_EQ(word, KV_SIGNDATA_ALL_ITEMS) << name;
  }
  // A buffer too small for the item: its size is told, nothing is written past the capacity.
  std::vector<std::uint8_t> guarded(40, 0xEE);
  // One byte less than the 32 of the hash, while the real buffer has 40, so a write past the
  // stated size would be seen and would not damage other memory.
  std::uint32_t size = 31;
  std::uint32_t word = KV_SIGNDATA_HASH1;
  EXPECT_EQ(
      Library().KvRSADecryptSignData(guarded.data(), &size, nullptr, 0, nullptr, 0, nullptr, &word),
      KV_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(guarded, std::vector<std::uint8_t>(40, 0xEE));
  // More than one bit, or none, is not a query.
  std::vector<std::uint8_t> value;
  // Two bits at once are refused, and no partial answer is given.
  EXPECT_EQ(QueryItem(KV_SIGNDATA_HASH1 | KV_SIGNDATA_HASH2, value, word), KV_E_INVALIDARG);
  EXPECT_EQ(word, KV_SIGNDATA_ALL_ITEMS);  // the caller can still go on

  Library().KvControlExit();
  // The same query was answered before; after KvControlExit there is nothing left to answer from.
  EXPECT_EQ(QueryItem(KV_SIGNDATA_SERIAL, value, word), KV_E_NO_RUN);
}

TEST(PadLibrary, ItemsTheBlockDoesNotCarry) {
  Decryption d = Decrypt(Read(BioDir() / "pad_no_hash2.bin"), "legacy.p12", u"secret");
  ASSERT_EQ(d.status, KV_OK);
  EXPECT_EQ(d.options, KV_SIGNDATA_ALL_ITEMS & ~KV_SIGNDATA_HASH2);
  std::vector<std::uint8_t> value;
  std::uint32_t word = 0;
  // A missing item has a status of its own, different from a missing run, and the word still lists
  // the items that can be queried.
  EXPECT_EQ(QueryItem(KV_SIGNDATA_HASH2, value, word), KV_E_ITEM_MISSING);
  EXPECT_EQ(word, KV_SIGNDATA_ALL_ITEMS & ~KV_SIGNDATA_HASH2);
  Library().KvControlExit();

  // Decryption succeeds without a single item, and the password shows that characters outside
  // ASCII reach the key file intact.
  d = Decrypt(Read(BioDir() / "pad_no_items.bin"), "unicode.p12", u"Pässwörd€✓");
  ASSERT_EQ(d.status, KV_OK);
  EXPECT_EQ(d.options, 0u);
  Library().KvControlExit();
}

TEST(PadLibrary, DecryptionBufferIsNeverOverrun) {
  const std::vector<std::uint8_t> block = Read(BioDir() / "pad_all.bin");
  const std::vector<std::uint8_t> key = Read(KeyDir() / "modern.p12");
  const std::size_t length = Read(BioDir() / "pad_all.plain").size();
  // Filled with a pattern and 16 bytes longer than the sign data. The library is told of one byte
  // less than it needs, so it has to refuse and leave the whole pattern as it was.
  std::vector<std::uint8_t> buffer(length + 16, 0xEE);
  std::uint32_t size = static_cast<std::uint32_t>(length - 1);
  std::uint32_t options = KV_SIGNDATA_ALL_ITEMS;
  EXPECT_EQ(Library().KvRSADecryptSignData(
                buffer.data(), &size, block.data(), static_cast<std::uint32_t>(block.size()),
                key.data(), static_cast<std::uint32_t>(key.size()), u"secret", &options),
            KV_E_BUFFER_TOO_SMALL);
  // The size comes back as the length needed, so a caller can allocate again and retry.
  EXPECT_EQ(size, length);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(length + 16, 0xEE));
  Library().KvControlExit();
}

TEST(PadLibrary, FailuresAreNegativeStatuses) {
  // Each row names the first fault the library should meet. A null password counts as a wrong one
  // for this key file, and a block for another recipient is told apart from a damaged one.
  struct Case {
    const char* block;
    const char* key;
    const char16_t* password;
    std::int32_t status;
  } cases[] = {
      {"pad_all.bin", "modern.p12", u"wrong", KV_E_KEY_PASSWORD},
      {"pad_all.bin", "modern.p12", nullptr, KV_E_KEY_PASSWORD},
      {"pad_all.bin", "rsa2048.pem", u"secret", KV_E_KEY_FORMAT},
      {"pad_all.bin", "certonly.p12", u"secret", KV_E_NO_PRIVATE_KEY},
      {"pad_all.bin", "costly.p12", u"secret", KV_E_KEY_TOO_COSTLY},
      {"pad_all.bin", "rsa1024.p12", u"secret", KV_E_WRONG_KEY},
      {"pad_wrong_recipient.bin", "modern.p12", u"secret", KV_E_WRONG_KEY},
      {"pad_tampered.bin", "modern.p12", u"secret", KV_E_DECRYPT},
      {"pad_truncated.bin", "modern.p12", u"secret", KV_E_BLOCK_FORMAT},
      {"pad_version2.bin", "modern.p12", u"secret", KV_E_BLOCK_FORMAT},
      {"pad_bad_records.bin", "modern.p12", u"secret", KV_E_RECORD_FORMAT},
      {"kf_v15_2048.bin", "modern.p12", u"secret", KV_E_BLOCK_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.key);
    EXPECT_EQ(Decrypt(Read(BioDir() / c.block), c.key, c.password).status, c.status);
    // The verifier puts this text into its reports, so each status in the table needs one.
    EXPECT_FALSE(ErrorText(c.status).empty());
    // A failed decryption leaves no run behind to answer from.
    std::vector<std::uint8_t> value;
    std::uint32_t word = 0;
    // Shows that a failure halfway leaves no state from which old or partial items could be read.
    EXPECT_EQ(QueryItem(KV_SIGNDATA_SERIAL, value, word), KV_E_NO_RUN);
  }
  // Missing arguments.
  std::uint32_t size = 0;
  std::uint32_t options = KV_SIGNDATA_ALL_ITEMS;
  // A single byte is no valid block, yet the status is KV_E_INVALIDARG: the arguments are checked
  // before the block is parsed.
  const std::uint8_t byte = 1;
  EXPECT_EQ(Library().KvRSADecryptSignData(nullptr, &size, &byte, 1, nullptr, 0, u"", &options),
            KV_E_INVALIDARG);
  EXPECT_EQ(Library().KvRSADecryptSignData(nullptr, nullptr, &byte, 1, &byte, 1, u"", &options),
            KV_E_INVALIDARG);
  Library().KvControlExit();
}

TEST(PadLibrary, ErrorStrings) {
  EXPECT_EQ(ErrorText(KV_E_DECRYPT),
            u"The sign data could not be decrypted; they have been changed or damaged.");
  EXPECT_TRUE(ErrorText(-12345).empty());
  // A general Windows failure code is not one of the library's own statuses and gets no text
  // either.
  EXPECT_TRUE(ErrorText(static_cast<std::int32_t>(0x80004005u)).empty());
  char16_t small[4] = {u'x', u'x', u'x', u'x'};
  std::uint32_t size = sizeof small;
  // The four characters are 8 bytes, too few for the text. Nothing is written, not even a
  // shortened text, and the size tells how many bytes are needed.
  EXPECT_EQ(Library().KvControlGetErrorString(small, &size, KV_E_DECRYPT), KV_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(small[0], u'x');
  EXPECT_GT(size, sizeof small);
}

namespace {

std::vector<std::uint8_t> Bitmap(int width, int height, int bits, bool topDown) {
  // Rows are padded to a multiple of 4 bytes: 300 pixels at 24 bits give 7231 / 32 = 225, times 4,
  // so 900 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  // 14 bytes of file header and 40 of info header come before the pixels. Fields that are not set
  // stay 0, which also means no compression.
  std::vector<std::uint8_t> file(54 + stride * height, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    // BMP numbers are little-endian, so the lowest byte goes first.
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  // A negative height is how the format marks rows stored from the top down.
  put32(22, static_cast<std::uint32_t>(topDown ? -height : height));
  file[26] = 1;
  file[28] = static_cast<std::uint8_t>(bits);
  // A red first row in the image (the top row), where pixels have a red byte.
  const std::size_t topRow = topDown ? 0 : static_cast<std::size_t>(height - 1);
  for (int x = 0; bits >= 24 && x < width; ++x) {
    // Pixels are stored as blue, green, red, so the red byte is at offset 2 for 3 and for 4 bytes
    // per pixel.
    file[54 + topRow * stride + static_cast<std::size_t>(x) * (bits / 8) + 2] = 0xFF;
  }
  return file;
}

std::int32_t Render(const std::vector<std::uint8_t>& image, std::int32_t kind,
                    std::vector<std::uint8_t>& out) {
  std::uint32_t size = 0;
  // Size query first, then drawing. Both calls must get the same arguments, as the buffer is sized
  // by the first; 105 - 100 is the 5 of the second call.
  std::int32_t status = Library().KvRSACreateHashedImage(
      nullptr, &size, image.data(), static_cast<std::uint32_t>(image.size()), 0, 105 - 100, kind);
  if (status != 0) return status;
  out.assign(size, 0);
  return Library().KvRSACreateHashedImage(out.data(), &size, image.data(),
                                          static_cast<std::uint32_t>(image.size()), 0, 5, kind);
}

std::int32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The top byte is made unsigned before the shift, so that a set sign bit doesn't overflow an
  // int. The bytes CE FF FF FF come out as -50.
  return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                   static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace

TEST(PadLibrary, HashedImageIsABitmapWithTheDigestBelowTheImage) {
  // One bottom-up image with 24 bits and one top-down image with 32 bits. The output is read the
  // same way for both, as bottom-up with 24 bits.
  for (const auto& [bits, topDown] : {std::pair{24, false}, {32, true}}) {
    std::vector<std::uint8_t> out;
    ASSERT_EQ(Render(Bitmap(300, 50, bits, topDown), 2, out), 0);
    ASSERT_GE(out.size(), 54u);
    EXPECT_EQ(out[0], 'B');
    EXPECT_EQ(out[1], 'M');
    EXPECT_EQ(Le32(out, 14), 40);  // BITMAPINFOHEADER
    EXPECT_EQ(Le32(out, 18), 300);
    const std::int32_t height = Le32(out, 22);
    EXPECT_GT(height, 50);  // the image and the band with the digest
    // The image's red top row is the file's top row (bottom-up: the last row stored).
    const std::size_t stride = (300 * 3 + 3) / 4 * 4;
    // Stored bottom-up, the top row is the last one, at index height - 1. A height of 80 would put
    // it at 54 + 79 * 900 = 71154.
    const std::size_t top = 54 + static_cast<std::size_t>(height - 1) * stride;
    EXPECT_EQ(out[top + 2], 0xFF);
    EXPECT_EQ(out[top + 0], 0x00);
    // The band holds black digit pixels on white.
    std::size_t black = 0;
    // The rows stored first are the lowest, so counting from 0 up to height - 50 covers just the
    // band below the image.
    for (int row = 0; row < height - 50; ++row) {
      // Looks at the blue byte alone: 0 in a black pixel, 255 in a white one.
      for (std::size_t x = 0; x < 300; ++x) black += out[54 + row * stride + x * 3] == 0 ? 1 : 0;
    }
    EXPECT_GT(black, 100u);
  }
  // SHA-512 needs more lines than SHA-1.
  std::vector<std::uint8_t> sha1;
  std::vector<std::uint8_t> sha512;
  ASSERT_EQ(Render(Bitmap(300, 50, 24, false), 1, sha1), 0);
  ASSERT_EQ(Render(Bitmap(300, 50, 24, false), 3, sha512), 0);
  // 40 hex digits against 128 at the same image width, so the band has to grow.
  EXPECT_GT(Le32(sha512, 22), Le32(sha1, 22));

  std::vector<std::uint8_t> out;
  // A kind without a digest is an argument error, while the cases below are faults of the image.
  EXPECT_EQ(Render(Bitmap(300, 50, 24, false), 7, out), KV_E_INVALIDARG);
  EXPECT_EQ(Render(Bitmap(300, 50, 8, false), 2, out), KV_E_IMAGE_FORMAT);
  std::vector<std::uint8_t> truncated = Bitmap(300, 50, 24, false);
  // One byte short of what the header promises, so the pixel data must be measured before they are
  // read.
  truncated.resize(truncated.size() - 1);
  EXPECT_EQ(Render(truncated, 2, out), KV_E_IMAGE_FORMAT);
  // Only the two marker bytes: the length has to be checked before a header field is read.
  EXPECT_EQ(Render({'B', 'M'}, 2, out), KV_E_IMAGE_FORMAT);
}
