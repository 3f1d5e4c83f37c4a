// Our verdicts against the openssl command line on the same files: which key files load and
// open with which password, what each RSA block decrypts to, and which pad signatures verify.

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verify/keys/hash2_cases.h"
#include "tests/verify/keys/key_fixtures.h"
#include "tests/verify/verify_test_support.h"
#include "verify/keys/bio_decryption.h"
#include "verify/keys/pad_signature.h"
#include "verify/keys/private_key_file.h"
#include "verify/signature_field_info.h"

using keytest::BioDir;
using keytest::KeyDir;
using keytest::Read;
using testsupport::RunCommand;
using testsupport::ShellQuote;

namespace {

std::string Q(const std::filesystem::path& path) {
  return ShellQuote(path.string());
}

// openssl's judgement of a PEM or KEY file as a usable key for the verifier: it reads without
// a password, holds an RSA key, and the modulus takes a multiple of 8 bytes.
bool OpensslAcceptsKeyFile(const std::filesystem::path& file) {
  // The three conditions are checked in turn: the exit status shows that the key reads without a
  // password, the "Modulus:" heading that it is RSA, and the bit count that its size fits.
  std::string text;
  std::string input = "-in " + Q(file);
  if (file.filename() == "rsa2048-bare.key") {
    // Bare Base64: what openssl reads once the Base64 is undone.
    input = "-inform DER -in <(openssl base64 -d -in " + Q(file) + ")";
  }
  // The `<(...)` form used for the bare file is a bash feature, so the command runs under `bash
  // -c` and is quoted once more as a whole. The empty `pass:` makes an encrypted key fail instead
  // of asking for a password at the terminal.
  if (RunCommand("bash -c " + ShellQuote("openssl pkey " + input +
                                         " -passin pass: -noout -text_pub 2>/dev/null"),
                 &text) != 0) {
    return false;
  }
  // An EC key also prints a "Public-Key: (" line but no modulus, so that heading is what turns it
  // away.
  const std::size_t modulus = text.find("Modulus:");
  const std::size_t bits = text.find("Public-Key: (");
  if (modulus == std::string::npos || bits == std::string::npos) return false;
  // "Public-Key: (" is 13 characters long, so the number starts right after it, and std::stoi
  // stops at the blank before "bit".
  const int n = std::stoi(text.substr(bits + 13));
  // Rounds the bits up to bytes first: 1024 bits are 128 bytes and pass, while 1032 bits are 129
  // bytes, which leave 1 over when divided by 8.
  return (n + 7) / 8 % 8 == 0;
}

// openssl's judgement of a PKCS #12 file with a password: it opens, and it holds a key.
bool OpensslOpensPkcs12WithKey(const std::filesystem::path& file, const std::string& password) {
  std::string keys;
  // `-legacy` lets openssl read files with older ciphers too, `-nocerts` keeps certificates out of
  // the output, and `-nodes` writes the key without asking for a new password.
  if (RunCommand("openssl pkcs12 -legacy -in " + Q(file) + " -nocerts -nodes -passin " +
                     ShellQuote("pass:" + password) + " 2>/dev/null",
                 &keys) != 0) {
    return false;
  }
  // The exit status is not enough, because a file holding only certificates can open with its
  // password and print no key.
  return keys.find("PRIVATE KEY-----") != std::string::npos;
}

}  // namespace

// Nothing here states which files should load: openssl decides for each, so a file added to the
// list needs no expected result. Refused files must leave `keyIsPkcs12` false as well.
TEST(KeyFilePeers, PemAndKeyFilesAsOpensslReadsThem) {
  for (const char* name :
       {"rsa1024.pem", "rsa2048.pem", "rsa4096.pem", "rsa1024-trad.pem", "rsa2048-trad.pem",
        "rsa2048.key", "rsa1024-trad.key", "rsa2048-bare.key", "cert-and-key.pem", "rsa1032.pem",
        "rsa2048-enc.pem", "rsa2048-trad-enc.pem", "ec.pem", "garbage.key", "rsa2048.crt"}) {
    SCOPED_TRACE(name);
    SignatureFieldInfo record;
    const bool ours = LoadPrivateKeyFile(record, keytest::PathText(KeyDir() / name)) == S_OK;
    EXPECT_EQ(ours, OpensslAcceptsKeyFile(KeyDir() / name));
    EXPECT_FALSE(record.keyIsPkcs12);
  }
}

