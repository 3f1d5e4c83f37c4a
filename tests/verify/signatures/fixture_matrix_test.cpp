// Every kind of signature and every variant of the signed PDFs, through the verification
// reader, against the status, verdict and trust the fixture stands for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "tests/verify/signatures/signed_fixtures.h"
#include "verify/report_sink.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/pdf_signature_dictionary.h"
#include "verify/text_convert.h"

namespace {

constexpr HRESULT kAny = 0x7FFFFFFF;

struct Expectation {
  const char* name;
  int status;
  bool valid;
  bool trusted;
  HRESULT result = kAny;
  const char* digest = nullptr;  // "sha1", "sha256", "sha512": what documentHash must hold
  RangeShape shape = RangeShape::kSignature;
};

const Expectation kMatrix[] = {
    {"cms-sha256", 0, true, true, S_OK},
    {"cms-sha256-range1-changed", 2, false, false, E_FAIL},
    {"cms-sha256-range2-changed", 2, false, false, E_FAIL},
    // Bytes after the signed range: every method says 1.
    {"cms-sha256-appended", 1, true, true, S_OK},
    {"cms-sha256-incremental", 1, true, true, S_OK},
    {"cms-sha256-byterange-outside", 2, false, false, E_FAIL, nullptr, RangeShape::kOutsideFile},
    {"cms-sha256-byterange-huge", 2, false, false, E_FAIL, nullptr, RangeShape::kOverlapping},
    {"cms-sha256-byterange-three", 4, false, false, E_FAIL, nullptr, RangeShape::kNotTwoRanges},
    {"cms-sha256-byterange-negative", 4, false, false, E_FAIL, nullptr, RangeShape::kNotTwoRanges},
    {"cms-sha512", 0, true, true, S_OK},
    {"cms-pss", 0, true, true, S_OK},
    {"cms-pss-sha512", 0, true, true, S_OK},
    {"cms-noattr", 0, true, true, S_OK},
    {"cms-noattr-sha384", 0, true, true, S_OK},
    // Without the signer's certificate nothing can prove the signature.
    {"cms-nocerts", 2, false, false, E_FAIL},
    // Signer, intermediate and root in the message: the signer is the first, not the last.
    {"cms-chain", 0, true, true, S_OK},
    // The signature holds, but without the intermediate the chain does not reach the root.
    {"cms-chain-missing", 0, true, false, S_OK},
    {"cms-expired", 0, true, false, S_OK},
    // Signed on a clock set back to when the certificate was valid: the signer's own time does
    // not count. A time stamp of that time over the signature does; one over other bytes not.
    {"cms-expired-backdated", 0, true, false, S_OK},
    {"cms-expired-timestamped", 0, true, true, S_OK},
    {"cms-expired-wrong-stamp", 0, true, false, S_OK},
    // The SignerInfo names a certificate the message lacks; its only certificate carries the
    // signer's key, and proves the signature.
    {"cms-reissued", 0, true, true, S_OK},
    {"cms-selfsigned", 0, true, false, S_OK},
    {"cades", 0, true, true, S_OK},
    {"pkcs7-sha1", 0, true, true, S_OK, "sha1"},
    {"pkcs7-sha1-appended", 1, true, true, S_OK, "sha1"},
    {"pkcs7-sha1-incremental", 1, true, true, S_OK, "sha1"},
    {"pkcs7-sha1-range1-changed", 2, false, false, S_OK, "sha1"},
    {"pkcs7-sha1-range2-changed", 2, false, false, S_OK, "sha1"},
    // Bare RSA: SHA-256 is tried first, SHA-1 verifies on the second try.
    {"x509-rsa-sha1", 0, true, true, S_OK, "sha1"},
    {"x509-rsa-sha1-appended", 1, true, true, S_OK, "sha1"},
    {"x509-rsa-sha1-incremental", 1, true, true, S_OK, "sha1"},
    {"x509-rsa-sha1-range1-changed", 2, false, false, E_FAIL},
    {"x509-rsa-sha1-range2-changed", 2, false, false, E_FAIL},
    {"x509-rsa-sha256", 0, true, true, S_OK, "sha256"},
    {"x509-rsa-sha512", 0, true, true, S_OK, "sha512"},
    {"rfc3161", 0, true, true, S_OK, "sha256"},
    {"rfc3161-appended", 1, true, true, S_OK, "sha256"},
    {"rfc3161-incremental", 1, true, true, S_OK, "sha256"},
    {"rfc3161-range1-changed", 2, false, false, E_FAIL, "sha256"},
    {"rfc3161-range2-changed", 2, false, false, E_FAIL, "sha256"},
    // The maker's DictionarySeal: a check over the ranges too; nothing vouches for a signer.
    {"seal", 0, true, false, S_OK, "sha1"},
    {"seal-short", 2, false, false, E_FAIL, "sha1"},
    // Sealed without the key, with the keystream of another seal: it holds as well as an honest
    // one, which is why a seal is never called a valid signature.
    {"seal-forged", 0, true, false, S_OK, "sha1"},
    {"maker-filter", 4, false, false, -9, nullptr, RangeShape::kUnchecked},
};

class FixtureMatrix : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixtures = &verifytest::GetSignedFixtures("signed-unit"); }
  static const verifytest::SignedFixtures* fixtures;
};
const verifytest::SignedFixtures* FixtureMatrix::fixtures = nullptr;

