// adbe.x509.rsa_sha1 as the public PDF format writes it (the certificates in /Cert, no
// /Certsize), on documents signed by python3-cryptography: an ordinary signature with the trust
// rules of every other kind, and never the maker's seal, whatever /Cert and /Contents hold.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/verify/signatures/signed_fixtures.h"
#include "verify/hex_text.h"
#include "verify/report_sink.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/pdf_signature_dictionary.h"
#include "verify/text_convert.h"

namespace {

struct Expectation {
  const char* name;
  int status;
  bool valid;
  bool trustedWithRoot;      // with the test root in the trust folder (never without it)
  const char* digest;        // "sha1", "sha256": what documentHash holds; null: empty
  const char16_t* signerCn;  // the common name of the certificate that proved it
};

const Expectation kFixtures[] = {
    {"x509-legacy", 0, true, true, "sha1", u"Fixture Signer"},
    {"x509-legacy-updated", 1, true, true, "sha1", u"Fixture Signer"},
    {"x509-legacy-tampered", 2, false, false, nullptr, nullptr},
    // The intermediate after the signer in /Cert completes the chain to the root.
    {"x509-legacy-array", 0, true, true, "sha1", u"Fixture Chained Signer"},
    {"x509-legacy-array-alone", 0, true, false, "sha1", u"Fixture Chained Signer"},
    {"x509-legacy-literal", 0, true, true, "sha1", u"Fixture Signer"},
    {"x509-legacy-bare", 0, true, true, "sha1", u"Fixture Signer"},
    {"x509-legacy-sha256", 0, true, true, "sha256", u"Fixture Signer"},
    // Signed with the signer's key; /Cert names another certificate, whose key proves nothing.
    {"x509-legacy-wrong-cert", 2, false, false, nullptr, nullptr},
    {"x509-legacy-garbled", 2, false, false, nullptr, nullptr},
};

class X509Signatures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixtures = &verifytest::GetX509Fixtures("x509-unit"); }
  static const verifytest::SignedFixtures* fixtures;

  struct Verdict {
    HRESULT result;
    bool valid;
    int status;
  };
  static Verdict Verify(SignatureFieldInfo& record, const std::filesystem::path& file,
                        std::u16string_view dictionary) {
    Verdict v{E_FAIL, false, -1};
    v.result = VerifyPdfSignatureDictionary(record, file, dictionary, v.valid, &v.status);
    return v;
  }
};
const verifytest::SignedFixtures* X509Signatures::fixtures = nullptr;

TEST_F(X509Signatures, StatusVerdictTrustAndSigner) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  for (const Expectation& e : kFixtures) {
    for (const bool withRoot : {true, false}) {
      SCOPED_TRACE(std::string(e.name) + (withRoot ? "" : " without the test root"));
      const auto found = fixtures->byName.find(e.name);
      ASSERT_NE(found, fixtures->byName.end());
      const verifytest::SignedFixture& fixture = found->second;
      SignatureFieldInfo record;
      if (withRoot) record.trustStoreFolder = fixtures->trustFolder;
      const Verdict v = Verify(record, fixture.file, fixture.dictionary);
      EXPECT_EQ(v.status, e.status);
      EXPECT_EQ(v.valid, e.valid);
      EXPECT_EQ(v.result, e.valid ? S_OK : E_FAIL);
      EXPECT_FALSE(record.sealed);
      EXPECT_EQ(record.rangeShape, RangeShape::kSignature);
      EXPECT_EQ(record.trusted, withRoot && e.trustedWithRoot) << Utf16ToUtf8(record.trustProblem);
      EXPECT_EQ(record.trustProblem.empty(), record.trusted || !e.valid);
      const std::string expectedHash = !e.digest                         ? ""
                                       : std::string(e.digest) == "sha1" ? fixture.sha1
                                                                         : fixture.sha256;
      EXPECT_EQ(Utf16ToUtf8(record.documentHash), expectedHash);
      if (e.valid) {
        EXPECT_EQ(record.signerDisplayName, e.signerCn);
        EXPECT_NE(record.signerSubject.find(std::u16string(u"CN = ") + e.signerCn),
                  std::u16string::npos)
            << Utf16ToUtf8(record.signerSubject);
        EXPECT_EQ(record.fileSize,
                  static_cast<std::int64_t>(std::filesystem::file_size(fixture.file)));
        EXPECT_EQ(record.signedEnd < record.fileSize, e.status == 1);
      } else {
        EXPECT_TRUE(record.signerSubject.empty());
      }
    }
  }
}

// The /Cert value of a dictionary text replaced by `value`; without a value, the entry gone.
std::u16string WithCert(std::u16string dictionary, const std::u16string* value) {
  const std::size_t key = dictionary.find(u"/Cert ");
  // The library's text: the value, then one blank.
  const std::size_t end = dictionary.find(u' ', dictionary.find_first_of(u">)]", key));
  if (key == std::u16string::npos || end == std::u16string::npos) return {};
  const std::u16string replacement = value ? u"/Cert " + *value + u" " : u"";
  return dictionary.replace(key, end + 1 - key, replacement);
}

// The first hexadecimal string of the /Cert value in a dictionary text.
std::u16string FirstHexString(const std::u16string& text) {
  const std::size_t open = text.find(u'<', text.find(u"/Cert ")) + 1;
  return text.substr(open, text.find(u'>', open) - open);
}
std::vector<std::uint8_t> FirstCertificate(const std::u16string& text) {
  return HexTextToBytes(FirstHexString(text));
}

