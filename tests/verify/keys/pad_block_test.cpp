// Pad-encrypted blocks: SD2Blocks and raw blocks through the pad library, the record's pad
// security items, and the protocol of the library calls.

#include "verify/keys/pad_block.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/padlib/pad_library_binding.h"
#include "platform/winapi/last_error.h"
#include "platform/winapi/string_table.h"
#include "tests/verify/keys/key_fixtures.h"
#include "tests/verify/verify_test_support.h"
#include "verify/keys/private_key_file.h"
#include "verify/report_sink.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

using keytest::BioDir;
using keytest::KeyDir;
using keytest::Read;

namespace {

// Runs encrypted pad blocks from the test data through the two decryption entry points and
// compares the sign data, the record's fields and the reports with known values. SetUp reads one
// PKCS #12 key, and the helpers pass it on with the output vectors, which keep their contents from
// one call to the next within a test. Several tests rely on that: they plant stale values and
// check that a run replaces or clears them. The protocol test swaps the library's function table
// for fakes that log into a global script, so it checks the order and arguments of the calls as
// well as the results.
class PadBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    verifytest::InstallDokmoraStrings();
    // Several tests end by asserting a last error of 0, so a value left by an earlier test must
    // not leak in.
    SetLastError(0);
    // A record of its own without a sink, so that reading the key leaves no trace in the record
    // and reports under test.
    SignatureFieldInfo keyRecord;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an empty
    // key.
    ASSERT_EQ(ReadPrivateKeyFile(key, keyRecord, keytest::PathText(KeyDir() / "modern.p12")), S_OK);
  }

  HRESULT DecryptSd2(const char* block) {
    return RSADecryptSD2BlockInternal(record, Read(BioDir() / block), key, u"secret", signData,
                                      signature, hash1, hash2);
  }
  // Unlike the SD2 call, the raw call has no signature output, so that member keeps whatever it
  // held. The version picks the way of decryption: 11 goes through the pad library, 10 through the
  // PKCS #12 key alone.
  HRESULT DecryptRaw(const char* block, int version = 11) {
    return RSADecryptSD2RawBlockInternal(record, version, key, Read(BioDir() / block), u"secret",
                                         signData, hash1, hash2);
  }
  // Builds a new vector on each call, so clearing the sink between two steps is enough to start
  // counting from zero again.
  std::vector<std::string> Reports() const {
    std::vector<std::string> texts;
    for (const ErrorReport& report : sink.reports) texts.push_back(report.text);
    return texts;
  }

  CapturingReportSink sink;
  // The record keeps the sink's address. The sink is therefore declared first, which makes it
  // outlive the record.
  SignatureFieldInfo record{&sink};
  KeyBytes key;
  std::vector<std::uint8_t> signData, signature, hash1, hash2;
};

// The item files hold hex in the case that ToHex writes, while the record stores upper case: "a5"
// becomes u"A5".
std::u16string Upper(const std::string& hex) {
  std::u16string out;
  for (char c : hex) out.push_back(static_cast<char16_t>(std::toupper(c)));
  return out;
}

}  // namespace

TEST_F(PadBlockTest, FullSd2BlockFillsTheRecord) {
  const auto items = keytest::ReadItems(BioDir() / "sd2_full.items");
  for (const char* block : {"sd2_full.bin", "sd2_lowercase.bin"}) {
    SCOPED_TRACE(block);
    // Without the reset the second block could pass on the values that the first one left in the
    // record.
    record.Reset();
    EXPECT_EQ(DecryptSd2(block), S_OK);
    EXPECT_EQ(signData, Read(BioDir() / "sd2_full.plain"));
    EXPECT_EQ(keytest::ToHex(signature), items.at("signature"));
    EXPECT_EQ(keytest::ToHex(hash1), items.at("hash1"));
    EXPECT_EQ(keytest::ToHex(hash2), items.at("hash2"));
    EXPECT_TRUE(record.present);
    EXPECT_EQ(record.rsaScheme, u"PSS");
    EXPECT_EQ(record.securityMode, u"COMBINATION");  // written "combination"
    EXPECT_EQ(record.rsaSignatureHex, Upper(items.at("signature")));
    EXPECT_EQ(record.timestamp, u"2024-06-11, 11:04:05(UTC)");
    EXPECT_EQ(record.serial, u"4711");
    EXPECT_EQ(record.firmware, u"2.17");
    EXPECT_EQ(record.hash1Stored, Upper(items.at("hash1")));
    EXPECT_EQ(record.hash1Algorithm, u"SHA256");
    EXPECT_EQ(record.hash2, Upper(items.at("hash2")));
    EXPECT_EQ(record.keySource, u"Origin of the signing key: Generated inside of the pad");
    EXPECT_EQ(record.deviceOptions, 0xA5u);
    EXPECT_GT(record.contentLength, 0u);
    // Text and number agree for this block. They part when the text is no number, as the content
    // length test shows.
    EXPECT_EQ(Utf16ToUtf8(record.contentLengthText), std::to_string(record.contentLength));
    // The certificate text is kept as found, its escaped line breaks included.
    EXPECT_NE(record.padSigningCert.find(u"&#xD;\n"), std::u16string::npos);
    EXPECT_TRUE(sink.reports.empty());
    EXPECT_EQ(GetLastError(), 0u);
  }
}

