// The block decryption of key-exchange keys over many blocks drawn from a fixed seed: an OAEP
// block that also passes the PKCS #1 v1.5 check, even with a filled v1.5 reading (modulus length
// - 11 bytes), is read as OAEP; ordinary v1.5 and OAEP blocks read as before.
//
// The blocks are encoded here, OAEP (SHA-1, MGF1 with SHA-1, empty label) and v1.5 with bytes of
// a seeded generator, and enciphered with the bare RSA operation of the fixtures' 1024-bit key.
// A disguised block is found by trying message endings until the OAEP encoding also reads as a
// filled v1.5 block (00 02, eight bytes that are not 0, then 0 at byte 10): about one try in
// 65,000, one hash each.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "platform/crypto/private_key.h"
#include "tests/verify/keys/key_fixtures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHash = 20;  // SHA-1

struct EvpKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, EvpKeyFree>;
using MdContextPtr = std::unique_ptr<EVP_MD_CTX, MdContextFree>;

KeyPtr LoadPemKey(const std::filesystem::path& file) {
  const Bytes pem = keytest::Read(file);
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  KeyPtr key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  return key;
}

Bytes Sha1(std::span<const std::uint8_t> data) {
  Bytes digest(kHash);
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha1(), nullptr);
  return digest;
}

// MGF1 with SHA-1.
Bytes Mgf1(std::span<const std::uint8_t> seed, std::size_t length) {
  Bytes mask;
  for (std::uint32_t counter = 0; mask.size() < length; ++counter) {
    Bytes input(seed.begin(), seed.end());
    for (int shift = 24; shift >= 0; shift -= 8) {
      input.push_back(static_cast<std::uint8_t>(counter >> shift));
    }
    const Bytes digest = Sha1(input);
    mask.insert(mask.end(), digest.begin(), digest.end());
  }
  mask.resize(length);
  return mask;
}

class Blocks {
 public:
  explicit Blocks(EVP_PKEY* key)
      : key_(key), k_(static_cast<std::size_t>(EVP_PKEY_get_size(key))) {}

  std::size_t size() const { return k_; }

  // c = m^e mod n of an encoded block.
  Bytes Encipher(const Bytes& encoded) const {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key_, nullptr);
    Bytes block(k_);
    std::size_t length = block.size();
    const bool ok =
        context && EVP_PKEY_encrypt_init(context) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_NO_PADDING) == 1 &&
        EVP_PKEY_encrypt(context, block.data(), &length, encoded.data(), encoded.size()) == 1;
    EVP_PKEY_CTX_free(context);
    EXPECT_TRUE(ok && length == k_);
    return block;
  }

  // The v1.5 reading OpenSSL gives of a block: its length, or -1 when the padding is not v1.5.
  long V15Length(const Bytes& block) const {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key_, nullptr);
    Bytes out(k_);
    std::size_t length = out.size();
    const bool ok = context && EVP_PKEY_decrypt_init(context) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1 &&
                    EVP_PKEY_decrypt(context, out.data(), &length, block.data(), block.size()) == 1;
    EVP_PKEY_CTX_free(context);
    return ok ? static_cast<long>(length) : -1;
  }

  // PKCS #1 v1.5 encryption padding of `message` with bytes of `random` (none of them 0).
  Bytes V15(const Bytes& message, std::mt19937_64& random) const {
    Bytes encoded{0x00, 0x02};
    while (encoded.size() < k_ - message.size() - 1) {
      const auto byte = static_cast<std::uint8_t>(random());
      if (byte != 0) encoded.push_back(byte);
    }
    encoded.push_back(0x00);
    encoded.insert(encoded.end(), message.begin(), message.end());
    return encoded;
  }

  // The OAEP encoding of `message` under `seed`.
  Bytes Oaep(const Bytes& message, const Bytes& seed) const {
    Bytes db = Sha1({});
    db.resize(k_ - kHash - 1 - message.size() - 1, 0x00);
    db.push_back(0x01);
    db.insert(db.end(), message.begin(), message.end());
    const Bytes dbMask = Mgf1(seed, db.size());
    for (std::size_t i = 0; i < db.size(); ++i) db[i] ^= dbMask[i];
    const Bytes seedMask = Mgf1(db, kHash);
    Bytes encoded{0x00};
    for (std::size_t i = 0; i < kHash; ++i) encoded.push_back(seed[i] ^ seedMask[i]);
    encoded.insert(encoded.end(), db.begin(), db.end());
    return encoded;
  }

  // A message of the full OAEP room whose OAEP encoding under a seed of `random` also reads as a
  // filled v1.5 block: the message's last eight bytes are counted up until it does. The masked
  // data block's hash is taken from the state after its first 64 bytes, which stay the same.
  std::pair<Bytes, Bytes> Disguised(std::mt19937_64& random) const {
    Bytes seed(kHash), message(k_ - 2 * kHash - 2);
    for (auto& byte : seed) byte = static_cast<std::uint8_t>(random());
    for (auto& byte : message) byte = static_cast<std::uint8_t>(random());
    Bytes db = Sha1({});
    db.resize(k_ - kHash - 1 - message.size() - 1, 0x00);
    db.push_back(0x01);
    db.insert(db.end(), message.begin(), message.end());
    const Bytes dbMask = Mgf1(seed, db.size());
    for (std::size_t i = 0; i < db.size(); ++i) db[i] ^= dbMask[i];
    const std::size_t fixed = 64, tail = db.size() - 8;
    MdContextPtr start(EVP_MD_CTX_new()), trial(EVP_MD_CTX_new());
    EVP_DigestInit_ex(start.get(), EVP_sha1(), nullptr);
    EVP_DigestUpdate(start.get(), db.data(), fixed);
    static constexpr std::uint8_t kCounter[4] = {0, 0, 0, 0};
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    for (std::uint64_t ending = random();; ++ending) {
      for (int i = 0; i < 8; ++i) {
        db[tail + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
            (ending >> (8 * i)) ^ dbMask[tail + static_cast<std::size_t>(i)]);
      }
      EVP_MD_CTX_copy_ex(trial.get(), start.get());
      EVP_DigestUpdate(trial.get(), db.data() + fixed, db.size() - fixed);
      EVP_DigestUpdate(trial.get(), kCounter, sizeof kCounter);
      unsigned int length = 0;
      EVP_DigestFinal_ex(trial.get(), digest.data(), &length);
      // The masked seed's bytes 0 to 9 are the block's bytes 1 to 10.
      if ((seed[0] ^ digest[0]) != 0x02 || (seed[9] ^ digest[9]) != 0x00) continue;
      bool filled = true;
      for (std::size_t i = 1; i < 9; ++i) filled = filled && (seed[i] ^ digest[i]) != 0;
      if (!filled) continue;
      for (int i = 0; i < 8; ++i) {
        message[message.size() - 8 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(ending >> (8 * i));
      }
      return {message, Oaep(message, seed)};
    }
  }

 private:
  EVP_PKEY* key_;
  std::size_t k_;
};

