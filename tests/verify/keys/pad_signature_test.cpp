// Hash 2: the pad's RSA signature over the hashes, in every scheme and mode the generator
// signed, and the record's texts and reports around it.

#include "verify/keys/pad_signature.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/winapi/last_error.h"
#include "tests/verify/keys/hash2_cases.h"
#include "tests/verify/keys/key_fixtures.h"
#include "tests/verify/verify_test_support.h"
#include "verify/report_sink.h"
#include "verify/signature_field_info.h"

using keytest::KeyDir;

namespace {

// Checks a pad signature over hash 1 and hash 2 and compares the verdict, the signer, the
// certificate check and the reports left in the record. The signed cases come from a generated
// list: ApplyCase fills the record, VerifyPadSignature judges it, and PadSignatureCovers then
// reads from the same record what the signature vouches for. Record and sink are shared within a
// test, so loops reset them before each case and apply the case before changing anything in it.
class PadSignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    verifytest::InstallDokmoraStrings();
    SetLastError(0);
  }
  std::vector<std::string> Reports() const {
    std::vector<std::string> texts;
    for (const ErrorReport& report : sink.reports) texts.push_back(report.text);
    return texts;
  }
  CapturingReportSink sink;
  SignatureFieldInfo record{&sink};
};

// The status a case must end with: valid ones 0; the identifier check's failures E_FAIL; the
// checks over all of the data report the CNG verdict.
HRESULT ExpectedStatus(const keytest::Hash2Case& c) {
  // An invalid case ends in one of two codes, depending on which check gives the final word; PSS
  // has no identifier check.
  if (c.expected == "valid") return S_OK;
  if (c.scheme == "PSS") return kCngInvalidSignature;
  return E_FAIL;
}

}  // namespace

TEST_F(PadSignatureTest, EverySchemeAndModeOfTheGenerator) {
  const std::vector<keytest::Hash2Case> cases = keytest::ReadHash2Cases();
  // An empty or shortened case list would let the loop pass without testing much, so the number of
  // cases is checked first.
  ASSERT_GT(cases.size(), 40u);
  for (const keytest::Hash2Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset empties the fields but keeps the connection to the sink: the reports expected below
    // still arrive there.
    record.Reset();
    sink.reports.clear();
    keytest::ApplyCase(c, record);
    VerifyPadSignature(record, c.signature, c.hash1, c.hash2);
    EXPECT_EQ(record.hash2Status, ExpectedStatus(c));
    // The expected name follows the certificate file of the case, which shows that the signer is
    // read from the pad's own certificate.
    EXPECT_EQ(record.signer, c.certificate == "pad.crt" ? u"Ruvo Pad 4711" : u"Ruvo Pad E3");
    // The escaped line breaks are gone from the record's certificate text.
    EXPECT_EQ(record.padSigningCert.find(u"&#xD;"), std::u16string::npos);
    EXPECT_EQ(GetLastError(), 0u);
    // Only the identifier check's failure writes a report, with 0x80090006, the Windows code for a
    // bad signature. An invalid PSS signature ends in the other branch: a failing status, but no
    // report.
    if (record.hash2Status == E_FAIL) {
      ASSERT_EQ(Reports().size(), 1u);
      EXPECT_EQ(Reports()[0].rfind("_CryptVerifySignature_ failed with error 0x80090006 in "
                                   "_VerifyPadSignature_",
                                   0),
                0u);
    } else {
      EXPECT_TRUE(sink.reports.empty());
    }
  }
}

