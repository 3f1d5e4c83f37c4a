// Byte ranges from the document, the certificate taken from a signed message, and the reports
// of the bare RSA check.

#include "verify/signatures/byte_range.h"

#include <gtest/gtest.h>

#include "platform/crypto/certificate.h"
#include "tests/support/test_support.h"
#include "tests/verify/signatures/signed_fixtures.h"
#include "tests/verify/verify_test_support.h"
#include "verify/hex_text.h"
#include "verify/pdf/dictionary_value.h"
#include "verify/report_sink.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/byte_range_verification.h"
#include "verify/signatures/pdf_signature_dictionary.h"

namespace {

// The four numbers may be separated by any mix of blanks, tabs and line feeds, and what follows
// the fourth is ignored. A sign is accepted as long as the value is not negative: "-0" reads as 0,
// while "-840" refuses the whole text. Too few numbers, a word in place of a number and a value
// too large for int64 are refused as well, without a partial result.
TEST(ParseByteRange, ReadsFourNonNegativeIntegers) {
  struct Case {
    std::u16string text;
    bool ok;
    ByteRanges ranges;
  } cases[] = {
      {u"0 840 20842 3158", true, {0, 840, 20842, 3158}},
      {u"  0\n840\t20842   3158 ]junk", true, {0, 840, 20842, 3158}},
      {u"+0 +1 +2 +3", true, {0, 1, 2, 3}},
      {u"-0 1 2 3", true, {0, 1, 2, 3}},
      {u"0 840 20842", false, {}},
      {u"0 840 x 3158", false, {}},
      {u"0 -840 20842 3158", false, {}},
      {u"0 840 20842 99999999999999999999", false, {}},
      {u"0 840 9223372036854775807 1", false, {}},  // c + d beyond int64
      {u"", false, {}},
  };
  for (const Case& c : cases) {
    const std::optional<ByteRanges> ranges = ParseByteRange(c.text);
    EXPECT_EQ(ranges.has_value(), c.ok) << std::string(c.text.begin(), c.text.end());
    // A case whose outcome differs from the expected one has already been reported above; this
    // guard keeps an empty optional from being dereferenced.
    if (ranges && c.ok) {
      EXPECT_EQ(ranges->a, c.ranges.a);
      EXPECT_EQ(ranges->b, c.ranges.b);
      EXPECT_EQ(ranges->c, c.ranges.c);
      EXPECT_EQ(ranges->d, c.ranges.d);
    }
  }
}

TEST(ByteRangeReader, FeedsThePartsAndNeverBeyondTheFile) {
  testsupport::ScratchDir folder("byte-range");
  std::vector<std::uint8_t> bytes(24000);
  // The pattern repeats every 251 bytes, which divides no power-of-two block size, so data read
  // from a wrong offset shows up. At the jump between the two parts, byte 839 holds 86 and byte
  // 20842 holds 9.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  testsupport::WriteFile(folder / "doc.pdf", bytes);
  ByteRangeReader reader(folder / "doc.pdf");
  ASSERT_TRUE(reader.is_open());
  EXPECT_EQ(reader.fileSize(), 24000);
  std::vector<std::uint8_t> fed;
  auto sink = [&](const std::uint8_t* data, std::size_t n) {
    fed.insert(fed.end(), data, data + n);
  };
  // Each pair is an offset and a length. The second part ends at 20842 + 3158 = 24000, exactly the
  // file size, which is still allowed.
  ASSERT_TRUE(reader.Feed({0, 840, 20842, 3158}, sink));
  std::vector<std::uint8_t> expected(bytes.begin(), bytes.begin() + 840);
  expected.insert(expected.end(), bytes.begin() + 20842, bytes.end());
  EXPECT_EQ(fed, expected);

  fed.clear();
  // One byte too many in the second part refuses the whole call. The first part would fit, yet fed
  // stays empty, so the ranges have to be checked before the first byte reaches the sink.
  EXPECT_FALSE(reader.Feed({0, 840, 20842, 3159}, sink));
  EXPECT_FALSE(reader.Feed({0, 24001, 0, 0}, sink));
  // The sum is INT64_MAX, which does not overflow but lies far beyond the 24000 bytes of the file.
  EXPECT_FALSE(reader.Feed({INT64_MAX - 5, 5, 0, 0}, sink));
  EXPECT_TRUE(fed.empty());
  EXPECT_FALSE(ByteRangeReader(folder / "missing.pdf").is_open());
}

// Shares one set of signed files among the tests of this suite. Each test asserts fixtures->ok
// before it looks up a message by name.
class SignedMessages : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The pointer does not own the fixtures, so the
  // object returned by reference has to outlive all the tests.
  static void SetUpTestSuite() { fixtures = &verifytest::GetSignedFixtures("signed-unit"); }
  // Takes the hex text between the angle brackets after /Contents in the stored dictionary and
  // decodes it to the message's bytes.
  static std::vector<std::uint8_t> ContentsOf(const std::string& name) {
    std::u16string contents;
    FindDictionaryValue(fixtures->byName.at(name).dictionary, u"/Contents ", u'<', u'>', contents);
    return HexTextToBytes(contents);
  }
  static std::vector<std::uint8_t> Pem(const std::string& name) {
    const auto text = testsupport::ReadFile(fixtures->folder / "pki" / (name + ".pem"));
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }
  static const verifytest::SignedFixtures* fixtures;
};
const verifytest::SignedFixtures* SignedMessages::fixtures = nullptr;

