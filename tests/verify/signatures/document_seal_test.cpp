// The maker's seals: the RawFileSeal over documents written by an outside script with this
// build's secrets, and the DictionarySeal's BER value and comparison.

#include "verify/signatures/document_seal.h"

#include <gtest/gtest.h>

#include "support/test_paths.h"
#include "tests/support/secrets_file.h"
#include "tests/support/test_support.h"
#include "tests/verify/signatures/signed_fixtures.h"
#include "verify/pdf/dictionary_value.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/byte_range_verification.h"

namespace {

// Checks both seal kinds against answers obtained elsewhere. The fixture has a script write sealed
// PDFs into a scratch folder once for the suite, and its tests load them by name and run the
// checks on the bytes. Plain tests build their own input instead: hash padding for
// FindHashPadding, tagged elements for DecodeSealContents. The DictionarySeal tests take a signed
// fixture, hash its byte range into the record and then let VerifySeal compare, an order they
// depend on because the digest travels in the record.
class RawFileSeal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new testsupport::ScratchDir("raw-seals");
    // Only exit code 0 sets the flag. Each test of the fixture asserts it first, so a failed
    // script shows up as such and not as a row of wrong seal results.
    made = testsupport::RunFixtureScript("make_raw_seals.py",
                                         {folder->path().string(), testpaths::kSecretsFile}) == 0;
  }
  static void TearDownTestSuite() { delete folder; }
  static std::vector<std::uint8_t> Read(const std::string& name) {
    return testsupport::ReadFile(folder->path() / (name + ".pdf"));
  }
  static testsupport::ScratchDir* folder;
  static bool made;
};
testsupport::ScratchDir* RawFileSeal::folder = nullptr;
bool RawFileSeal::made = false;

TEST_F(RawFileSeal, Results) {
  ASSERT_TRUE(made);
  struct Case {
    const char* name;
    HRESULT result;
  } cases[] = {
      {"md5", S_OK},
      {"sha512", S_OK},
      {"sha512-at-end", S_OK},
      {"md5-changed", kSealChecksumDiffers},
      {"md5-upper", kSealChecksumDiffers},
      {"no-marker", kSealNoMarker},
      {"neither", E_FAIL},
      {"zero", E_FAIL},
      {"short", E_FAIL},
      // Sealed anew without the placeholder, by length extension: the checksum matches, and
      // the hash's own padding in the middle of the file gives the forgery away.
      {"md5-extended", kSealExtended},
      {"sha512-extended", kSealExtended},
      {"sha512-at-end-extended", kSealExtended},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = Read(c.name);
    // An empty buffer gives E_FAIL too, so without this check a fixture that read as empty would
    // pass as "neither", "zero" or "short".
    ASSERT_FALSE(bytes.empty()) << c.name;
    EXPECT_EQ(CheckDocumentSeal(bytes), c.result) << c.name;
  }
  std::vector<std::uint8_t> none;
  EXPECT_EQ(CheckDocumentSeal(none), E_FAIL);
}

TEST_F(RawFileSeal, AnExtendedSealSaysWhereTheSealedFileEnded) {
  ASSERT_TRUE(made);
  for (const auto& [name, form] :
       {std::pair{"md5", RawFileSealForm::kMd5}, std::pair{"sha512", RawFileSealForm::kSha512},
        std::pair{"sha512-at-end", RawFileSealForm::kSha512}}) {
    SCOPED_TRACE(name);
    std::vector<std::uint8_t> sealed = Read(name);
    const RawFileSealCheck honest = CheckRawFileSeal(sealed);
    EXPECT_EQ(honest.result, S_OK);
    EXPECT_EQ(honest.form, form);
    // -1 is the value for no extension; 0 could not serve, since it is a valid offset for padding.
    EXPECT_EQ(honest.extendedAt, -1);
    std::vector<std::uint8_t> extended = Read(std::string(name) + "-extended");
    const RawFileSealCheck forged = CheckRawFileSeal(extended);
    EXPECT_EQ(forged.result, kSealExtended);
    EXPECT_EQ(forged.form, form);
    // The padding begins right after the last byte of the file first sealed, so the offset found
    // equals the size of that file.
    EXPECT_EQ(forged.extendedAt, static_cast<std::int64_t>(sealed.size()));
  }
}