struct KeyPair {
  KeyPtr evp;
  std::optional<crypto::PrivateKey> key;
};

KeyPair Key1024() {
  KeyPair pair;
  pair.evp = LoadPemKey(keytest::KeyDir() / "rsa1024.pem");
  if (!pair.evp) return pair;
  unsigned char* der = nullptr;
  const int length = i2d_PrivateKey(pair.evp.get(), &der);
  if (length > 0) {
    pair.key = crypto::PrivateKey::FromDer(std::span<const std::uint8_t>(der, length));
  }
  OPENSSL_free(der);
  return pair;
}

Bytes Joined(std::initializer_list<const Bytes*> parts) {
  Bytes out;
  for (const Bytes* part : parts) out.insert(out.end(), part->begin(), part->end());
  return out;
}

// Disguised OAEP blocks, each between two v1.5 blocks (the first block read as v1.5 keeps v1.5
// first for the block after it): every one reads as OAEP, and its neighbours as v1.5.
TEST(BlockDecryption, AnOaepBlockWithAFilledV15ReadingReadsAsOaep) {
  KeyPair pair = Key1024();
  ASSERT_TRUE(pair.evp && pair.key);
  const Blocks blocks(pair.evp.get());
  const std::size_t filled = blocks.size() - 11;
  std::mt19937_64 random(20240611);
  Bytes before(filled), after(filled);
  for (auto& byte : before) byte = static_cast<std::uint8_t>(random());
  for (auto& byte : after) byte = static_cast<std::uint8_t>(random());
  const Bytes first = blocks.Encipher(blocks.V15(before, random));
  const Bytes last = blocks.Encipher(blocks.V15(after, random));

  constexpr int kDraws = 128;
  for (int draw = 0; draw < kDraws; ++draw) {
    SCOPED_TRACE(draw);
    const auto [message, encoded] = blocks.Disguised(random);
    const Bytes disguised = blocks.Encipher(encoded);
    ASSERT_EQ(blocks.V15Length(disguised), static_cast<long>(filled));
    const crypto::BlockDecryption read =
        pair.key->DecryptBlocksV15ThenOaep(Joined({&first, &disguised, &last}));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.blocks, 3u);
    EXPECT_EQ(read.plaintext, Joined({&before, &message, &after}));
    // As the last block, and alone.
    const crypto::BlockDecryption alone = pair.key->DecryptBlocksV15ThenOaep(disguised);
    EXPECT_EQ(alone.plaintext, message);
  }
}

// Ordinary blocks drawn at random: v1.5 blocks of every length, then OAEP blocks, then v1.5
// again (read OAEP first after the first OAEP block), each read as it was written. A v1.5 block
// does not pass the OAEP check.
TEST(BlockDecryption, OrdinaryBlocksReadAsTheyWereWritten) {
  KeyPair pair = Key1024();
  ASSERT_TRUE(pair.evp && pair.key);
  const Blocks blocks(pair.evp.get());
  std::mt19937_64 random(4711);
  Bytes data, plain;
  constexpr int kBlocks = 1024;
  for (int i = 0; i < kBlocks; ++i) {
    const bool oaep = i >= kBlocks / 3 && i < 2 * kBlocks / 3;
    const std::size_t room = oaep ? blocks.size() - 2 * kHash - 2 : blocks.size() - 11;
    Bytes message(1 + random() % room);
    for (auto& byte : message) byte = static_cast<std::uint8_t>(random());
    Bytes encoded;
    if (oaep) {
      Bytes seed(kHash);
      for (auto& byte : seed) byte = static_cast<std::uint8_t>(random());
      encoded = blocks.Oaep(message, seed);
    } else {
      encoded = blocks.V15(message, random);
    }
    const Bytes block = blocks.Encipher(encoded);
    data.insert(data.end(), block.begin(), block.end());
    plain.insert(plain.end(), message.begin(), message.end());
  }
  const crypto::BlockDecryption read = pair.key->DecryptBlocksV15ThenOaep(data);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.blocks, static_cast<std::size_t>(kBlocks));
  EXPECT_EQ(read.plaintext, plain);
}

}  // namespace
