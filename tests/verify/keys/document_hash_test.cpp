// Hash 1 over the document's first N bytes, against the openssl command line on the same bytes.

#include "verify/keys/document_hash.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/winapi/last_error.h"
#include "tests/support/test_support.h"
#include "tests/verify/verify_test_support.h"
#include "verify/report_sink.h"
#include "verify/signature_field_info.h"

namespace {

using testsupport::ShellQuote;

// Lets `head` cut the first `n` bytes, so openssl never sees the rest of the file. With `-r` the
// digest comes first on the line, followed by a space and the input's name, so the text up to the
// first space is the digest. It is upper-cased because the code under test writes its hex in
// capitals.
std::string OpenSslDigest(const std::filesystem::path& file, std::uint32_t n,
                          const char* algorithm) {
  std::string output;
  testsupport::RunCommand("head -c " + std::to_string(n) + " " + ShellQuote(file.string()) +
                              " | openssl dgst -" + algorithm + " -r",
                          &output);
  std::string hex = output.substr(0, output.find(' '));
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// Narrows each UTF-16 unit to one char, which keeps the value only for ASCII text such as hex
// digits.
std::string Text(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

class DocumentHash : public ::testing::Test {
 protected:
  // The last error has to be 0 before each test, since CreateHashFromPDFFile fails when an earlier
  // code is still set. The fixed seed gives every test the same 100001 bytes.
  void SetUp() override {
    verifytest::InstallDokmoraStrings();
    SetLastError(0);
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(100001);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    testsupport::WriteFile(file, bytes);
  }
  // Members are built in this order: `file` is derived from `folder`, and `record` takes the
  // address of `sink`, so neither pair may be swapped.
  testsupport::ScratchDir folder{"document-hash"};
  std::filesystem::path file = folder / "doc.pdf";
  CapturingReportSink sink;
  SignatureFieldInfo record{&sink};
};

TEST_F(DocumentHash, AgreesWithOpenSslOnLeadingBytes) {
  // The expected length picks the algorithm: 32 gives SHA-256, 64 gives SHA-512, and the lengths
  // 20, 48 and 0 here all give SHA-1.
  struct Case {
    std::size_t expectedLength;
    const char* algorithm;
  } algorithms[] = {{20, "sha1"}, {32, "sha256"}, {64, "sha512"}, {48, "sha1"}, {0, "sha1"}};
  // Covers no bytes, 55 bytes (the most that fit one 64-byte SHA-1 or SHA-256 block with padding),
  // one whole block, all but the last byte, and the whole file.
  for (std::uint32_t n : {0u, 1u, 55u, 64u, 65536u, 100000u, 100001u}) {
    for (const Case& c : algorithms) {
      record.contentLength = n;
      // Emptied so that a digest from the previous round cannot pass for this one.
      record.hash1Computed.clear();
      ASSERT_EQ(CreateHashFromPDFFile(record, file, c.expectedLength), S_OK);
      EXPECT_EQ(Text(record.hash1Computed), OpenSslDigest(file, n, c.algorithm))
          << n << " " << c.algorithm;
    }
  }
  EXPECT_TRUE(sink.reports.empty());
}

TEST_F(DocumentHash, LengthBeyondTheFileFails) {
  // One byte more than the file holds.
  record.contentLength = 100002;
  EXPECT_EQ(CreateHashFromPDFFile(record, file, 32), E_FAIL);
  EXPECT_TRUE(record.hash1Computed.empty());
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(sink.reports[0].text,
            "UNKNOWN failed with error 0x57 in _CreateHashFromPDFFile_\nCause: The parameter is "
            "incorrect.");
  // The error code shows up in the report only; the thread's last error is still 0 afterwards.
  EXPECT_EQ(GetLastError(), 0u);
}

TEST_F(DocumentHash, MissingAndEmptyDocuments) {
  record.contentLength = 0;
  // With a length of 0 the failure cannot come from the length. ReadFileData reports first, then
  // its caller adds a report of its own.
  EXPECT_EQ(CreateHashFromPDFFile(record, folder / "missing.pdf", 32), E_FAIL);
  ASSERT_EQ(sink.reports.size(), 2u);
  EXPECT_NE(sink.reports[0].text.find("in _ReadFileData_"), std::string::npos);
  EXPECT_NE(sink.reports[0].text.find("0x6E"), std::string::npos);
  EXPECT_NE(sink.reports[1].text.find("0x1E in _CreateHashFromPDFFile_"), std::string::npos);

  // An empty file can be read, so only the caller reports. Zero bytes of a file with content
  // succeed in the first test, but a file without content fails.
  sink.reports.clear();
  testsupport::WriteFile(folder / "empty.pdf", {});
  EXPECT_EQ(CreateHashFromPDFFile(record, folder / "empty.pdf", 32), E_FAIL);
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_NE(sink.reports[0].text.find("0x1E in _CreateHashFromPDFFile_"), std::string::npos);
}

TEST_F(DocumentHash, AnErrorCodeLeftBeforeMakesItFail) {
  record.contentLength = 10;
  // 1168 is 0x490, the form in which the report shows it.
  SetLastError(1168);
  EXPECT_EQ(CreateHashFromPDFFile(record, file, 32), E_FAIL);
  EXPECT_EQ(record.hash1Computed.size(), 64u);  // computed, but the call still fails
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_NE(sink.reports[0].text.find("0x490"), std::string::npos);
}

TEST_F(DocumentHash, BufferDigestAndWholeFile) {
  const std::vector<std::uint8_t> abc{'a', 'b', 'c'};
  // Starts with two bytes to show that the digest replaces the old content and is not appended to
  // it.
  std::vector<std::uint8_t> digest{1, 2};
  ASSERT_EQ(CreateHashFromBuffer(record, abc, CALG_SHA_256, digest), S_OK);
  ASSERT_EQ(digest.size(), 32u);
  // The SHA-256 of "abc" begins with BA and ends with AD.
  EXPECT_EQ(digest[0], 0xBA);
  EXPECT_EQ(digest[31], 0xAD);
  // An unknown algorithm also empties the output, which still held the 32 bytes of the call
  // before.
  EXPECT_EQ(CreateHashFromBuffer(record, abc, 0x1234, digest), E_FAIL);
  EXPECT_TRUE(digest.empty());

  std::vector<std::uint8_t> bytes;
  sink.reports.clear();
  ReadFileData(record, file, bytes);
  EXPECT_EQ(bytes, testsupport::ReadFile(file));
  EXPECT_TRUE(sink.reports.empty());
  ReadFileData(record, folder / "missing.pdf", bytes);
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_NE(sink.reports[0].text.find("_ReadFileData_"), std::string::npos);
}

}  // namespace