// The padding MD5 and SHA-512 append to a message of p bytes, written here byte by byte.
std::vector<std::uint8_t> Padding(RawFileSealForm form, std::uint64_t p) {
  const bool md5 = form == RawFileSealForm::kMd5;
  // The length field takes 8 bytes of MD5's 64-byte block and 16 bytes of SHA-512's 128-byte
  // block.
  const std::uint64_t block = md5 ? 64 : 128, field = md5 ? 8 : 16;
  std::vector<std::uint8_t> pad{0x80};
  while ((p + pad.size() + field) % block != 0) pad.push_back(0);
  for (std::uint64_t i = 0; i < field; ++i) {
    // MD5 stores the bit count with its lowest byte first, SHA-512 with its highest first. For p =
    // 20 the count is 160, or 0xA0: MD5 has A0 as the first byte of the field, SHA-512 as the
    // last.
    const std::uint64_t shift = md5 ? 8 * i : 8 * (field - 1 - i);
    // The SHA-512 field asks for shifts up to 120, and shifting a 64-bit value by 64 or more is
    // undefined in C++, so those upper bytes are written as 0 directly.
    pad.push_back(shift < 64 ? static_cast<std::uint8_t>((8 * p) >> shift) : 0);
  }
  return pad;
}

TEST(FindHashPadding, FindsThePaddingOfTheLengthBeforeIt) {
  for (RawFileSealForm form : {RawFileSealForm::kMd5, RawFileSealForm::kSha512}) {
    const std::size_t block = form == RawFileSealForm::kMd5 ? 64 : 128;
    SCOPED_TRACE(block);
    // Lengths around the block's last bytes: the length field fits after 0x80, or needs the
    // next block.
    for (std::size_t p : {std::size_t{0}, std::size_t{1}, block - 17, block - 16, block - 9,
                          block - 8, block - 1, block, 3 * block + 5}) {
      SCOPED_TRACE(p);
      std::vector<std::uint8_t> bytes(p, 'a');
      // With MD5, p = 55 takes 9 bytes of padding and ends at 64, while p = 56 takes 72 and ends
      // at 128. With SHA-512 the same step lies between p = 111 (17 bytes) and p = 112 (144
      // bytes).
      const std::vector<std::uint8_t> pad = Padding(form, p);
      bytes.insert(bytes.end(), pad.begin(), pad.end());
      EXPECT_EQ(bytes.size() % block, 0u);
      EXPECT_EQ(FindHashPadding(bytes, form), static_cast<std::int64_t>(p));
      bytes.push_back('z');  // bytes after it change nothing
      EXPECT_EQ(FindHashPadding(bytes, form), static_cast<std::int64_t>(p));
      bytes.pop_back();
      // Cut short, or with a zero turned into something else, it is no padding.
      EXPECT_EQ(FindHashPadding(std::span(bytes).first(bytes.size() - 1), form), -1);
      // Only padding longer than 0x80 plus the length field has a zero at p + 1. At p = 55 with
      // MD5 that byte already belongs to the length.
      if (pad.size() > 1 + (block == 64 ? 8u : 16u)) {
        std::vector<std::uint8_t> broken = bytes;
        broken[p + 1] = ' ';
        EXPECT_EQ(FindHashPadding(broken, form), -1);
      }
    }
    // The padding of another length, or of the other hash, is not this one's.
    std::vector<std::uint8_t> bytes(10, 'a');
    // The length field here says 88 bits, but only 10 bytes, or 80 bits, stand before the 0x80.
    const std::vector<std::uint8_t> other = Padding(form, 11);
    bytes.insert(bytes.end(), other.begin(), other.end());
    EXPECT_EQ(FindHashPadding(bytes, form), -1);
  }
  std::vector<std::uint8_t> md5Padded(20, 'a');
  const std::vector<std::uint8_t> pad = Padding(RawFileSealForm::kMd5, 20);
  md5Padded.insert(md5Padded.end(), pad.begin(), pad.end());
  // Filling up to 256 bytes gives two whole SHA-512 blocks, so the search has room to look and
  // must reject the MD5 padding for its content.
  md5Padded.resize(256, 'b');
  EXPECT_EQ(FindHashPadding(md5Padded, RawFileSealForm::kSha512), -1);
  EXPECT_EQ(FindHashPadding(md5Padded, RawFileSealForm::kNone), -1);
}