TEST_F(SignedMessages, SignerCertificateIsTheNamedOneNotTheLast) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  // The chained message holds signer, intermediate and root, in DER's set order, which puts
  // the signer in the middle: the last certificate is another one.
  const std::vector<std::uint8_t> message = ContentsOf("cms-chain");
  std::vector<std::uint8_t> last, signer;
  ASSERT_EQ(GetLastCertificateOfPkcs7(message, last), S_OK);
  ASSERT_EQ(GetSignerCertificateOfPkcs7(message, signer), S_OK);
  EXPECT_EQ(crypto::CertificateSubject(last).find("Fixture Chained Signer"), std::string::npos);
  EXPECT_NE(crypto::CertificateSubject(signer).find("Fixture Chained Signer"), std::string::npos);

  SignatureFieldInfo record;
  std::vector<std::uint8_t> bio;
  // Reading the dictionary has to put the signer's own certificate into the record, the same bytes
  // as extracted directly above, and not the last one of the message.
  ReadPdfSignatureBioData(record, fixtures->byName.at("cms-chain").dictionary, bio);
  EXPECT_EQ(record.signerCertificate, signer);

  // Without the named certificate the last one stands in; without any, nothing.
  std::vector<std::uint8_t> fallback;
  EXPECT_EQ(GetSignerCertificateOfPkcs7(ContentsOf("cms-reissued"), fallback), S_OK);
  EXPECT_FALSE(fallback.empty());
  std::vector<std::uint8_t> none{1};
  EXPECT_EQ(GetSignerCertificateOfPkcs7(ContentsOf("cms-nocerts"), none), E_FAIL);
  // The bytes form a DER sequence of the stated length 3, but its content is no PKCS#7 message.
  EXPECT_EQ(GetLastCertificateOfPkcs7(std::vector<std::uint8_t>{0x30, 0x03, 1, 2, 3}, none),
            E_FAIL);
}

// The call that stores a single certificate for cms-chain stores all the bytes of /Contents here,
// so code that reads signerCertificate cannot assume that it holds just one certificate.
TEST_F(SignedMessages, Pkcs7Sha1KeepsTheWholeMessageAsSignerCertificate) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  SignatureFieldInfo record;
  std::vector<std::uint8_t> bio;
  ReadPdfSignatureBioData(record, fixtures->byName.at("pkcs7-sha1").dictionary, bio);
  EXPECT_EQ(record.signerCertificate, ContentsOf("pkcs7-sha1"));
}