// A missing scheme or mode is no error: the run succeeds and the record reads "Unknown". The
// signature vector must still be emptied, or the bytes of an earlier field would be checked
// against this block's hashes.
TEST_F(PadBlockTest, BlockWithoutSignatureOrHashType) {
  signature.assign(5, 1);  // stale outputs of an earlier field
  hash1.assign(32, 1);
  hash2.assign(32, 2);
  EXPECT_EQ(DecryptSd2("sd2_unsigned.bin"), S_OK);
  EXPECT_EQ(record.rsaScheme, u"Unknown");
  EXPECT_EQ(record.securityMode, u"Unknown");
  EXPECT_TRUE(signature.empty());
  EXPECT_EQ(signData, Read(BioDir() / "sd2_full.plain"));
  EXPECT_EQ(hash1.size(), 32u);  // this block's own items
  EXPECT_NE(hash2, std::vector<std::uint8_t>(32, 2));
}

// A prefix picks the base as in C: 0x1F reads as 31 and 017 as 15. Digits in front of a tail still
// count, and text without a leading number gives 0 and no failure.
TEST_F(PadBlockTest, ContentLengthWithTheCPrefixRules) {
  const std::pair<const char*, std::uint32_t> cases[] = {{"sd2_length_hex.bin", 31},
                                                         {"sd2_length_octal.bin", 15},
                                                         {"sd2_length_tail.bin", 12},
                                                         {"sd2_length_none.bin", 0}};
  for (const auto& [block, length] : cases) {
    // Planted so that a length which is never written shows up, above all where 0 is expected.
    record.contentLength = 999;
    EXPECT_EQ(DecryptSd2(block), S_OK) << block;
    EXPECT_EQ(record.contentLength, length) << block;
  }
  // Depends on the block without a number being last in the table. Its text is kept as written
  // although the number is 0.
  EXPECT_EQ(record.contentLengthText, u"abc");
}

TEST_F(PadBlockTest, WrongItemLengthStopsTheQueriesAndFailsTheRun) {
  // The stale text proves that the pad fields are emptied before the queries start, since this run
  // never gets as far as FIRMWARE.
  record.firmware = u"stale";
  const HRESULT result = DecryptSd2("sd2_serial3.bin");
  // The exact status is left open; what counts is that it is negative although the decryption
  // itself succeeded.
  EXPECT_LT(result, 0);
  EXPECT_EQ(signData, Read(BioDir() / "sd2_full.plain"));  // the sign data stay
  EXPECT_FALSE(record.timestamp.empty());                  // queried before SERIAL
  EXPECT_TRUE(record.serial.empty());
  EXPECT_TRUE(record.firmware.empty());  // FIRMWARE and later items are not queried
  EXPECT_TRUE(hash1.empty());
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0],
            "_KvRSADecryptSignData_ (SERIAL) failed in _RSADecryptSD2BlockInternal_.\n"
            "Cause: Error in DECRYPTSIGNDATA_SERIAL.");
}