TEST(KeyFilePeers, Pkcs12PasswordsAsOpensslOpensThem) {
  // Passwords are compared exactly, so case, a trailing blank, a missing last character and an
  // empty password each get an entry. ShellQuote has to carry the blank and the non-ASCII
  // characters to openssl unchanged.
  const std::pair<const char*, const char*> cases[] = {{"modern.p12", "secret"},
                                                       {"modern.p12", "Secret"},
                                                       {"modern.p12", ""},
                                                       {"legacy.p12", "secret"},
                                                       {"legacy.p12", "x"},
                                                       {"empty.p12", ""},
                                                       {"empty.p12", "secret"},
                                                       {"nopass.p12", ""},
                                                       {"unicode.p12", "Pässwörd€✓"},
                                                       {"unicode.p12", "Passwrd"},
                                                       {"chain.p12", "secret"},
                                                       {"certonly.p12", "secret"},
                                                       {"rsa1024.p12", "secret"},
                                                       {"rsa1024.p12", "secret "},
                                                       {"legacy-empty.p12", ""},
                                                       {"legacy-unicode.p12", "Pässwörd€✓"},
                                                       {"legacy-unicode.p12", "Pässwörd€"}};
  for (const auto& [name, password] : cases) {
    SCOPED_TRACE(std::string(name) + " '" + password + "'");
    SignatureFieldInfo record;
    const std::u16string path = keytest::PathText(KeyDir() / name);
    // Loading must succeed for every file here, whatever the password. Only the password check
    // that follows is compared with openssl.
    ASSERT_EQ(LoadPrivateKeyFile(record, path), S_OK);
    // No file is meant here; the path type merely serves to turn the narrow text into UTF-16.
    const std::u16string password16 = keytest::PathText(std::filesystem::path(password));
    const bool ours = CheckPrivateKeyPassword(record, path, password16) == S_OK;
    EXPECT_EQ(ours, OpensslOpensPkcs12WithKey(KeyDir() / name, password));
  }
}

namespace {

// Decrypts block by block with openssl pkeyutl: PKCS #1 v1.5 first, then OAEP with SHA-1, and
// OAEP first once a block needed it, as the platform's decryption does.
std::vector<std::uint8_t> OpensslDecryptBlocks(const std::vector<std::uint8_t>& data,
                                               const char* keyFile, std::size_t blockLength) {
  testsupport::ScratchDir scratch("keys-peer-decrypt");
  std::vector<std::uint8_t> out;
  // Once set, this stays set for the remaining blocks. For a v1.5, an OAEP and another v1.5 block,
  // the first reads at once, the second fails as v1.5 and sets the flag, and the third is tried as
  // OAEP before v1.5.
  bool oaepFirst = false;
  // Only whole blocks are read: of 600 bytes with a block length of 256, the last 88 are left out.
  for (std::size_t at = 0; at + blockLength <= data.size(); at += blockLength) {
    testsupport::WriteFile(
        scratch / "block",
        std::vector<std::uint8_t>(data.begin() + static_cast<long>(at),
                                  data.begin() + static_cast<long>(at + blockLength)));
    auto run = [&](bool oaep) {
      // Removes the previous output so that it cannot be taken for the result of this run.
      std::filesystem::remove(scratch / "plain");
      const std::string padding = oaep ? "-pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1"
                                       : "-pkeyopt rsa_padding_mode:pkcs1";
      return RunCommand("openssl pkeyutl -decrypt -inkey " + Q(KeyDir() / keyFile) + " " + padding +
                        " -in " + Q(scratch / "block") + " -out " + Q(scratch / "plain") +
                        " 2>/dev/null") == 0;
    };
    bool ok = run(oaepFirst);
    if (!ok) {
      // The other padding gets its turn only after the first one failed. If OAEP was already
      // first, setting the flag again changes nothing.
      ok = run(!oaepFirst);
      oaepFirst = true;
    }
    // One block that reads under neither padding discards the text gathered so far, so the caller
    // sees an empty result and not a partial one.
    if (!ok) return {};
    const std::vector<std::uint8_t> plain = testsupport::ReadFile(scratch / "plain");
    out.insert(out.end(), plain.begin(), plain.end());
  }
  return out;
}

}  // namespace

