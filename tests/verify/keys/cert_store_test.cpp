// The certificate-store folder that stands in for the user's "My" store.

#include "platform/crypto/cert_store.h"

#include <gtest/gtest.h>

#include "platform/crypto/cert_names.h"
#include "tests/support/test_support.h"
#include "tests/verify/keys/key_fixtures.h"
#include "verify/keys/bio_decryption.h"

using keytest::BioDir;
using keytest::KeyDir;
using keytest::Read;

namespace {

// Converts with the openssl command line tool through a temporary file next to the certificate, so
// the tool must be installed and the key folder writable. The file is removed before returning, so
// that it does not stay among the fixtures.
std::vector<std::uint8_t> PemCertificateDer(const char* name) {
  std::string output;
  const std::filesystem::path der = KeyDir() / (std::string(name) + ".der-tmp");
  testsupport::RunCommand("openssl x509 -in " + testsupport::ShellQuote(KeyDir() / name) +
                              " -outform DER -out " + testsupport::ShellQuote(der),
                          &output);
  std::vector<std::uint8_t> bytes = Read(der);
  std::filesystem::remove(der);
  return bytes;
}

}  // namespace

// The table is compared by index, so it also fixes the store's order, here that of the file names.
// A certificate whose file gives no usable key is still listed, with hasPrivateKey false.
TEST(CertificateStore, ListsCertificatesWithAndWithoutKeys) {
  const crypto::CertificateStore store = crypto::CertificateStore::Open(KeyDir() / "store");
  ASSERT_TRUE(store.opened());
  struct Expected {
    const char* file;
    std::u16string subject;
    bool key;
  } expected[] = {
      {"a-recipient.pem", u"Bio Recipient 2048, Ondrevik Test", true},
      {"b-issuer.crt", u"Ondrevik Test Issuing CA, Ondrevik Test", false},
      {"c-chain.p12", u"Chain Recipient, Ondrevik Test", true},  // the CA is its chain
      {"d-trad.pem", u"Bio Recipient 1024, Ondrevik Test", true},
      {"e-mismatch.pem", u"Bio Recipient 4096, Ondrevik Test", false},
      {"f-encrypted.pem", u"Bio Recipient 2048, Ondrevik Test", false},
  };
  // ASSERT, not EXPECT: the loop below indexes the store's list by the table's size.
  ASSERT_EQ(store.certificates().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const crypto::StoreCertificate& certificate = store.certificates()[i];
    SCOPED_TRACE(expected[i].file);
    EXPECT_EQ(certificate.file.filename(), expected[i].file);
    EXPECT_EQ(crypto::CertificateSubjectSimpleName(certificate.der), expected[i].subject);
    EXPECT_EQ(certificate.hasPrivateKey, expected[i].key);
  }
  EXPECT_EQ(store.certificates()[2].friendlyName, u"Recipient");

  EXPECT_FALSE(crypto::CertificateStore::Open(KeyDir() / "no-such-folder").opened());
  EXPECT_FALSE(crypto::CertificateStore::Open({}).opened());
}

// The subject text matches any part of the name and ignores case. "BIO RECIPIENT" fits the a, d, e
// and f files, and the first is returned. An empty text finds nothing, although it is formally
// part of every name.
TEST(CertificateStore, LookupBySubjectAndByIssuerAndSerial) {
  const crypto::CertificateStore store = crypto::CertificateStore::Open(KeyDir() / "store");
  std::optional<crypto::StoreCertificate> found = store.FindBySubject(u"chain recipient");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->file.filename(), "c-chain.p12");
  // The first match in store order.
  found = store.FindBySubject(u"BIO RECIPIENT");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->file.filename(), "a-recipient.pem");
  EXPECT_FALSE(store.FindBySubject(u"Nobody"));
  EXPECT_FALSE(store.FindBySubject(u""));

  // Issuer and serial number decide, not the file: rsa1024.crt is found as the store's d-trad.pem.
  found = store.FindByIssuerAndSerial(PemCertificateDer("rsa1024.crt"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->file.filename(), "d-trad.pem");
  EXPECT_FALSE(store.FindByIssuerAndSerial(PemCertificateDer("pad.crt")));
}