TEST_F(FixtureMatrix, StatusVerdictAndTrust) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  for (const Expectation& e : kMatrix) {
    SCOPED_TRACE(e.name);
    const auto found = fixtures->byName.find(e.name);
    ASSERT_NE(found, fixtures->byName.end());
    const verifytest::SignedFixture& fixture = found->second;
    CapturingReportSink sink;
    SignatureFieldInfo record(&sink);
    record.trustStoreFolder = fixtures->trustFolder;
    bool valid = !e.valid;
    int status = -1;
    const HRESULT result =
        VerifyPdfSignatureDictionary(record, fixture.file, fixture.dictionary, valid, &status);
    EXPECT_EQ(status, e.status);
    EXPECT_EQ(valid, e.valid);
    EXPECT_EQ(record.trusted, e.trusted) << Utf16ToUtf8(record.trustProblem);
    if (e.result != kAny) {
      EXPECT_EQ(result, e.result);
    }
    if (e.digest) {
      const std::string& expected = std::string(e.digest) == "sha1"     ? fixture.sha1
                                    : std::string(e.digest) == "sha256" ? fixture.sha256
                                                                        : fixture.sha512;
      EXPECT_EQ(Utf16ToUtf8(record.documentHash), expected);
    }
    EXPECT_EQ(record.name, fixture.kind == "cms" ? u"Fixture Signer" : u"");
    EXPECT_EQ(record.rangeShape, e.shape);
    EXPECT_EQ(record.sealed, fixture.kind == "seal");
    // Where the signed range ends: before the end of the file exactly for status 1.
    if (e.status == 0 || e.status == 1) {
      EXPECT_EQ(record.fileSize,
                static_cast<std::int64_t>(std::filesystem::file_size(fixture.file)));
      EXPECT_EQ(record.signedEnd < record.fileSize, e.status == 1);
    }
    // Who signed: the certificate that proved the signature (a seal has none).
    if (e.valid && fixture.kind != "seal") {
      EXPECT_NE(record.signerSubject.find(u"CN = Fixture"), std::u16string::npos)
          << Utf16ToUtf8(record.signerSubject);
      EXPECT_EQ(record.signerDisplayName.rfind(u"Fixture", 0), 0u);
    } else {
      EXPECT_TRUE(record.signerSubject.empty());
    }
  }
}

TEST_F(FixtureMatrix, TrustFolderIsWhatMakesTheTestRootTrusted) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  SignatureFieldInfo record;
  bool valid = false;
  const auto& fixture = fixtures->byName.at("cms-sha256");
  EXPECT_EQ(VerifyPdfSignatureDictionary(record, fixture.file, fixture.dictionary, valid), S_OK);
  EXPECT_TRUE(valid);
  EXPECT_FALSE(record.trusted);
  EXPECT_FALSE(record.trustProblem.empty());
}