TEST(DecryptionPeers, BlocksDecryptAsOpensslPkeyutlDecryptsThem) {
  // `p12` is the key file our code opens and `pem` the one given to openssl, so both must hold the
  // same private key. `block` is the modulus length in bytes, for instance 2048 / 8 = 256, and a
  // wrong value would cut the data at the wrong places.
  struct Case {
    const char* data;
    const char* p12;
    const char* pem;
    std::size_t block;
  } cases[] = {
      {"kf_v15_then_oaep_2048", "modern.p12", "rsa2048.pem", 256},
      {"kf_oaep_then_v15_2048", "modern.p12", "rsa2048.pem", 256},
      {"kf_trailing_2048", "modern.p12", "rsa2048.pem", 256},
      {"kf_v15_1024", "rsa1024.p12", "rsa1024.pem", 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const std::vector<std::uint8_t> data = Read(BioDir() / (std::string(c.data) + ".bin"));
    SignatureFieldInfo record;
    KeyBytes key;
    // The key bytes are read first and the password is given only to the decryption. Both calls
    // must succeed before the plaintexts are compared, so a failure on our side cannot match an
    // empty openssl result.
    ASSERT_EQ(ReadPrivateKeyFile(key, record, keytest::PathText(KeyDir() / c.p12)), S_OK);
    std::vector<std::uint8_t> ours;
    ASSERT_EQ(DecryptBioDataWithKeyFile(record, key, data, ours, u"secret"), S_OK);
    EXPECT_EQ(ours, OpensslDecryptBlocks(data, c.pem, c.block));
  }
}

TEST(Hash2Peers, VerdictsAgreeWithOpensslPkeyutlVerify) {
  verifytest::InstallDokmoraStrings();
  testsupport::ScratchDir scratch("keys-peer-hash2");
  int compared = 0;
  // Each case gets a new record, so no status or certificate carries over from the one before.
  for (const keytest::Hash2Case& c : keytest::ReadHash2Cases()) {
    SCOPED_TRACE(c.name);
    SignatureFieldInfo record;
    keytest::ApplyCase(c, record);
    // The verdict is taken from the status left in the record, not from the call's return value.
    VerifyPadSignature(record, c.signature, c.hash1, c.hash2);
    const bool ours = record.hash2Status == S_OK;
    if (c.peer == "none") {
      // PSS over two hashes at once: no openssl command takes a message that is not one
      // digest long, so the generator's own check judges it.
      EXPECT_EQ(ours, c.expected == "valid");
      continue;
    }
    std::stringstream peer(c.peer);
    std::vector<std::string> parts;
    // The first part names the kind of check and the last is always the hex data:
    // "pss:DIGEST:SALT:HEX" gives four parts, "raw:HEX" two.
    for (std::string part; std::getline(peer, part, ':');) parts.push_back(part);
    std::string options;
    // An `oid` case names only the digest and keeps pkeyutl's default RSA padding, v1.5, where the
    // digest's identifier is part of what is signed. A `pss` case must name the padding and the
    // salt length too. A `raw` case needs no options.
    if (parts[0] == "oid") {
      options = "-pkeyopt digest:" + parts[1];
    } else if (parts[0] == "pss") {
      options = "-pkeyopt rsa_padding_mode:pss -pkeyopt rsa_pss_saltlen:" + parts[2] +
                " -pkeyopt digest:" + parts[1];
    }
    testsupport::WriteFile(scratch / "data", keytest::FromHex(parts.back()));
    testsupport::WriteFile(scratch / "signature", c.signature);
    // With `-pubin`, pkeyutl expects a public key, so it is first taken out of the case's
    // certificate.
    RunCommand("openssl x509 -in " + Q(KeyDir() / c.certificate) + " -pubkey -noout > " +
               Q(scratch / "public.pem"));
    bool openssl = false;
    if (parts[0] == "raw") {
      // pkeyutl -verify takes at most a digest's length; -verifyrecover gives what the
      // signature holds under its v1.5 padding, whatever its length.
      std::filesystem::remove(scratch / "recovered");
      // The file is read only if the command succeeded, since a failed run may leave none. The
      // recovered content must then equal the expected bytes in full, length included.
      openssl = RunCommand("openssl pkeyutl -verifyrecover -pubin -inkey " +
                           Q(scratch / "public.pem") + " -in " + Q(scratch / "signature") +
                           " -out " + Q(scratch / "recovered") + " >/dev/null 2>&1") == 0 &&
                testsupport::ReadFile(scratch / "recovered") == keytest::FromHex(parts.back());
    } else {
      openssl = RunCommand("openssl pkeyutl -verify -pubin -inkey " + Q(scratch / "public.pem") +
                           " " + options + " -in " + Q(scratch / "data") + " -sigfile " +
                           Q(scratch / "signature") + " >/dev/null 2>&1") == 0;
    }
    EXPECT_EQ(ours, openssl);
    ++compared;
  }
  // ReadHash2Cases returns an empty list for a file it cannot open and skips malformed lines, so
  // without this count the test could pass having compared nothing. Cases with the peer "none" do
  // not count.
  EXPECT_GT(compared, 40);
}