// Each subject text used here must match a certificate in the store, because the lookup result is
// dereferenced at once. Order matters too: "Recipient 2048" fits both a-recipient.pem, which has a
// key, and f-encrypted.pem, which has none, and the first one is taken.
TEST(CertificateStore, DecryptsWithTheKeyOfAStoreCertificate) {
  const crypto::CertificateStore store = crypto::CertificateStore::Open(KeyDir() / "store");
  std::vector<std::uint8_t> out;
  const std::vector<std::uint8_t> data = Read(BioDir() / "kf_v15_then_oaep_2048.bin");
  EXPECT_EQ(DecryptBioDataWithStoreCertificate(*store.FindBySubject(u"Recipient 2048"), data, out),
            S_OK);
  EXPECT_EQ(out, Read(BioDir() / "kf_v15_then_oaep_2048.plain"));

  EXPECT_EQ(DecryptBioDataWithStoreCertificate(*store.FindBySubject(u"Chain Recipient"),
                                               Read(BioDir() / "kf_chain_v15.bin"), out),
            S_OK);
  EXPECT_EQ(out, Read(BioDir() / "kf_chain_v15.plain"));

  // Without a key in the store: reported as such, and nothing comes out.
  out.assign(3, 1);
  EXPECT_EQ(DecryptBioDataWithStoreCertificate(*store.FindBySubject(u"Issuing CA"), data, out),
            kStoreCertificateHasNoKey);
  EXPECT_EQ(out, std::vector<std::uint8_t>(3, 1));  // a failure leaves the output alone
  EXPECT_EQ(DecryptBioDataWithStoreCertificate(*store.FindBySubject(u"Recipient 4096"), data, out),
            kStoreCertificateHasNoKey);
  // The wrong key for the data.
  EXPECT_EQ(DecryptBioDataWithStoreCertificate(*store.FindBySubject(u"Recipient 1024"), data, out),
            E_FAIL);
  // A key file that went away after the store was read.
  crypto::StoreCertificate gone = *store.FindBySubject(u"Recipient 2048");
  gone.file = KeyDir() / "store" / "vanished.pem";
  EXPECT_EQ(DecryptBioDataWithStoreCertificate(gone, data, out), kStoreKeyUnreadable);
}

TEST(CertificateStore, AMissingFolderIsMadeForItsUserOnly) {
  namespace fs = std::filesystem;
  testsupport::ScratchDir home("store-folder");
  // Missing parents too, and a trailing separator names the same folder.
  const fs::path folder = home / "share/ondrevik/certificates";
  ASSERT_TRUE(crypto::CreateStoreFolder(folder.string() + "/"));
  ASSERT_TRUE(fs::is_directory(folder));
  // The mask limits the comparison to the permission bits, leaving out set-id and sticky bits. A
  // new folder must have exactly 0700, whatever the parents have.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  const crypto::CertificateStore empty = crypto::CertificateStore::Open(folder);
  EXPECT_TRUE(empty.opened());
  EXPECT_TRUE(empty.certificates().empty());

  // A folder that exists keeps its permissions.
  fs::permissions(folder, fs::perms::group_read, fs::perm_options::add);
  EXPECT_TRUE(crypto::CreateStoreFolder(folder));
  EXPECT_NE(fs::status(folder).permissions() & fs::perms::group_read, fs::perms::none);

  // No folder under a file, in place of a file, or without a name.
  testsupport::WriteText(home / "file", "not a folder");
  EXPECT_FALSE(crypto::CreateStoreFolder(home / "file" / "certificates"));
  EXPECT_FALSE(crypto::CreateStoreFolder(home / "file"));
  EXPECT_FALSE(crypto::CreateStoreFolder(fs::path()));
}

TEST(CertificateNames, SimpleDisplayNameAndComparison) {
  EXPECT_EQ(crypto::CertificateSimpleDisplayName(PemCertificateDer("pad.crt")), u"Ruvo Pad 4711");
  EXPECT_EQ(crypto::CertificateIssuerSimpleDisplayName(PemCertificateDer("pad.crt")),
            u"Ruvo Pad Maker CA");
  // Both arguments use the same temporary file name. That works because calls within one
  // expression do not interleave: one has read and removed its file before the other starts.
  EXPECT_TRUE(
      crypto::SameIssuerAndSerial(PemCertificateDer("pad.crt"), PemCertificateDer("pad.crt")));
  EXPECT_FALSE(
      crypto::SameIssuerAndSerial(PemCertificateDer("pad.crt"), PemCertificateDer("pad-e3.crt")));
  // Case is folded beyond ASCII, as Ä and ä show. An empty search text counts as not contained, in
  // line with the empty subject lookup above.
  EXPECT_TRUE(crypto::ContainsNoCase(u"Ärger GmbH", u"äRGER"));
  EXPECT_FALSE(crypto::ContainsNoCase(u"abc", u""));
}
