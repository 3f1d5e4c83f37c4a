// Private key files: which files load, what their key bytes are, and the password check.

#include "verify/keys/private_key_file.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/deployment/secrets.h"
#include "tests/support/secrets_file.h"
#include "tests/verify/keys/key_fixtures.h"
#include "verify/signature_field_info.h"

using keytest::KeyDir;
using keytest::PathText;

namespace {

struct KeyFileCase {
  const char* file;
  bool accepted;
  bool pkcs12;
};

// What each file is, as the openssl command line makes it (see make_key_files.py).
const KeyFileCase kKeyFiles[] = {
    {"rsa1024.pem", true, false},      {"rsa2048.pem", true, false},
    {"rsa4096.pem", true, false},      {"rsa1024-trad.pem", true, false},
    {"rsa2048-trad.pem", true, false}, {"rsa2048.key", true, false},
    {"rsa1024-trad.key", true, false}, {"rsa2048-bare.key", true, false},
    {"rsa2048.der", false, false},     {"rsa1032.pem", false, false},
    {"rsa2048-enc.pem", false, false}, {"rsa2048-trad-enc.pem", false, false},
    {"ec.pem", false, false},          {"garbage.key", false, false},
    {"rsa2048.crt", false, false},     {"modern.p12", true, true},
    {"legacy.p12", true, true},        {"empty.p12", true, true},
    {"legacy-empty.p12", true, true},  {"legacy-unicode.p12", true, true},
    {"nopass.p12", true, true},        {"unicode.p12", true, true},
    {"chain.p12", true, true},         {"certonly.p12", true, true},
    {"short.p12", false, false},       {"costly.p12", true, true},
};

}  // namespace

TEST(PrivateKeyFile, LoadAndReadJudgeEveryFileAlike) {
  for (const KeyFileCase& c : kKeyFiles) {
    SCOPED_TRACE(c.file);
    const std::u16string path = PathText(KeyDir() / c.file);
    SignatureFieldInfo record;
    record.keyIsPkcs12 = !c.pkcs12;  // must be overwritten for every recognised file
    EXPECT_EQ(LoadPrivateKeyFile(record, path), c.accepted ? S_OK : E_FAIL);
    if (c.accepted) {
      EXPECT_EQ(record.keyIsPkcs12, c.pkcs12);
    }

    SignatureFieldInfo readRecord;
    KeyBytes bytes{1, 2, 3};
    EXPECT_EQ(ReadPrivateKeyFile(bytes, readRecord, path), c.accepted ? S_OK : E_FAIL);
    if (!c.accepted) {
      EXPECT_TRUE(bytes.empty());  // nothing of a refused file stays behind
      continue;
    }
    EXPECT_EQ(readRecord.keyIsPkcs12, c.pkcs12);
    if (c.pkcs12) {
      EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                keytest::Read(KeyDir() / c.file));
    } else {
      // PKCS #8 DER: a SEQUENCE that starts with version 0 and rsaEncryption.
      ASSERT_GT(bytes.size(), 26u);
      EXPECT_EQ(bytes[0], 0x30);
    }
  }
}

TEST(PrivateKeyFile, PemKeyBytesAreTheDerOfTheKey) {
  // The PKCS #8 file gives the DER that openssl writes for it.
  SignatureFieldInfo record;
  KeyBytes bytes;
  ASSERT_EQ(ReadPrivateKeyFile(bytes, record, PathText(KeyDir() / "rsa2048.pem")), S_OK);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
            keytest::Read(KeyDir() / "rsa2048.der"));
  // The bare Base64 copy, and the key after its certificate, give the same.
  for (const char* file : {"rsa2048-bare.key", "cert-and-key.pem"}) {
    KeyBytes other;
    ASSERT_EQ(ReadPrivateKeyFile(other, record, PathText(KeyDir() / file)), S_OK) << file;
    EXPECT_EQ(other, bytes) << file;
  }
}

TEST(PrivateKeyFile, TraditionalKeyIsWrappedWithThe26BytePrefix) {
  SignatureFieldInfo record;
  KeyBytes bytes;
  ASSERT_EQ(ReadPrivateKeyFile(bytes, record, PathText(KeyDir() / "rsa1024-trad.key")), S_OK);
  const std::size_t n = bytes.size() - 26;
  const std::vector<std::uint8_t> prefix = {0x30,
                                            0x82,
                                            static_cast<std::uint8_t>((n + 22) >> 8),
                                            static_cast<std::uint8_t>(n + 22),
                                            0x02,
                                            0x01,
                                            0x00,
                                            0x30,
                                            0x0D,
                                            0x06,
                                            0x09,
                                            0x2A,
                                            0x86,
                                            0x48,
                                            0x86,
                                            0xF7,
                                            0x0D,
                                            0x01,
                                            0x01,
                                            0x01,
                                            0x05,
                                            0x00,
                                            0x04,
                                            0x82,
                                            static_cast<std::uint8_t>(n >> 8),
                                            static_cast<std::uint8_t>(n)};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 26), prefix);
  // What follows is the RSAPrivateKey unchanged: SEQUENCE, INTEGER 0.
  EXPECT_EQ(bytes[26], 0x30);
}

