// Key-encrypted bio data: every block the generator encrypted decrypts byte for byte.

#include "verify/keys/bio_decryption.h"

#include <gtest/gtest.h>

#include "tests/verify/keys/key_fixtures.h"
#include "verify/keys/private_key_file.h"
#include "verify/signature_field_info.h"

using keytest::BioDir;
using keytest::KeyDir;
using keytest::Read;

namespace {

// Reading a key also concerns the record: the PKCS#12 test looks at record.keyIsPkcs12 right after
// this call, so the same record has to go on to the decryption. EXPECT is used because ASSERT
// cannot stand in a function that returns a value; after a failed read the test goes on with
// whatever bytes came back.
KeyBytes KeyFile(const char* name, SignatureFieldInfo& record) {
  KeyBytes bytes;
  EXPECT_EQ(ReadPrivateKeyFile(bytes, record, keytest::PathText(KeyDir() / name)), S_OK) << name;
  return bytes;
}

}  // namespace

TEST(DecryptBioDataWithKeyFile, Pkcs12TriesV15ThenOaepPerBlock) {
  struct Case {
    const char* data;
    const char* key;
    std::u16string password;
  } cases[] = {
      {"kf_v15_2048", "modern.p12", u"secret"},
      {"kf_oaep_2048", "legacy.p12", u"secret"},
      {"kf_v15_then_oaep_2048", "unicode.p12", u"Pässwörd€✓"},
      {"kf_oaep_then_v15_2048", "empty.p12", u""},
      {"kf_oaep_2048", "legacy-unicode.p12", u"Pässwörd€✓"},
      {"kf_v15_2048", "legacy-empty.p12", u""},
      {"kf_v15_1024", "rsa1024.p12", u"secret"},
      {"kf_oaep_4096", "rsa4096.p12", u"secret"},
      {"kf_v15_4096", "rsa4096.p12", u"secret"},
      // chain.p12 names its CA last: the key's own certificate must be the one taken.
      {"kf_chain_v15", "chain.p12", u"secret"},
      // Bytes after the last whole block are ignored.
      {"kf_trailing_2048", "modern.p12", u"secret"},
      // OAEP blocks that pass the v1.5 check by chance still read as OAEP.
      {"kf_oaep_as_v15_2048", "modern.p12", u"secret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    // A new record for each case, so that nothing noted about one key file carries over to the
    // next.
    SignatureFieldInfo record;
    const KeyBytes key = KeyFile(c.key, record);
    ASSERT_TRUE(record.keyIsPkcs12);
    // The two stale bytes show that the output is replaced, not appended to: the comparison below
    // would fail if they stayed in front.
    std::vector<std::uint8_t> out{9, 9};
    EXPECT_EQ(DecryptBioDataWithKeyFile(
                  record, key, Read(BioDir() / (std::string(c.data) + ".bin")), out, c.password),
              S_OK);
    EXPECT_EQ(out, Read(BioDir() / (std::string(c.data) + ".plain")));
  }
}

// The output starts with one byte, so the emptiness check after the first call proves that a
// failure clears it. The later calls check the result code only.
TEST(DecryptBioDataWithKeyFile, Pkcs12Failures) {
  SignatureFieldInfo record;
  const KeyBytes key = KeyFile("modern.p12", record);
  std::vector<std::uint8_t> out{1};
  // Wrong password, wrong key, a destroyed padding, less than one block.
  EXPECT_EQ(
      DecryptBioDataWithKeyFile(record, key, Read(BioDir() / "kf_v15_2048.bin"), out, u"wrong"),
      E_FAIL);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(
      DecryptBioDataWithKeyFile(record, key, Read(BioDir() / "kf_v15_1024.bin"), out, u"secret"),
      E_FAIL);
  EXPECT_EQ(
      DecryptBioDataWithKeyFile(record, key, Read(BioDir() / "kf_broken_2048.bin"), out, u"secret"),
      E_FAIL);
  // A 2048-bit RSA block has 256 bytes, so 255 bytes are one short of a block. Without a whole
  // block the call fails; it does not succeed with empty output.
  EXPECT_EQ(
      DecryptBioDataWithKeyFile(record, key, std::vector<std::uint8_t>(255, 1), out, u"secret"),
      E_FAIL);
  EXPECT_EQ(DecryptBioDataWithKeyFile(record, key, {}, out, u"secret"), E_FAIL);
  EXPECT_EQ(
      DecryptBioDataWithKeyFile(record, {}, Read(BioDir() / "kf_v15_2048.bin"), out, u"secret"),
      E_FAIL);
  // The certificate-only file opens but has no key.
  SignatureFieldInfo certOnly;
  // KeyFile expects S_OK here as well, so the missing key must not be an error until the
  // decryption.
  const KeyBytes noKey = KeyFile("certonly.p12", certOnly);
  EXPECT_EQ(DecryptBioDataWithKeyFile(certOnly, noKey, Read(BioDir() / "kf_chain_v15.bin"), out,
                                      u"secret"),
            E_FAIL);
}

// Unlike the PKCS#12 path, this one does not fall back to OAEP and does not ignore trailing bytes:
// kf_oaep_2048 and kf_trailing_2048 succeed in the first test and fail here. No password is
// needed, so an empty one is passed.
TEST(DecryptBioDataWithKeyFile, PemAndKeyFilesUseV15OverWholeBlocks) {
  struct Case {
    const char* data;
    const char* key;
    HRESULT result;
  } cases[] = {
      {"kf_v15_1024", "rsa1024.pem", S_OK},
      {"kf_v15_1024", "rsa1024-trad.key", S_OK},
      {"kf_v15_2048", "rsa2048.key", S_OK},
      {"kf_v15_2048", "rsa2048-trad.pem", S_OK},
      {"kf_v15_4096", "rsa4096.pem", S_OK},
      // This path knows one padding and whole blocks only.
      {"kf_oaep_2048", "rsa2048.pem", E_FAIL},
      {"kf_trailing_2048", "rsa2048.pem", E_FAIL},
      {"kf_v15_2048", "rsa1024.pem", E_FAIL},
      {"kf_broken_2048", "rsa2048.pem", E_FAIL},
  };
  for (const Case& c : cases) {
    // The trace names data and key together because the data alone are ambiguous: kf_v15_2048
    // succeeds with rsa2048.key and fails with rsa1024.pem.
    SCOPED_TRACE(std::string(c.data) + " " + c.key);
    SignatureFieldInfo record;
    const KeyBytes key = KeyFile(c.key, record);
    std::vector<std::uint8_t> out{7};
    EXPECT_EQ(DecryptBioDataWithKeyFile(record, key,
                                        Read(BioDir() / (std::string(c.data) + ".bin")), out, u""),
              c.result);
    if (c.result == S_OK) {
      EXPECT_EQ(out, Read(BioDir() / (std::string(c.data) + ".plain")));
    } else {
      EXPECT_TRUE(out.empty());
    }
  }
}

TEST(RsaDecryptWithPkcs8Key, HexCiphertextAndOaep) {
  SignatureFieldInfo record;
  const KeyBytes key = KeyFile("rsa2048.pem", record);
  const std::vector<std::uint8_t> blocks = Read(BioDir() / "kf_oaep_2048.bin");
  std::string hex = keytest::ToHex(blocks, true);
  hex.insert(100, " \n:");  // other characters are skipped by the hex decoder
  std::vector<std::uint8_t> out;
  EXPECT_EQ(RsaDecryptWithPkcs8Key(out, std::vector<std::uint8_t>(hex.begin(), hex.end()), key,
                                   true, true),
            S_OK);
  EXPECT_EQ(out, Read(BioDir() / "kf_oaep_2048.plain"));
  // The same key has just decrypted these blocks as hex text with both flags set. With both off,
  // the raw OAEP blocks must fail, and the plain text left in out from the call before must be
  // gone.
  EXPECT_EQ(RsaDecryptWithPkcs8Key(out, blocks, key, false, false), E_FAIL);
  EXPECT_TRUE(out.empty());
  // A key that is no key.
  const std::vector<std::uint8_t> junk(300, 0x30);
  EXPECT_EQ(RsaDecryptWithPkcs8Key(out, blocks, junk, false, true), E_FAIL);
}

// The record's filter name selects the format here, and the key size matters as well: a 1024-bit
// RSA block is 128 bytes, which makes 256 hex characters. One record serves all the calls, so
// their order counts.
TEST(DecryptBioDataWithKeyFile, FolvaneBioData) {
  SignatureFieldInfo record;
  record.filter = u"ONDREVIK.Folvane";
  const KeyBytes key1024 = KeyFile("rsa1024.pem", record);
  const KeyBytes key2048 = KeyFile("rsa2048.pem", record);
  std::vector<std::uint8_t> out;

  const std::vector<std::uint8_t> data = Read(BioDir() / "folvane_1024.bin");
  ASSERT_EQ(data.size(), 1116u);
  EXPECT_EQ(DecryptBioDataWithKeyFile(record, key1024, data, out, u""), S_OK);
  EXPECT_EQ(out.size(), 416u);
  EXPECT_EQ(out, Read(BioDir() / "folvane_1024.plain"));

  EXPECT_EQ(
      DecryptBioDataWithKeyFile(record, key1024, Read(BioDir() / "folvane_odd.bin"), out, u""),
      S_OK);
  EXPECT_EQ(out, Read(BioDir() / "folvane_odd.plain"));

  // A 2048-bit RSA part is 512 hex characters, not the 256 the format has room for.
  EXPECT_EQ(
      DecryptBioDataWithKeyFile(record, key2048, Read(BioDir() / "folvane_2048.bin"), out, u""),
      E_FAIL);
  EXPECT_EQ(
      DecryptBioDataWithKeyFile(record, key1024, Read(BioDir() / "folvane_short.bin"), out, u""),
      E_FAIL);
  EXPECT_TRUE(out.empty());

  // With a signature version the maker's data are plain RSA, not the filter format.
  record.sigVersion = u"2.0";
  EXPECT_FALSE(IsFolvaneBioData(record));
  EXPECT_EQ(DecryptBioDataWithKeyFile(record, key1024, data, out, u""), E_FAIL);
}

TEST(BlowfishDecryptBioData, StandardMethod) {
  std::vector<std::uint8_t> out;
  EXPECT_EQ(BlowfishDecryptBioData(Read(BioDir() / "standard.bin"), out), S_OK);
  EXPECT_EQ(out, Read(BioDir() / "standard.plain"));
  // Blowfish works on 8-byte blocks. 20 bytes fill two and a half, so the output is three whole
  // blocks, 24 bytes, and is not cut back to the input's length. Empty input is an error instead.
  EXPECT_EQ(BlowfishDecryptBioData(std::vector<std::uint8_t>(20, 3), out), S_OK);
  EXPECT_EQ(out.size(), 24u);
  EXPECT_EQ(BlowfishDecryptBioData({}, out), E_FAIL);

  // The tag counts only from the second character on, so text that begins with it is not
  // recognised. The value is compared with case, which is why "standard" fails.
  EXPECT_TRUE(IsStandardMethod(u"<X><METHOD_INFO>Standard</METHOD_INFO></X>"));
  EXPECT_FALSE(IsStandardMethod(u"<METHOD_INFO>Standard</METHOD_INFO>"));  // at the first char
  EXPECT_FALSE(IsStandardMethod(u"<X><METHOD_INFO>standard</METHOD_INFO>"));
}