TEST_F(RawFileSeal, PlaceholderStaysInTheBuffer) {
  ASSERT_TRUE(made);
  const std::vector<std::uint8_t> md5Placeholder =
      testsupport::SecretFromFile("seal_placeholder_md5");
  const std::vector<std::uint8_t> shaPlaceholder =
      testsupport::SecretFromFile("seal_placeholder_sha512");
  ASSERT_EQ(md5Placeholder.size(), 32u);
  ASSERT_EQ(shaPlaceholder.size(), 128u);
  // The two ends of the range come from two calls, which works only because the function returns
  // the same address each time. The key and counter are read the same way below.
  EXPECT_EQ(std::vector<std::uint8_t>(BuildSealPlaceholder32(), BuildSealPlaceholder32() + 32),
            md5Placeholder);
  EXPECT_EQ(std::vector<std::uint8_t>(BuildSealPlaceholder128(), BuildSealPlaceholder128() + 128),
            shaPlaceholder);

  for (const auto& [name, placeholder] :
       {std::pair{"md5", md5Placeholder}, std::pair{"sha512", shaPlaceholder}}) {
    std::vector<std::uint8_t> bytes = Read(name);
    // The checksum starts right after this marker. The offset means something only if the marker
    // is found, so the seal check is asserted before anything is read there.
    const std::string marker = "/ondrevikCrypt (";
    const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end()) -
                    bytes.begin() + static_cast<std::ptrdiff_t>(marker.size());
    ASSERT_EQ(CheckDocumentSeal(bytes), S_OK);
    // CheckDocumentSeal leaves the placeholder where the checksum stood, in the caller's own
    // buffer. A caller who still needs the original bytes must keep a copy.
    EXPECT_EQ(std::vector<std::uint8_t>(
                  bytes.begin() + at,
                  bytes.begin() + at + static_cast<std::ptrdiff_t>(placeholder.size())),
              placeholder)
        << name;
  }
}

TEST(Sha512Hex, LowerCaseDigest) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  // The input has no terminating zero, so the length argument alone decides what is hashed. The
  // comparison is case-sensitive and would fail on upper-case digits.
  EXPECT_EQ(Sha512Hex(abc, 3),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
            "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
}

TEST(DecodeSealContents, BerStructure) {
  // Bytes count up from 0xA0, so a copy that starts one byte off or mixes in a header byte doesn't
  // match.
  auto value = [](std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(0xA0 + i);
    return v;
  };
  // Lengths are passed in as raw bytes and not computed, so a case can state a false one. In a
  // well-formed seal the outer length covers the inner header too: 2 + 20 = 22, or 3 + 20 = 23
  // when the inner length takes the long form 0x81, 20.
  auto seal = [&](std::uint8_t outerTag, std::vector<std::uint8_t> outerLength,
                  std::uint8_t innerTag, std::vector<std::uint8_t> innerLength, std::size_t n,
                  std::vector<std::uint8_t> extraInside = {},
                  std::vector<std::uint8_t> after = {}) {
    std::vector<std::uint8_t> bytes{outerTag};
    bytes.insert(bytes.end(), outerLength.begin(), outerLength.end());
    bytes.push_back(innerTag);
    bytes.insert(bytes.end(), innerLength.begin(), innerLength.end());
    const auto v = value(n);
    bytes.insert(bytes.end(), v.begin(), v.end());
    bytes.insert(bytes.end(), extraInside.begin(), extraInside.end());
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // The inner element's length, even when it is more than the 20 bytes copied, or -1 when the
    // structure is refused.
    int result;
  } cases[] = {
      {"20 bytes", seal(0x1B, {22}, 0x1B, {20}, 20), 20},
      {"long-form lengths", seal(0x1B, {0x81, 23}, 0x1B, {0x81, 20}, 20), 20},
      {"19 bytes", seal(0x1B, {21}, 0x1B, {19}, 19), 19},
      {"24 bytes, 20 copied", seal(0x1B, {26}, 0x1B, {24}, 24), 24},
      {"bytes after the outer element", seal(0x1B, {22}, 0x1B, {20}, 20, {}, {0, 0, 7}), 20},
      {"outer element longer than the inner", seal(0x1B, {23}, 0x1B, {20}, 20, {0}), -1},
      {"outer tag", seal(0x04, {22}, 0x1B, {20}, 20), -1},
      {"inner tag", seal(0x1B, {22}, 0x0C, {20}, 20), -1},
      {"indefinite length", seal(0x1B, {0x80}, 0x1B, {20}, 20, {}, {0, 0}), -1},
      {"outer length beyond the data", seal(0x1B, {0x84, 0x7F, 0xFF, 0xFF, 0xFF}, 0x1B, {20}, 20),
       -1},
      {"inner length beyond the data", seal(0x1B, {22}, 0x1B, {0x83, 0x10, 0, 0}, 20), -1},
      {"truncated", {0x1B, 22, 0x1B, 20, 1, 2}, -1},
  };
  for (const Case& c : cases) {
    // The buffer holds exactly 20 bytes, so the 24-byte value must be cut on copying, although 24
    // is returned.
    std::uint8_t out[20] = {};
    EXPECT_EQ(DecodeSealContents(c.bytes.data(), c.bytes.size(), out), c.result) << c.what;
    if (c.result >= 20) {
      const auto v = value(20);
      EXPECT_TRUE(std::equal(v.begin(), v.end(), out)) << c.what;
    }
  }
  std::uint8_t out[20];
  // A null pointer is refused even with a nonzero length, and a length of 0 is refused even with a
  // valid pointer.
  EXPECT_EQ(DecodeSealContents(nullptr, 5, out), -1);
  const std::uint8_t one = 0x1B;
  EXPECT_EQ(DecodeSealContents(&one, 0, out), -1);
}

