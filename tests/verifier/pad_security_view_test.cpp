// The pad security verdict for every row of its table, the checksum grouping and the device
// option lines.

#include "verifier/core/pad_security_view.h"

#include <gtest/gtest.h>

#include "platform/winapi/string_table.h"
#include "tests/verify/verify_test_support.h"
#include "verify/keys/pad_signature.h"
#include "verify/signature_field_info.h"

namespace {

using dokmora::PadSecurityPicture;

class PadSecurityVerdict : public ::testing::Test {
 protected:
  void SetUp() override { verifytest::InstallDokmoraStrings(); }
};

PadSecurityInfo Info(const char16_t* mode, const char16_t* stored, const char16_t* computed,
                     HRESULT hash2, const char16_t* signer = u"Pad CA") {
  PadSecurityInfo info;
  info.present = true;
  info.securityMode = mode;
  info.hash1Stored = stored;
  info.hash1Computed = computed;
  info.hash2Status = hash2;
  info.hash2 = u"CD";
  // A holding signature covers both one-byte hashes, as PSS does.
  info.padSignatureExtent = hash2 == S_OK ? 2 : 0;
  info.signer = signer;
  info.padCertificateCheck = PadCertificateCheck::kTrusted;
  return info;
}

TEST_F(PadSecurityVerdict, EveryRowOfTheTable) {
  struct Case {
    const char* name;
    PadSecurityInfo info;
    PadSecurityPicture picture;
    std::vector<std::uint32_t> lines;
    bool signer;
  };
  const HRESULT other = kCngInvalidSignature;
  const Case cases[] = {
      {"combination valid",
       Info(u"COMBINATION", u"AB", u"AB", S_OK),
       PadSecurityPicture::kValid,
       {2061, 2063},
       true},
      {"combination lower case, no signer",
       Info(u"combination", u"AB", u"AB", S_OK, u""),
       PadSecurityPicture::kValid,
       {2061, 2063},
       false},
      {"combination not signed",
       Info(u"COMBINATION", u"AB", u"AB", E_INVALIDARG),
       PadSecurityPicture::kWarning,
       {2061, 2091},
       false},
      {"combination, the pad's signature over hash 2 only",
       [] {
         PadSecurityInfo info = Info(u"COMBINATION", u"AB", u"AB", S_OK);
         info.padSignatureExtent = 1;  // PKCS #1 v1.5 with the identifier: the first digest
         return info;
       }(),
       PadSecurityPicture::kWarning,
       {2092, 2063},
       true},
      {"combination hash 2 invalid",
       Info(u"COMBINATION", u"AB", u"AB", other),
       PadSecurityPicture::kInvalid,
       {2061, 2064},
       false},
      {"combination hash 2 never checked",
       Info(u"COMBINATION", u"AB", u"AB", E_FAIL),
       PadSecurityPicture::kInvalid,
       {2061, 2064},
       false},
      {"combination hash 1 invalid",
       Info(u"COMBINATION", u"AB", u"ab", S_OK),
       PadSecurityPicture::kInvalid,
       {2062},
       false},
      {"combination hash 1 not computed",
       Info(u"COMBINATION", u"AB", u"", S_OK),
       PadSecurityPicture::kWarning,
       {2396, 2063},
       true},
      {"combination nothing stored",
       Info(u"COMBINATION", u"", u"AB", other),
       PadSecurityPicture::kInvalid,
       {2396, 2064},
       false},
      {"combination two empty texts",
       Info(u"COMBINATION", u"", u"", E_INVALIDARG),
       PadSecurityPicture::kWarning,
       {2396, 2091},
       false},
      {"hash2 valid",
       Info(u"HASH2", u"", u"", S_OK),
       PadSecurityPicture::kWarning,
       {2092, 2063},
       true},
      {"hash2 not signed",
       Info(u"HASH2", u"AB", u"AB", E_INVALIDARG),
       PadSecurityPicture::kWarning,
       {2092, 2091},
       false},
      {"hash2 invalid",
       Info(u"HASH2", u"AB", u"AB", other),
       PadSecurityPicture::kInvalid,
       {2092, 2064},
       false},
      {"hash1 valid",
       Info(u"HASH1", u"AB", u"AB", other),
       PadSecurityPicture::kWarning,
       {2061, 2091},
       false},
      {"hash1 invalid",
       Info(u"HASH1", u"AB", u"CD", S_OK),
       PadSecurityPicture::kInvalid,
       {2062, 2091},
       false},
      {"hash1 not computed",
       Info(u"HASH1", u"", u"", S_OK),
       PadSecurityPicture::kWarning,
       {2396, 2091},
       false},
      {"other mode",
       Info(u"Something", u"AB", u"AB", S_OK),
       PadSecurityPicture::kWarning,
       {2061, 2091},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto verdict = dokmora::JudgePadSecurity(c.info);
    EXPECT_EQ(verdict.picture, c.picture);
    EXPECT_EQ(verdict.lines, c.lines);
    EXPECT_EQ(verdict.signerLine, c.signer);
    EXPECT_EQ(verdict.trustLine, 0u);
  }
}

TEST_F(PadSecurityVerdict, ACertificateNotFromATrustedPadMakerIsNoGreenCheck) {
  struct Case {
    PadCertificateCheck check;
    const char16_t* mode;
    PadSecurityPicture picture;
    std::uint32_t trustLine;
  };
  const Case cases[] = {
      {PadCertificateCheck::kUntrusted, u"COMBINATION", PadSecurityPicture::kWarning, 2365},
      {PadCertificateCheck::kNotVerified, u"COMBINATION", PadSecurityPicture::kWarning, 2366},
      {PadCertificateCheck::kNotChecked, u"COMBINATION", PadSecurityPicture::kWarning, 2366},
      {PadCertificateCheck::kUntrusted, u"HASH2", PadSecurityPicture::kWarning, 2365},
      {PadCertificateCheck::kUntrusted, u"HASH1", PadSecurityPicture::kWarning, 0},
  };
  for (const Case& c : cases) {
    PadSecurityInfo info = Info(c.mode, u"AB", u"AB", S_OK);
    info.padCertificateCheck = c.check;
    info.padCertificateProblem = u"unknown issuer";
    const auto verdict = dokmora::JudgePadSecurity(info);
    EXPECT_EQ(verdict.picture, c.picture);
    EXPECT_EQ(verdict.trustLine, c.trustLine);
    if (c.trustLine == 2365) {
      EXPECT_NE(dokmora::PadSecurityText(info).find(": unknown issuer\n"), std::string::npos);
    }
  }
}

TEST_F(PadSecurityVerdict, TextWithSignerAndGroupedChecksum) {
  PadSecurityInfo info = Info(u"COMBINATION", u"AB", u"AB", S_OK, u"Corvel Pad 4711");
  info.hashAlgorithm = u"SHA256";
  info.checksum = u"47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=\r\n";  // 44 + line break
  const std::string text = dokmora::PadSecurityText(info);
  EXPECT_EQ(text, LoadString(2061) + "\n" + LoadString(2063) +
                      "\nThe data was signed by: Corvel Pad 4711\n\n"
                      "SHA256-Checksum(Please verify with image):\n"
                      "47DEQp j8 HBSa +/ TI mW+5JC euQeRk m5 NMpJ WZ G3 hSuFU=\r\n");
  info.checksum = u"A";
  EXPECT_EQ(dokmora::PadSecurityText(info).find("Checksum"), std::string::npos);
  EXPECT_EQ(dokmora::GroupChecksum(std::u16string(40, u'x')), std::u16string(40, u'x'));
  EXPECT_EQ(dokmora::GroupChecksum(std::u16string(41, u'x')).size(), 52u);
}

TEST_F(PadSecurityVerdict, DeviceOptionLines) {
  const auto all = dokmora::DeviceOptionLines(0);
  // Bits 0, 1, 5, 6, 7, 8, 9; bit 2's text equals bit 0's, bits 3 and 4 have none.
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[0], LoadString(2071));
  EXPECT_EQ(all[1], LoadString(2072));
  EXPECT_EQ(all[2], LoadString(2076));
  EXPECT_EQ(all[6], LoadString(2080));
  EXPECT_EQ(dokmora::DeviceOptionLines(0x18), all);
  EXPECT_EQ(dokmora::DeviceOptionLines(1023), std::vector<std::string>{"Factory default"});
  EXPECT_EQ(dokmora::DeviceOptionLines(0x3FF & ~0x4u), std::vector<std::string>{LoadString(2071)})
      << "bit 2 alone shows the line of bit 0";
  EXPECT_EQ(dokmora::DeviceOptionLines(0x3FF & ~0x200u),
            std::vector<std::string>{LoadString(2080)});
}

}  // namespace