// The tags are read before the library is called, so a damaged text yields no sign data. Error
// 0x490 is the Windows code for an element that was not found.
TEST_F(PadBlockTest, MissingClosingTagFailsBeforeTheLibrary) {
  EXPECT_EQ(DecryptSd2("sd2_open_scheme.bin"), E_FAIL);
  EXPECT_TRUE(signData.empty());
  EXPECT_EQ(GetLastError(), 0u);  // the final report cleared it
  ASSERT_EQ(Reports().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this compares a prefix and
  // leaves the cause text open.
  EXPECT_EQ(
      Reports()[0].rfind("UNKNOWN failed with error 0x490 in _RSADecryptSD2BlockInternal_", 0), 0u);
}

// The blocks share one record and one set of vectors without a reset, so each step also shows that
// a run replaces what the block before it left behind.
TEST_F(PadBlockTest, ItemsOfRawBlocks) {
  EXPECT_EQ(DecryptRaw("pad_keysource7.bin"), S_OK);
  // A key source number without a text of its own is shown in brackets, so the value is not lost.
  EXPECT_EQ(record.keySource, u"Origin of the signing key: Unknown (7)");
  EXPECT_EQ(signData, Read(BioDir() / "pad_keysource7.plain"));

  EXPECT_EQ(DecryptRaw("pad_hash1_48.bin"), S_OK);
  EXPECT_EQ(hash1.size(), 48u);
  // Two hex digits per byte: 48 bytes give 96 characters.
  EXPECT_EQ(record.hash1Stored.size(), 96u);
  EXPECT_EQ(record.hash1Algorithm, u"SHA1");

  EXPECT_EQ(DecryptRaw("pad_sha512.bin"), S_OK);
  EXPECT_EQ(record.hash1Algorithm, u"SHA512");

  // No HASH2 from the pad: nothing of the previous block's hash 2 is left.
  EXPECT_EQ(DecryptRaw("pad_no_hash2.bin"), S_OK);
  EXPECT_TRUE(hash2.empty());
  EXPECT_TRUE(record.hash2.empty());
  EXPECT_FALSE(record.hash1Stored.empty());

  // A time stamp of seven bytes cannot be read: the other items still are, but the run fails.
  sink.reports.clear();
  // Here the queries go on after the fault, unlike the wrong SERIAL length, which ends them.
  // Either way the caller gets a negative status.
  EXPECT_LT(DecryptRaw("pad_short_timestamp.bin"), 0);
  EXPECT_EQ(record.timestamp, u"Unknown");
  EXPECT_EQ(record.serial, u"4711");
  EXPECT_EQ(record.deviceOptions, 0xA5u);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0],
            "_KvRSADecryptSignData_ (TIMESTAMP) failed in _RSADecryptSD2RawBlockInternal_.\n"
            "Cause: The decrypted sign data are malformed.");

  // A raw block keeps the record's signature texts; no tags are read.
  record.rsaScheme = u"NoOID";
  EXPECT_EQ(DecryptRaw("pad_all.bin"), S_OK);
  EXPECT_EQ(record.rsaScheme, u"NoOID");
  EXPECT_TRUE(record.present);
}

TEST_F(PadBlockTest, LibraryFailuresAreReportedWithTheLibrarysText) {
  // The library's status comes back unchanged as the result. The report names the size query, so
  // damaged data are already found in the first of the two decryption calls.
  EXPECT_EQ(DecryptRaw("pad_tampered.bin"), KV_E_DECRYPT);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0],
            "_KvRSADecryptSignData_ (All options, for nDecryptedSize) failed in "
            "_RSADecryptSD2RawBlockInternal_.\nCause: The sign data could not be decrypted; they "
            "have been changed or damaged.");
  EXPECT_TRUE(signData.empty());

  // Called directly because DecryptRaw always passes the right password.
  EXPECT_EQ(RSADecryptSD2RawBlockInternal(record, 11, key, Read(BioDir() / "pad_all.bin"), u"wrong",
                                          signData, hash1, hash2),
            KV_E_KEY_PASSWORD);
  EXPECT_EQ(DecryptRaw("pad_wrong_recipient.bin"), KV_E_WRONG_KEY);
}

TEST_F(PadBlockTest, Version10RawBlockIsDecryptedWithThePkcs12Key) {
  // Planted together with hash 1: a successful version 10 run must take both back, so that nothing
  // looks like the result of a pad run.
  record.present = true;
  hash1.assign(3, 3);
  EXPECT_EQ(DecryptRaw("kf_v15_then_oaep_2048.bin", 10), S_OK);
  EXPECT_EQ(signData, Read(BioDir() / "kf_v15_then_oaep_2048.plain"));
  EXPECT_FALSE(record.present);
  EXPECT_TRUE(hash1.empty());

  record.present = true;
  EXPECT_EQ(
      RSADecryptSD2RawBlockInternal(record, 10, key, Read(BioDir() / "kf_v15_then_oaep_2048.bin"),
                                    u"wrong", signData, hash1, hash2),
      E_FAIL);
  // Only success clears the flag. A caller can't tell from it that this run failed and has to look
  // at the status, as no report is written either.
  EXPECT_TRUE(record.present);  // left as it was
  EXPECT_TRUE(sink.reports.empty());
}