TEST_F(SignedMessages, BareRsaReportsCertificateAndDecodingFailures) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  verifytest::InstallDokmoraStrings();
  const verifytest::SignedFixture& fixture = fixtures->byName.at("x509-rsa-sha256");
  CapturingReportSink sink;
  SignatureFieldInfo record(&sink);
  std::u16string byteRange, contents;
  FindDictionaryValue(fixture.dictionary, u"/ByteRange ", u'[', u']', byteRange);
  FindDictionaryValue(fixture.dictionary, u"/Contents ", u'<', u'>', contents);
  record.byteRange = byteRange;
  const std::vector<std::uint8_t> signature = HexTextToBytes(contents);
  int status = -1;

  // Valid DER, a sequence holding the integer 5, but not a certificate: the failure comes from the
  // certificate step, before the signature matters.
  const std::vector<std::uint8_t> notACertificate{0x30, 0x03, 0x02, 0x01, 0x05};
  EXPECT_EQ(VerifyX509RsaSignature(record, fixture.file, notACertificate, signature, status),
            E_FAIL);
  EXPECT_EQ(status, 2);
  ASSERT_EQ(sink.reports.size(), 3u);  // SHA-256, SHA-1, SHA-512 each try
  EXPECT_EQ(sink.reports[0].text,
            "_CertCreateCertificateContext_ failed with error 0x8009310B in "
            "_VerifySHAFromSignatureContents_\nCause: ASN1 bad tag value met.");
  // The check failed before a hash was recorded.
  EXPECT_TRUE(record.documentHash.empty());

  sink.reports.clear();
  std::u16string certificateText;
  std::int32_t count = 0;
  ASSERT_TRUE(FindDictionaryValue(fixture.dictionary, u"/Certsize ", u'(', u')', certificateText));
  // The count has to be read first: the extraction below puts the certificate's hex text into the
  // same string that holds the /Certsize text until then.
  count = LeadingInteger(certificateText);
  ASSERT_TRUE(ExtractDictionaryCertificate(fixture.dictionary, certificateText, count));
  const std::vector<std::uint8_t> certificate = HexTextToBytes(certificateText);
  // A DER integer where an octet string is expected. The certificate is a good one this time, so
  // the check gets as far as decoding the signature and fails there, again once for each of the
  // three hashes.
  const std::vector<std::uint8_t> notAnOctetString{0x02, 0x01, 0x05};
  EXPECT_EQ(VerifyX509RsaSignature(record, fixture.file, certificate, notAnOctetString, status),
            E_FAIL);
  ASSERT_EQ(sink.reports.size(), 3u);
  EXPECT_NE(sink.reports[0].text.find("_CryptDecodeObjectEx_ failed"), std::string::npos);

  // A signature that does not verify is a failure without a report.
  sink.reports.clear();
  std::vector<std::uint8_t> wrong = signature;
  // Byte 20 lies behind the few header bytes of the octet string, so the signature still decodes
  // and just its value is wrong. That separates a mismatch, which is silent, from the decoding
  // failures above, which are reported.
  wrong[20] ^= 0x01;
  EXPECT_EQ(VerifyX509RsaSignature(record, fixture.file, certificate, wrong, status), E_FAIL);
  EXPECT_TRUE(sink.reports.empty());
  EXPECT_EQ(VerifyX509RsaSignature(record, fixture.file, certificate, signature, status), S_OK);
  // The same record and status variable went through the failed calls before, so success has to
  // overwrite what they left.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(record.documentHash, std::u16string(fixture.sha256.begin(), fixture.sha256.end()));
}

// Texts that give no ranges, being empty, one number short or negative, make each of the three
// checks fail. The status tells which kind of check it was: 4 from the detached message, 2 from
// the digest comparison.
TEST_F(SignedMessages, ChecksWithoutUsableRangesFail) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  const verifytest::SignedFixture& fixture = fixtures->byName.at("cms-sha256");
  const std::vector<std::uint8_t> signature = ContentsOf("cms-sha256");
  for (const char16_t* ranges : {u"", u"0 1 2", u"0 -1 2 3"}) {
    SignatureFieldInfo record;
    record.byteRange = ranges;
    int status = -1;
    EXPECT_EQ(VerifyPkcs7Detached(record, fixture.file, signature, status), E_FAIL);
    EXPECT_EQ(status, 4);
    // A digest of 20 bytes is long enough to be accepted, so the failure here comes from the
    // ranges and not from the digest's length.
    EXPECT_EQ(CompareByteRangeDigest(record, fixture.file, std::vector<std::uint8_t>(20), status),
              E_FAIL);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(HashByteRangeSha1(record, fixture.file), E_FAIL);
  }
  // A signed digest of fewer than 20 bytes is refused; one of 48 never matches.
  SignatureFieldInfo record;
  std::u16string byteRange;
  FindDictionaryValue(fixture.dictionary, u"/ByteRange ", u'[', u']', byteRange);
  record.byteRange = byteRange;
  int status = -1;
  EXPECT_EQ(CompareByteRangeDigest(record, fixture.file, std::vector<std::uint8_t>(19), status),
            E_FAIL);
  // S_OK says that the comparison was carried out, not that the digests agree; the mismatch is
  // told by status 2 alone. A caller has to look at both.
  EXPECT_EQ(CompareByteRangeDigest(record, fixture.file, std::vector<std::uint8_t>(48), status),
            S_OK);
  EXPECT_EQ(status, 2);
  // 64 hex digits stand for the 32 bytes of a SHA-256 hash.
  EXPECT_EQ(record.documentHash.size(), 64u);  // compared with SHA-256
}

}  // namespace