// Every byte as a three-digit octal escape.
std::u16string OctalLiteral(const std::vector<std::uint8_t>& bytes) {
  std::u16string out = u"(";
  for (std::uint8_t b : bytes) {
    out += u'\\';
    for (int shift : {6, 3, 0}) out += static_cast<char16_t>(u'0' + ((b >> shift) & 7));
  }
  return out + u")";
}

TEST_F(X509Signatures, WhatCertMayHold) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  const verifytest::SignedFixture& fixture = fixtures->byName.at("x509-legacy");
  const std::u16string& text = fixture.dictionary;
  const std::u16string signerHex = FirstHexString(text);
  ASSERT_GT(signerHex.size(), 1000u);
  const std::vector<std::uint8_t> signer = HexTextToBytes(signerHex);
  const std::u16string cert = u"<" + signerHex + u">";
  const std::u16string other =
      u"<" + FirstHexString(fixtures->byName.at("x509-legacy-wrong-cert").dictionary) + u">";
  std::u16string lowerSpaced;
  for (std::size_t i = 0; i < signerHex.size(); ++i) {
    lowerSpaced += static_cast<char16_t>(std::tolower(signerHex[i]));
    if (i % 64 == 63) lowerSpaced += u"\r\n";
  }
  std::u16string copies64 = u"[", copies65 = u"[" + cert;
  for (int i = 0; i < 64; ++i) {
    copies64 += cert + u" ";
    copies65 += u" " + cert;
  }
  copies64 += u"]";
  copies65 += u"]";

  struct Case {
    const char* what;
    std::u16string value;
    bool valid;
  } cases[] = {
      {"hexadecimal, lower case, broken into lines", u"<" + lowerSpaced + u">", true},
      {"a literal string of octal escapes", OctalLiteral(signer), true},
      {"an array with white space around its element", u"[ \n" + cert + u"\r ]", true},
      {"64 certificates", copies64, true},
      {"65 certificates", copies65, false},
      {"a truncated certificate", u"<3082AA>", false},
      {"an empty string", u"<>", false},
      {"an empty array", u"[]", false},
      {"a reference", u"12 0 R", false},
      {"an array holding a reference", u"[" + cert + u" 12 0 R]", false},
      {"an array holding an array", u"[[" + cert + u"]]", false},
      {"characters that are no hexadecimal digits", u"<" + signerHex + u"ZZ>", false},
      {"a certificate with a character that is no byte", u"(\u0130" + cert + u")", false},
      {"an array that is not closed", u"[" + cert, false},
      {"a literal string that is not closed", u"(\\060\\202", false},
      {"another certificate first", u"[" + other + u" " + cert + u"]", false},
      {"a number", u"7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string dictionary = WithCert(text, &c.value);
    ASSERT_FALSE(dictionary.empty());
    CapturingReportSink sink;
    SignatureFieldInfo record(&sink);
    record.trustStoreFolder = fixtures->trustFolder;
    const Verdict v = Verify(record, fixture.file, dictionary);
    EXPECT_EQ(v.valid, c.valid);
    EXPECT_EQ(v.status, c.valid ? 0 : 2);
    EXPECT_EQ(record.trusted, c.valid);
    EXPECT_FALSE(record.sealed);
    if (!c.valid) {
      EXPECT_TRUE(record.signerSubject.empty());
      EXPECT_TRUE(record.documentHash.empty());
    }
  }
}

// Only a dictionary that carries /Cert without /Certsize is this kind. The maker's certificate
// text with /Certsize keeps the maker's check; without any certificate the field is what it was,
// the maker's seal (whose /Contents this signature value is not).
TEST_F(X509Signatures, OtherFormsKeepTheirPaths) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  const verifytest::SignedFixture& fixture = fixtures->byName.at("x509-legacy");
  {
    SignatureFieldInfo record;
    const Verdict v = Verify(record, fixture.file, WithCert(fixture.dictionary, nullptr));
    EXPECT_TRUE(record.sealed);
    EXPECT_FALSE(v.valid);
    EXPECT_EQ(v.status, 2);
  }
  {
    // The maker's form of the same certificate: /Certsize counts its digits and brackets.
    const std::size_t open = fixture.dictionary.find(u"/Cert <") + 6;
    const std::size_t length = fixture.dictionary.find(u'>', open) + 1 - open;
    std::u16string dictionary = fixture.dictionary;
    dictionary.insert(open + length, u" /Certsize (" + Utf8ToUtf16(std::to_string(length)) + u")");
    SignatureFieldInfo record;
    record.trustStoreFolder = fixtures->trustFolder;
    const Verdict v = Verify(record, fixture.file, dictionary);
    EXPECT_FALSE(record.sealed);
    EXPECT_TRUE(v.valid);
    EXPECT_TRUE(record.trusted);
    EXPECT_EQ(Utf16ToUtf8(record.documentHash), fixture.sha1);
  }
}

TEST_F(X509Signatures, TheDecryptionReaderTakesTheSignerFromCert) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  struct Case {
    const char* name;
    const char* signerAsIn;  // a fixture whose /Cert starts with the same certificate in hex
  } cases[] = {{"x509-legacy-array", "x509-legacy-array"}, {"x509-legacy-literal", "x509-legacy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignatureFieldInfo record;
    std::vector<std::uint8_t> bioData;
    ReadPdfSignatureBioData(record, fixtures->byName.at(c.name).dictionary, bioData);
    EXPECT_EQ(record.signerCertificate,
              FirstCertificate(fixtures->byName.at(c.signerAsIn).dictionary));
    EXPECT_FALSE(record.signerCertificate.empty());
  }
}

}  // namespace