TEST_F(PadBlockTest, EmptyArgumentsFail) {
  std::vector<std::uint8_t> none;
  signData.assign(4, 4);
  EXPECT_EQ(RSADecryptSD2BlockInternal(record, none, key, u"", signData, signature, hash1, hash2),
            E_FAIL);
  // The output is emptied even when the arguments are refused, so a caller that ignores the status
  // finds no old sign data.
  EXPECT_TRUE(signData.empty());
  EXPECT_FALSE(record.present);
  EXPECT_EQ(RSADecryptSD2RawBlockInternal(record, 11, KeyBytes{}, Read(BioDir() / "pad_all.bin"),
                                          u"", signData, hash1, hash2),
            E_FAIL);
  EXPECT_EQ(GetLastError(), 0u);
  ASSERT_EQ(Reports().size(), 2u);
  // 0x57 is the Windows code for an invalid parameter. The refused block and the refused key each
  // write one report.
  EXPECT_NE(Reports()[0].find("0x57"), std::string::npos);
}

TEST_F(PadBlockTest, MissingLibraryIsAFailure) {
  // A function table with nothing filled in stands for a library that could not be loaded; 0x7E is
  // the Windows code for a module that was not found.
  const padlib::PadLibraryFunctions none;
  padlib::ScopedPadLibraryOverride missing(none);
  EXPECT_EQ(DecryptRaw("pad_all.bin"), E_FAIL);
  EXPECT_TRUE(signData.empty());
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("UNKNOWN failed with error 0x7E"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The calls as the library sees them, through a scripted stand-in.

namespace {

// The arguments as they were on entry, copied before the fake overwrites size and option word.
struct Call {
  bool withBuffer;
  std::uint32_t size;
  bool withData;
  // Starts as true and stays so without a buffer, so it means something only together with
  // withBuffer.
  bool bufferZeroed;
  std::uint32_t options;
};

// Global because the library's C functions take no context pointer through which a test could pass
// its own state.
struct Script {
  std::vector<Call> calls;
  int exits = 0;
  // The items that the pretended block contains, handed back in the option word after a call.
  std::uint32_t carried = 0;
  std::map<std::uint32_t, std::vector<std::uint8_t>> items;
  // Looked up before items, so a bit listed here needs no value there.
  std::map<std::uint32_t, std::int32_t> failures;
} script;

constexpr std::uint32_t kSignDataSize = 100;

// One function serves three kinds of call. Encrypted data without a buffer ask for the size, data
// with a buffer decrypt, and a call without data queries the single item named in the option word.
std::int32_t FakeDecrypt(std::uint8_t* out, std::uint32_t* size, const std::uint8_t* encrypted,
                         std::uint32_t, const std::uint8_t*, std::uint32_t, const char16_t*,
                         std::uint32_t* options) {
  Call call{out != nullptr, *size, encrypted != nullptr, true, *options};
  if (out) {
    // Reads as many bytes as the caller claims to have, so the claimed size must be the real one.
    for (std::uint32_t i = 0; i < *size; ++i) call.bufferZeroed = call.bufferZeroed && out[i] == 0;
  }
  script.calls.push_back(call);
  if (encrypted) {
    *size = kSignDataSize;
    if (out) std::memset(out, 0x5A, kSignDataSize);
    *options = script.carried & *options;
    return 0;
  }
  // Has to be saved first: the next line overwrites the word with the carried items, even when the
  // query then fails.
  const std::uint32_t bit = *options;
  *options = script.carried;
  if (script.failures.count(bit)) return script.failures[bit];
  // Throws for a bit that was not scripted, so an unexpected query can't go unnoticed.
  const std::vector<std::uint8_t>& value = script.items.at(bit);
  std::memcpy(out, value.data(), value.size());
  *size = static_cast<std::uint32_t>(value.size());
  return 0;
}

void FakeExit() {
  ++script.exits;
}

std::int32_t FakeErrorString(char16_t* buffer, std::uint32_t* size, std::int32_t status) {
  const std::u16string text = u"scripted failure " + Utf8ToUtf16(std::to_string(status));
  // The size counts bytes, terminator included: "scripted failure -77" has 20 characters and needs
  // 42.
  if (*size < (text.size() + 1) * 2) return -1;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return 0;
}

std::int32_t FakeImage(std::uint8_t*, std::uint32_t*, const std::uint8_t*, std::uint32_t,
                       std::int32_t, std::int32_t, std::int32_t) {
  return -1;
}

}  // namespace

TEST_F(PadBlockTest, CallsFollowTheLibraryProtocol) {
  padlib::PadLibraryFunctions fake;
  fake.KvRSADecryptSignData = FakeDecrypt;
  fake.KvControlExit = FakeExit;
  fake.KvControlGetErrorString = FakeErrorString;
  fake.KvRSACreateHashedImage = FakeImage;
  padlib::ScopedPadLibraryOverride override(fake);

  // The script is global, so calls and counts from an earlier use have to go.
  script = Script{};
  script.carried =
      KV_SIGNDATA_SERIAL | KV_SIGNDATA_HASH1 | KV_SIGNDATA_HASH2 | KV_SIGNDATA_KVPAD_DEVICEOPTIONS;
  script.items[KV_SIGNDATA_SERIAL] = {7, 0, 0, 0};
  script.items[KV_SIGNDATA_HASH2] = std::vector<std::uint8_t>(20, 2);
  script.items[KV_SIGNDATA_KVPAD_DEVICEOPTIONS] = {1, 0, 0, 0};
  script.failures[KV_SIGNDATA_HASH1] = -77;

  // The fakes never look at the block's content; the file only supplies data that are not empty.
  const HRESULT result = DecryptRaw("pad_all.bin");
  // A failed item query is reported at once; the later items still come; the run has failed.
  EXPECT_EQ(result, -77);
  EXPECT_EQ(record.serial, u"7");
  EXPECT_EQ(hash2, std::vector<std::uint8_t>(20, 2));
  EXPECT_EQ(record.deviceOptions, 1u);
  EXPECT_EQ(signData, std::vector<std::uint8_t>(kSignDataSize, 0x5A));
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0],
            "_KvRSADecryptSignData_ (HASH1) failed in _RSADecryptSD2RawBlockInternal_.\n"
            "Cause: scripted failure -77");
  // The run is released exactly once, even though an item failed.
  EXPECT_EQ(script.exits, 1);

  // One size query, one decryption and one query for each of the four carried items; items missing
  // from the option word are not asked for.
  ASSERT_EQ(script.calls.size(), 6u);
  // Size query: no buffer, every item asked for.
  EXPECT_FALSE(script.calls[0].withBuffer);
  EXPECT_TRUE(script.calls[0].withData);
  EXPECT_EQ(script.calls[0].options, 0x103Fu);
  // Decryption: a buffer of that size, the option word as the size query left it.
  EXPECT_TRUE(script.calls[1].withBuffer);
  EXPECT_EQ(script.calls[1].size, kSignDataSize);
  EXPECT_EQ(script.calls[1].options, script.carried);
  // Item queries in their order, each with a zeroed buffer of the full capacity and one bit.
  const std::uint32_t order[] = {KV_SIGNDATA_SERIAL, KV_SIGNDATA_HASH1, KV_SIGNDATA_HASH2,
                                 KV_SIGNDATA_KVPAD_DEVICEOPTIONS};
  for (std::size_t i = 0; i < 4; ++i) {
    const Call& call = script.calls[2 + i];
    EXPECT_FALSE(call.withData);
    EXPECT_TRUE(call.withBuffer);
    EXPECT_TRUE(call.bufferZeroed);
    // The capacity is that of the whole sign data, 100 bytes, not the length expected for the
    // item.
    EXPECT_EQ(call.size, kSignDataSize);
    EXPECT_EQ(call.options, order[i]);
  }
}