// What a valid signature vouches for, by the way it was made: the identifier check signs the
// digest-length start of the data, so COMBINATION leaves hash 1 out; the checks over all of the
// data cover what the mode names.
TEST_F(PadSignatureTest, CoverageFollowsTheCheckThatHeld) {
  for (const keytest::Hash2Case& c : keytest::ReadHash2Cases()) {
    SCOPED_TRACE(c.name);
    record.Reset();
    keytest::ApplyCase(c, record);
    VerifyPadSignature(record, c.signature, c.hash1, c.hash2);
    // The lengths have to be the ones that were verified, because coverage depends on how far the
    // signed bytes reach into each hash.
    const PadSignatureCoverage covers = PadSignatureCovers(record, c.hash1.size(), c.hash2.size());
    if (record.hash2Status != S_OK) {
      // Without a valid signature the extent is 0, so neither hash may count as covered, whatever
      // the mode says.
      EXPECT_EQ(record.padSignatureExtent, 0u);
      EXPECT_FALSE(covers.hash1 || covers.hash2);
      continue;
    }
    // The name prefix tells how the generator signed the case; the record isn't asked, as it is
    // what's being tested.
    const bool identifierCheck = c.name.rfind("oid_", 0) == 0 || c.name.rfind("e3_oid_", 0) == 0;
    const bool hashLengthsMatch = c.hash1.size() == c.hash2.size();
    if (c.mode == "COMBINATION") {
      EXPECT_EQ(covers.hash1, !identifierCheck);
      // With equal lengths the signed start is exactly hash 2. With unequal ones this test accepts
      // either answer for hash 2.
      EXPECT_TRUE(covers.hash2 || (identifierCheck && !hashLengthsMatch));
    } else if (c.mode == "HASH1") {
      EXPECT_TRUE(covers.hash1);
      EXPECT_FALSE(covers.hash2);
    } else {
      EXPECT_FALSE(covers.hash1);
      // The length of hash 1 sets how many bytes are signed. With 32 bytes of hash 1 and 64 of
      // hash 2, only the first half of hash 2 is signed, so it does not count as covered.
      EXPECT_EQ(covers.hash2, !identifierCheck || c.hash2.size() <= c.hash1.size());
    }
  }
}

TEST_F(PadSignatureTest, NoSignatureTouchesNothingElse) {
  record.signer = u"earlier";
  // An empty signature is refused before the certificate is looked at, so the earlier signer stays
  // and the certificate check remains at kNotChecked.
  VerifyPadSignature(record, {}, std::vector<std::uint8_t>(32), std::vector<std::uint8_t>(32));
  EXPECT_EQ(record.hash2Status, E_INVALIDARG);
  EXPECT_EQ(record.signer, u"earlier");
  EXPECT_EQ(record.padCertificateCheck, PadCertificateCheck::kNotChecked);
  EXPECT_TRUE(sink.reports.empty());
}

TEST_F(PadSignatureTest, SignerCertificateWhenThePadGivesNone) {
  const std::vector<keytest::Hash2Case> cases = keytest::ReadHash2Cases();
  const keytest::Hash2Case& c = keytest::FindCase(cases, "oid_COMBINATION_32");
  keytest::ApplyCase(c, record);
  // With no certificate from the pad, the signer certificate of the field steps in, given as DER
  // bytes and not as Base64 text. The signer's name then comes from it too.
  record.padSigningCert.clear();
  record.SetSignerCertificate(keytest::CertificateDer("pad.crt"));
  VerifyPadSignature(record, c.signature, c.hash1, c.hash2);
  EXPECT_EQ(record.hash2Status, S_OK);
  EXPECT_EQ(record.signer, u"Ruvo Pad 4711");
}

