// A version-11 signature field end to end, as the verifier's workflow takes it: the dictionary
// text, the PKCS #12 key file, the pad library, hash 1 over the document and hash 2.

#include <gtest/gtest.h>

#include "platform/crypto/hash.h"
#include "platform/winapi/last_error.h"
#include "tests/verify/keys/key_fixtures.h"
#include "tests/verify/verify_test_support.h"
#include "verify/keys/document_hash.h"
#include "verify/keys/pad_block.h"
#include "verify/keys/pad_signature.h"
#include "verify/keys/private_key_file.h"
#include "verify/report_sink.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/pdf_signature_dictionary.h"
#include "verify/text_convert.h"

using keytest::BioDir;
using keytest::KeyDir;
using keytest::Read;

TEST(Version11Field, FromDictionaryTextToHashTwo) {
  verifytest::InstallDokmoraStrings();
  SetLastError(0);
  CapturingReportSink sink;
  SignatureFieldInfo record(&sink);
  record.padMakerCertificateFolder = KeyDir() / "trust-v11";
  std::filesystem::create_directories(record.padMakerCertificateFolder);
  std::filesystem::copy_file(KeyDir() / "padmaker.crt",
                             record.padMakerCertificateFolder / "ruvo.pem",
                             std::filesystem::copy_options::overwrite_existing);

  // The dictionary as the PDF library renders it: one character per byte.
  const std::vector<std::uint8_t> dictionaryBytes = Read(BioDir() / "v11_dictionary.txt");
  const std::u16string dictionary = BytesToChars(std::string_view(
      reinterpret_cast<const char*>(dictionaryBytes.data()), dictionaryBytes.size()));
  std::vector<std::uint8_t> sd2Block;
  ASSERT_EQ(ReadPdfSignatureBioData(record, dictionary, sd2Block), S_OK);
  ASSERT_EQ(record.sdVersion, u"11");
  EXPECT_EQ(record.name, u"Erika Muster");

  // The key: a PKCS #12 file and its password.
  const std::u16string keyPath = keytest::PathText(KeyDir() / "modern.p12");
  ASSERT_EQ(LoadPrivateKeyFile(record, keyPath), S_OK);
  ASSERT_EQ(CheckPrivateKeyPassword(record, keyPath, u"secret"), S_OK);
  KeyBytes key;
  ASSERT_EQ(ReadPrivateKeyFile(key, record, keyPath), S_OK);
  ASSERT_TRUE(record.keyIsPkcs12);

  // The pad library decrypts the SD2Block.
  std::vector<std::uint8_t> signData, signature, hash1, hash2;
  ASSERT_EQ(RSADecryptSD2BlockInternal(record, sd2Block, key, u"secret", signData, signature, hash1,
                                       hash2),
            S_OK);
  crypto::Wipe(key);
  EXPECT_EQ(signData, Read(BioDir() / "v11.plain"));
  const auto items = keytest::ReadItems(BioDir() / "v11.items");
  EXPECT_EQ(record.contentLength, std::stoul(items.at("documentlength")));
  EXPECT_EQ(record.securityMode, u"COMBINATION");
  EXPECT_EQ(record.rsaScheme, u"PSS");
  EXPECT_EQ(record.serial, u"4711");

  // Hash 1: the pad's digest of the signed revision, against the document's first bytes.
  ASSERT_EQ(CreateHashFromPDFFile(record, BioDir() / "v11_document.pdf", hash1.size()), S_OK);
  EXPECT_EQ(record.hash1Computed, record.hash1Stored);
  EXPECT_FALSE(record.hash1Computed.empty());

  // Hash 2: the pad's digest of the sign data, proved by the pad's PSS signature over both
  // hashes with its certificate from the block, which a trusted pad maker issued.
  EXPECT_EQ(hash2, crypto::Digest(CALG_SHA_256, signData));
  VerifyPadSignature(record, signature, hash1, hash2);
  EXPECT_EQ(record.hash2Status, S_OK);
  EXPECT_EQ(record.signer, u"Ruvo Pad 4711");
  EXPECT_EQ(record.padCertificateCheck, PadCertificateCheck::kTrusted);

  // A changed hash is no longer what the pad signed.
  VerifyPadSignature(record, signature, hash1, keytest::Flipped(hash2, 0));
  EXPECT_EQ(record.hash2Status, kCngInvalidSignature);
  EXPECT_TRUE(sink.reports.empty());
}