TEST(FormatPadTimestamp, EnglishAndGermanForms) {
  verifytest::InstallDokmoraStrings();
  EXPECT_EQ(FormatPadTimestamp(1718103845), u"2024-06-11, 11:04:05(UTC)");
  EXPECT_EQ(FormatPadTimestamp(0), u"1970-01-01, 00:00:00(UTC)");
  // A leap day in a century year, which exists because 2000 is divisible by 400.
  EXPECT_EQ(FormatPadTimestamp(951782400), u"2000-02-29, 00:00:00(UTC)");
  // The last second that is formatted; one more gives "Unknown", as does a time before 1970.
  EXPECT_EQ(FormatPadTimestamp(32535215999), u"3000-12-31, 23:59:59(UTC)");
  EXPECT_EQ(FormatPadTimestamp(32535216000), u"Unknown");
  EXPECT_EQ(FormatPadTimestamp(-1), u"Unknown");
  SetLanguage(Language::German);
  EXPECT_EQ(FormatPadTimestamp(1718103845), u"11.06.2024, 11:04:05(UTC)");
  EXPECT_EQ(FormatPadTimestamp(-1), u"Unbekannt");
  // The language is global, so it must be set back or later tests would compare their texts with
  // German ones.
  SetLanguage(Language::English);
}