TEST_F(FixtureMatrix, ExpiredSignerIsReportedAsExpired) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  SignatureFieldInfo record;
  record.trustStoreFolder = fixtures->trustFolder;
  bool valid = false;
  const auto& fixture = fixtures->byName.at("cms-expired");
  VerifyPdfSignatureDictionary(record, fixture.file, fixture.dictionary, valid);
  EXPECT_TRUE(valid);
  EXPECT_EQ(Utf16ToUtf8(record.trustProblem), "certificate has expired");
}

// 2010-06-01 12:00:00 UTC, when the fixtures' expired signer signed and was stamped.
constexpr std::int64_t kBackdated = 1275393600;

TEST_F(FixtureMatrix, ACertificateIsJudgedAtAValidTimeStampNeverAtTheSignersOwnTime) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  struct Case {
    const char* name;
    bool withRoots;
    bool trusted;
    TrustTime source;
    std::optional<std::int64_t> at;
    const char* problem;
    const char* timestampProblem;
  } cases[] = {
      // signingTime and /M say 2010; the certificate is judged now, when it has expired.
      {"cms-expired-backdated", true, false, TrustTime::kNow, std::nullopt,
       "certificate has expired", ""},
      {"cms-expired-timestamped", true, true, TrustTime::kSignatureTimestamp, kBackdated, "", ""},
      {"cms-expired-wrong-stamp", true, false, TrustTime::kNow, std::nullopt,
       "certificate has expired", "it does not stamp this signature"},
      // Without the test root the time stamp's authority is not trusted, and its time not taken.
      {"cms-expired-timestamped", false, false, TrustTime::kNow, std::nullopt,
       "unable to get local issuer certificate",
       "its authority is not trusted: unable to get local issuer"},
      // A document time stamp's authority is judged now and at the time it stamped.
      {"rfc3161", true, true, TrustTime::kOwnTime, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.withRoots ? "" : " without the test root"));
    SignatureFieldInfo record;
    if (c.withRoots) record.trustStoreFolder = fixtures->trustFolder;
    bool valid = false;
    const auto& fixture = fixtures->byName.at(c.name);
    VerifyPdfSignatureDictionary(record, fixture.file, fixture.dictionary, valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(record.trusted, c.trusted);
    EXPECT_EQ(record.trustTimeSource, c.source);
    EXPECT_EQ(record.trustTime, c.at);
    EXPECT_EQ(record.trustTimeAuthority, c.at ? u"Fixture Time Stamping" : u"");
    EXPECT_EQ(Utf16ToUtf8(record.trustProblem), c.problem);
    EXPECT_EQ(Utf16ToUtf8(record.timestampProblem).rfind(c.timestampProblem, 0), 0u)
        << Utf16ToUtf8(record.timestampProblem);
    EXPECT_EQ(record.timestampProblem.empty(), std::string(c.timestampProblem).empty());
  }
  // The document time stamp vouches for its time once its authority holds.
  SignatureFieldInfo record;
  record.trustStoreFolder = fixtures->trustFolder;
  bool valid = false;
  const auto& stamp = fixtures->byName.at("rfc3161");
  VerifyPdfSignatureDictionary(record, stamp.file, stamp.dictionary, valid);
  ASSERT_TRUE(record.timestampTime.has_value());
  EXPECT_LT(std::abs(*record.timestampTime - std::time(nullptr)), 24 * 3600);
}

TEST_F(FixtureMatrix, MissingDocumentIsNotValid) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  for (const char* name : {"cms-sha256", "pkcs7-sha1", "x509-rsa-sha1", "rfc3161", "seal"}) {
    SignatureFieldInfo record;
    bool valid = true;
    int status = -1;
    EXPECT_LT(VerifyPdfSignatureDictionary(record, fixtures->folder / "missing.pdf",
                                           fixtures->byName.at(name).dictionary, valid, &status),
              0)
        << name;
    EXPECT_FALSE(valid) << name;
  }
}

}  // namespace
