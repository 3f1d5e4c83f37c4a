/*
 * Checks how failed system calls and failed pad library calls become report texts, and what each
 * route does to the last error code. The fixture gives a record the address of a capturing sink;
 * the report functions get that record, and the tests read caption, text and show flag back from
 * the sink. For a system error the code must be set just before the call, and it is zero
 * afterwards. A pad library error gets its cause from a callback or a string id instead, and the
 * callback route leaves the code as it was.
 */
#include "verify/error_reporting.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/winapi/last_error.h"
#include "platform/winapi/string_table.h"
#include "tests/verify/verify_test_support.h"
#include "verify/report_sink.h"
#include "verify/signature_field_info.h"

namespace {

class ErrorReportingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    verifytest::InstallDokmoraStrings();
    SetLanguage(Language::English);
    SetLastError(0);
  }
  void TearDown() override { SetLanguage(Language::English); }
  // Must stay above record, which is built with this sink's address: members are initialised in
  // declaration order.
  CapturingReportSink sink;
  SignatureFieldInfo record{&sink};
};

TEST_F(ErrorReportingTest, CryptoErrorWithSystemTextBuilds2001AndClearsTheCode) {
  SetLastError(87);
  ReportCryptoError(record, "_CreateHashFromPDFFile_", "UNKNOWN");
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(sink.reports[0].caption, "ondrevik Dokmora");
  EXPECT_EQ(sink.reports[0].text,
            "UNKNOWN failed with error 0x57 in _CreateHashFromPDFFile_\n"
            "Cause: The parameter is incorrect.");
  EXPECT_FALSE(sink.reports[0].show);  // no workflow sets showErrors
  EXPECT_EQ(GetLastError(), 0u);
}

TEST_F(ErrorReportingTest, CryptoErrorWithoutSystemTextBuilds2002) {
  SetLastError(0x12345);
  record.showErrors = true;
  ReportCryptoError(record, "_ReadFileData_", "_CryptHashData_");
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(sink.reports[0].text, "_CryptHashData_ failed with error 0x12345 in _ReadFileData_");
  EXPECT_TRUE(sink.reports[0].show);
  EXPECT_EQ(GetLastError(), 0u);
}

TEST_F(ErrorReportingTest, CryptoErrorInGerman) {
  SetLanguage(Language::German);
  SetLastError(110);
  ReportCryptoError(record, "_ReadFileData_", "UNKNOWN");
  ASSERT_EQ(sink.reports.size(), 1u);
  // The literal is split after \xB6 because a hex escape takes in all hex digits that follow, and
  // the f of "ffnen" is one. Both the sentence and the system's cause follow the language; 110
  // prints as 0x6E.
  EXPECT_EQ(sink.reports[0].text,
            "UNKNOWN fehlgeschlagen mit Fehler 0x6E in _ReadFileData_\nGrund: Das System kann "
            "das angegebene Ger\xC3\xA4t bzw. die angegebene Datei nicht \xC3\xB6"
            "ffnen.");
}

int g_errorStringCalls = 0;
// Status -5 returns 1, which must suppress the report; other values get a text. sizeof counts the
// ending zero too, 15 units or 30 bytes, so the copied text is terminated.
std::int32_t FakeErrorString(char16_t* buffer, std::uint32_t* size, std::int32_t status) {
  ++g_errorStringCalls;
  EXPECT_EQ(*size, 512u);
  EXPECT_EQ(buffer[0], u'\0');
  if (status == -5) return 1;  // the library has no text
  const char16_t text[] = u"Wrong password";
  std::memcpy(buffer, text, sizeof text);
  return 0;
}

TEST_F(ErrorReportingTest, PadLibraryErrorOnlyForNegativeStatusWithText) {
  g_errorStringCalls = 0;
  SetLastError(30);
  ReportPadLibraryError(record, "_RSADecryptSD2BlockInternal_", "_KvRSADecryptSignData_", 0,
                        FakeErrorString);
  ReportPadLibraryError(record, "_RSADecryptSD2BlockInternal_", "_KvRSADecryptSignData_", 4,
                        FakeErrorString);
  EXPECT_EQ(g_errorStringCalls, 0);
  EXPECT_TRUE(sink.reports.empty());
  ReportPadLibraryError(record, "_F_", "_A_", -5, FakeErrorString);
  EXPECT_TRUE(sink.reports.empty());
  ReportPadLibraryError(record, "_RSADecryptSD2BlockInternal_", "_KvRSADecryptSignData_", -3,
                        FakeErrorString);
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(sink.reports[0].text,
            "_KvRSADecryptSignData_ failed in _RSADecryptSD2BlockInternal_.\nCause: Wrong "
            "password");
  EXPECT_EQ(GetLastError(), 30u);  // pad-library reports leave the error code
}

TEST_F(ErrorReportingTest, PadLibraryErrorById) {
  ReportPadLibraryErrorById(record, "_F_", "_KvRSADecryptSignData_ (SERIAL)", 2057);
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(sink.reports[0].text,
            "_KvRSADecryptSignData_ (SERIAL) failed in _F_.\nCause: Error in "
            "DECRYPTSIGNDATA_SERIAL.");
}

}  // namespace