TEST_F(PadSignatureTest, PadMakerTrustBesideTheVerdict) {
  const std::vector<keytest::Hash2Case> cases = keytest::ReadHash2Cases();
  // Pairs a signed case with a folder of maker certificates. An empty folder means that no maker
  // is configured, which gives kNotVerified and not kNotChecked.
  struct Case {
    const char* caseName;
    std::filesystem::path folder;
    PadCertificateCheck check;
  } trust[] = {
      {"pss_COMBINATION_32", {}, PadCertificateCheck::kNotVerified},
      {"pss_COMBINATION_32", "padmaker", PadCertificateCheck::kTrusted},
      {"pss_COMBINATION_32", "othermaker", PadCertificateCheck::kUntrusted},
      {"e3_oid_COMBINATION", "padmaker", PadCertificateCheck::kTrusted},
      // An invalid signature is still invalid, trusted pad or not.
      {"pss_COMBINATION_32_bad", "padmaker", PadCertificateCheck::kTrusted},
  };
  const std::filesystem::path root = KeyDir() / "trust";
  std::filesystem::create_directories(root / "padmaker");
  std::filesystem::create_directories(root / "othermaker");
  // Overwriting lets the test run again in a folder where an earlier run left its copies.
  std::filesystem::copy_file(KeyDir() / "padmaker.crt", root / "padmaker" / "maker.pem",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(KeyDir() / "othermaker.crt", root / "othermaker" / "maker.pem",
                             std::filesystem::copy_options::overwrite_existing);
  for (const Case& t : trust) {
    SCOPED_TRACE(t.caseName);
    const keytest::Hash2Case& c = keytest::FindCase(cases, t.caseName);
    record.Reset();
    keytest::ApplyCase(c, record);
    // Joining the root with an empty path would yield the root folder itself, so the empty setting
    // is passed on unjoined.
    record.padMakerCertificateFolder = t.folder.empty() ? t.folder : root / t.folder;
    VerifyPadSignature(record, c.signature, c.hash1, c.hash2);
    // The verdict on the signature is the same with or without a known maker.
    EXPECT_EQ(record.hash2Status, ExpectedStatus(c));
    EXPECT_EQ(record.padCertificateCheck, t.check);
    // Both sides are truth values: a problem text must be there for kUntrusted and absent for the
    // other results.
    EXPECT_EQ(record.padCertificateProblem.empty(), t.check != PadCertificateCheck::kUntrusted);
  }
}

TEST_F(PadSignatureTest, FailingStepsAreReported) {
  const std::vector<keytest::Hash2Case> cases = keytest::ReadHash2Cases();
  // A sound case as the starting point, so that each step fails only through the one thing it
  // changes.
  const keytest::Hash2Case& c = keytest::FindCase(cases, "oid_HASH1_32");
  // The steps follow the check from decoding through certificate and key to the hash value. For
  // example, "AAAA" is valid Base64 for three zero bytes, so it passes the decoding and fails only
  // as a certificate.
  struct Step {
    const char* what;
    std::function<void(SignatureFieldInfo&)> change;
    std::vector<std::uint8_t> hash2;
    const char* report;
  } steps[] = {
      {"bad Base64", [](SignatureFieldInfo& r) { r.padSigningCert = u"not base64!"; }, c.hash2,
       "_CryptStringToBinary_ failed with error 0xD in _VerifyPadSignature_"},
      {"no certificate", [](SignatureFieldInfo& r) { r.padSigningCert = u"AAAA"; }, c.hash2,
       "_CertCreateCertificateContext_ failed with error 0x8009310B in _VerifyPadSignature_"},
      {"not an RSA key",
       [](SignatureFieldInfo& r) {
         // An elliptic curve certificate can be parsed, so the failure moves on to the import of
         // its key.
         r.padSigningCert = keytest::Base64(keytest::CertificateDer("ec.crt"));
       },
       c.hash2, "_CryptImportPublicKeyInfo_ failed with error 0x80090008 in _VerifyPadSignature_"},
      {"unknown mode", [](SignatureFieldInfo& r) { r.securityMode = u"BOTH"; }, c.hash2,
       "_CryptSetHashParam_ failed with error 0x80090004 in _VerifyPadSignature_"},
      // HASH2 with a 32-byte hash 1: a SHA-256 value cannot come from 20 bytes of hash 2.
      {"short hash 2", [](SignatureFieldInfo& r) { r.securityMode = u"HASH2"; },
       std::vector<std::uint8_t>(20, 1),
       "_CryptSetHashParam_ failed with error 0x80090004 in _VerifyPadSignature_"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    record.Reset();
    sink.reports.clear();
    keytest::ApplyCase(c, record);
    // Must come after ApplyCase, which would otherwise fill in the case's own values again.
    step.change(record);
    VerifyPadSignature(record, c.signature, c.hash1, step.hash2);
    EXPECT_EQ(record.hash2Status, E_FAIL);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].rfind(step.report, 0), 0u) << Reports()[0];
    EXPECT_EQ(GetLastError(), 0u);
  }
}