TEST(DictionarySeal, MatchesTheRangesDigestInAnyCase) {
  const verifytest::SignedFixtures& fixtures = verifytest::GetSignedFixtures("signed-unit");
  ASSERT_TRUE(fixtures.ok) << fixtures.error;
  const verifytest::SignedFixture& fixture = fixtures.byName.at("seal");
  SignatureFieldInfo record;
  std::u16string contents, byteRange;
  ASSERT_TRUE(FindDictionaryValue(fixture.dictionary, u"/Contents ", u'<', u'>', contents));
  ASSERT_TRUE(FindDictionaryValue(fixture.dictionary, u"/ByteRange ", u'[', u']', byteRange));
  record.contents = contents;
  record.byteRange = byteRange;
  // Fills documentHash from the ranges in byteRange. VerifySeal then compares that text with what
  // contents holds, so both fields must be set by then.
  ASSERT_EQ(HashByteRangeSha1(record, fixture.file), S_OK);
  for (char16_t& c : record.documentHash) {
    // Only the letters A to F change; the value of the digest stays the same, and the seal must
    // still match.
    if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  bool valid = false;
  EXPECT_EQ(VerifySeal(record, valid), S_OK);
  EXPECT_TRUE(valid);
  EXPECT_EQ(record.documentHash, std::u16string(fixture.sha1.begin(), fixture.sha1.end()));

  // Swapping 0 for 1, or any other digit for 0, changes the value and not just the case, so
  // ignoring case can't hide it.
  record.documentHash[0] = record.documentHash[0] == u'0' ? u'1' : u'0';
  EXPECT_EQ(VerifySeal(record, valid), E_FAIL);
  EXPECT_FALSE(valid);
  record.contents.clear();
  // Set back to true so that the false expected below must have been written by VerifySeal.
  valid = true;
  EXPECT_EQ(VerifySeal(record, valid), E_FAIL);
  EXPECT_FALSE(valid);
}

TEST(DictionarySeal, KeyAndCounterComeFromTheSecrets) {
  EXPECT_EQ(std::vector<std::uint8_t>(BuildSealKey(), BuildSealKey() + 32),
            testsupport::SecretFromFile("seal_key"));
  EXPECT_EQ(std::vector<std::uint8_t>(BuildSealIv(), BuildSealIv() + 16),
            testsupport::SecretFromFile("seal_counter"));
  // Compares addresses, not contents: repeated calls must hand out the same buffer.
  EXPECT_EQ(BuildSealKey(), BuildSealKey());
}

}  // namespace