TEST(PrivateKeyFile, ShortPathsNeverTouchTheDisk) {
  SignatureFieldInfo record;
  KeyBytes bytes;
  for (std::u16string path : {u"", u"C:\\", u"a.pe", u"/tmp"}) {
    EXPECT_EQ(LoadPrivateKeyFile(record, path), E_FAIL);
    EXPECT_EQ(CheckPrivateKeyPassword(record, path, u"x"), E_FAIL);
    EXPECT_EQ(ReadPrivateKeyFile(bytes, record, path), E_FAIL);
    EXPECT_EQ(ReadFileWithFileSource(bytes, path), 0u);
  }
  EXPECT_EQ(ReadFileWithFileSource(bytes, PathText(KeyDir() / "no-such-file.pem")), 0u);
  EXPECT_EQ(ReadFileWithFileSource(bytes, PathText(KeyDir())), 0u);  // a folder
}

TEST(PrivateKeyFile, PasswordCheckOfPkcs12Files) {
  struct Case {
    const char* file;
    std::u16string password;
    HRESULT result;
  } cases[] = {
      {"modern.p12", u"secret", S_OK},
      {"modern.p12", u"Secret", E_FAIL},
      {"modern.p12", u"", E_FAIL},
      {"legacy.p12", u"secret", S_OK},
      {"legacy.p12", u"wrong", E_FAIL},
      {"empty.p12", u"", S_OK},
      {"legacy-empty.p12", u"", S_OK},
      {"legacy-empty.p12", u" ", E_FAIL},
      {"legacy-unicode.p12", u"Pässwörd€✓", S_OK},
      {"legacy-unicode.p12", u"Passwörd€✓", E_FAIL},
      {"empty.p12", u"secret", E_FAIL},
      {"nopass.p12", u"", S_OK},
      {"unicode.p12", u"Pässwörd€✓", S_OK},
      {"unicode.p12", u"Passwort", E_FAIL},
      {"chain.p12", u"secret", S_OK},
      // Right password, but no private key in the file: the "no private key" code.
      {"certonly.p12", u"secret", kNoPrivateKeyForCertificate},
      {"certonly.p12", u"wrong", E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SignatureFieldInfo record;
    const std::u16string path = PathText(KeyDir() / c.file);
    ASSERT_EQ(LoadPrivateKeyFile(record, path), S_OK);
    EXPECT_EQ(CheckPrivateKeyPassword(record, path, c.password), c.result);
    EXPECT_TRUE(record.keyIsPkcs12);
  }
}

TEST(PrivateKeyFile, PemAndKeyFilesPassTheCheckWhateverThePassword) {
  SignatureFieldInfo record;
  const std::u16string path = PathText(KeyDir() / "rsa2048.key");
  ASSERT_EQ(LoadPrivateKeyFile(record, path), S_OK);
  EXPECT_EQ(CheckPrivateKeyPassword(record, path, u"anything"), S_OK);
  EXPECT_EQ(CheckPrivateKeyPassword(record, path, u""), S_OK);
  EXPECT_FALSE(record.keyIsPkcs12);
}

TEST(PrivateKeyFile, CostlyPkcs12IsRefusedWithoutDoingTheWork) {
  // openssl needs about ten seconds for this file's 50,000,000 MAC iterations.
  const std::vector<std::uint8_t> bytes = keytest::Read(KeyDir() / "costly.p12");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CheckPkcs12Password(bytes, u"secret"), E_FAIL);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(PrivateKeyFile, Pkcs12Blobs) {
  const std::vector<std::uint8_t> modern = keytest::Read(KeyDir() / "modern.p12");
  EXPECT_EQ(IsPkcs12Blob(modern), S_OK);
  EXPECT_EQ(IsPkcs12Blob(std::span(modern).first(31)), E_FAIL);
  EXPECT_EQ(IsPkcs12Blob({}), E_FAIL);
  EXPECT_EQ(IsPkcs12Blob(keytest::Read(KeyDir() / "rsa2048.der")), E_FAIL);
}

TEST(PrivateKeyFile, Pkcs8CheckAndWrapper) {
  KeyBytes der;
  SignatureFieldInfo record;
  ASSERT_EQ(ReadPrivateKeyFile(der, record, PathText(KeyDir() / "rsa2048.pem")), S_OK);
  KeyBytes copy = der;
  EXPECT_EQ(IsPkcs8RsaPrivateKey(copy), S_OK);
  EXPECT_EQ(copy, der);  // PKCS #8 stays as it is

  KeyBytes empty;
  EXPECT_EQ(IsPkcs8RsaPrivateKey(empty), E_FAIL);
  EXPECT_EQ(DecodePemPrivateKey(empty), E_FAIL);

  // A PEM text that is no key leaves the input unchanged.
  const std::string text = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
  KeyBytes pem(text.begin(), text.end());
  const KeyBytes before = pem;
  EXPECT_EQ(DecodePemPrivateKey(pem), E_FAIL);
  EXPECT_EQ(pem, before);

  // Too long for the wrapper's two length bytes.
  EXPECT_TRUE(WrapRsaPrivateKeyInPkcs8(std::vector<std::uint8_t>(65514, 0)).empty());
  EXPECT_EQ(WrapRsaPrivateKeyInPkcs8(std::vector<std::uint8_t>(65513, 0)).size(), 65539u);
}

TEST(DeploymentKeys, BioDataKeysComeFromTheSecretsFile) {
  std::uint8_t key[56];
  deployment::RevealStandardMethodKey(key);
  EXPECT_EQ(std::vector<std::uint8_t>(key, key + 56),
            testsupport::SecretFromFile("standard_method_key"));
  deployment::RevealFilterBlowfishKey(key);
  std::vector<std::uint8_t> text = testsupport::SecretFromFile("filter_blowfish_key");
  ASSERT_EQ(text.size(), 55u);
  text.push_back(0);  // the text's terminating zero is the key's last byte
  EXPECT_EQ(std::vector<std::uint8_t>(key, key + 56), text);
}
