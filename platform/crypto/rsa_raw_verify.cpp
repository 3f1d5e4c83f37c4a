/*
 * Checks RSA signatures by raising the signature to the public exponent without any padding
 * handling, then testing the resulting block byte by byte. Both verifiers take the same path:
 * build a key from the modulus, turn away sizes that cannot fit, recover the block, compare its
 * layout. The size checks come first because the index arithmetic after them relies on them. A
 * signature that does not match gives kInvalidSignature, while a key or digest that cannot be set
 * up gives kFailed.
 */
#include "platform/crypto/rsa_raw_verify.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <optional>

#include "platform/crypto/openssl_ptr.h"
#include "platform/crypto/providers.h"

namespace crypto {

using namespace detail;

namespace {

// Moduli beyond 16384 bits are not keys anyone signs with; refusing them bounds the work.
constexpr std::size_t kMaxModulusBytes = 2048;

// Returns null for an empty or oversized modulus and when any OpenSSL step fails. The size limit
// also keeps the cast to int in range.
EvpPkeyPtr PublicKeyWith65537(std::span<const std::uint8_t> modulus) {
  InitializeProviders();
  if (modulus.empty() || modulus.size() > kMaxModulusBytes) return nullptr;
  BIGNUM* n = BN_bin2bn(modulus.data(), static_cast<int>(modulus.size()), nullptr);
  BIGNUM* e = BN_new();
  OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
  OSSL_PARAM* params = nullptr;
  EVP_PKEY* key = nullptr;
  // The && chain stops at the first failure, so params stays null unless both numbers were pushed
  // and converted.
  if (n && e && builder && BN_set_word(e, RSA_F4) == 1 &&
      OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_N, n) == 1 &&
      OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_E, e) == 1 &&
      (params = OSSL_PARAM_BLD_to_param(builder)) != nullptr) {
    EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1) {
      key = nullptr;
    }
  }
  // The builder refers to n and e until the conversion to params has read them, so they are
  // released last. These free functions accept null, which lets one cleanup path serve success and
  // every failure.
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(builder);
  BN_free(e);
  BN_free(n);
  ERR_clear_error();
  return EvpPkeyPtr(key);
}

// s^e mod n as a big-endian number of the modulus' length; nothing when the signature is not a
// number below the modulus.
std::optional<std::vector<std::uint8_t>> RawPublicOperation(EVP_PKEY* key,
                                                            std::span<const std::uint8_t> signature,
                                                            std::size_t k) {
  EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  std::vector<std::uint8_t> out(k);
  std::size_t length = out.size();
  // With RSA_NO_PADDING the recovered value is the whole block, padding included, so the callers
  // must check all of it themselves.
  const bool ok = context && EVP_PKEY_verify_recover_init(context.get()) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) == 1 &&
                  EVP_PKEY_verify_recover(context.get(), out.data(), &length, signature.data(),
                                          signature.size()) == 1;
  ERR_clear_error();
  if (!ok || length > k) return std::nullopt;
  // Left-align into k bytes (the library gives the full length, but be exact about it).
  std::vector<std::uint8_t> em(k - length, 0);
  // For k = 256 and a length of 254, two zero bytes come first and the number follows, so callers
  // can index from a fixed start.
  em.insert(em.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length));
  return em;
}

// Counts from the highest set bit, skipping leading zero bytes. For 00 01 23, i stops at 1, the
// one byte below gives 8 bits and the top byte 01 adds 1, so the result is 9. An empty or all-zero
// modulus gives 0.
std::size_t BitLength(std::span<const std::uint8_t> modulus) {
  std::size_t i = 0;
  while (i < modulus.size() && modulus[i] == 0) ++i;
  if (i == modulus.size()) return 0;
  std::size_t bits = (modulus.size() - i - 1) * 8;
  for (std::uint8_t top = modulus[i]; top != 0; top >>= 1) ++bits;
  return bits;
}

// Hashes the seed followed by a four-byte big-endian counter, block after block, and cuts the
// surplus. For SHA-256 and a length of 223, seven blocks give 224 bytes and the last byte is
// dropped. A failed hash gives an empty mask, which the caller notices by its size.
std::vector<std::uint8_t> Mgf1(ALG_ID digest, std::span<const std::uint8_t> seed,
                               std::size_t length) {
  std::vector<std::uint8_t> mask;
  // The last block may run past length; 64 spare bytes hold the overshoot of a digest as long as
  // SHA-512's.
  mask.reserve(length + 64);
  for (std::uint32_t counter = 0; mask.size() < length; ++counter) {
    const std::uint8_t c[4] = {
        static_cast<std::uint8_t>(counter >> 24), static_cast<std::uint8_t>(counter >> 16),
        static_cast<std::uint8_t>(counter >> 8), static_cast<std::uint8_t>(counter)};
    const std::vector<std::uint8_t> block = HashTwoBuffers(digest, seed, c);
    if (block.empty()) return {};
    mask.insert(mask.end(), block.begin(), block.end());
  }
  mask.resize(length);
  return mask;
}

}  // namespace

std::vector<std::uint8_t> RsaModulusOfCertificate(std::span<const std::uint8_t> certificateDer) {
  X509Ptr certificate = ParseCertificate(certificateDer);
  if (!certificate) return {};
  EvpPkeyPtr key(X509_get_pubkey(certificate.get()));
  std::vector<std::uint8_t> modulus;
  BIGNUM* n = nullptr;
  if (key && EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_RSA &&
      EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &n) == 1) {
    // BN_num_bytes counts only significant bytes, which is why the result has no leading zeros.
    modulus.resize(static_cast<std::size_t>(BN_num_bytes(n)));
    BN_bn2bin(n, modulus.data());
  }
  // EVP_PKEY_get_bn_param allocated n because it was passed in as null, so it is freed here.
  BN_free(n);
  ERR_clear_error();
  return modulus;
}

CngVerifyStatus VerifyPkcs1WithoutOid(std::span<const std::uint8_t> modulus,
                                      std::span<const std::uint8_t> signature,
                                      std::span<const std::uint8_t> data) {
  EvpPkeyPtr key = PublicKeyWith65537(modulus);
  if (!key) return CngVerifyStatus::kFailed;
  const auto k = static_cast<std::size_t>(EVP_PKEY_get_size(key.get()));
  // 11 is the three fixed bytes 00 01 00 plus at least eight FF bytes. The test also keeps the
  // separator subtraction from wrapping and the fixed indices inside the block.
  if (signature.size() != k || data.size() + 11 > k) return CngVerifyStatus::kInvalidParameter;
  const std::optional<std::vector<std::uint8_t>> em = RawPublicOperation(key.get(), signature, k);
  if (!em) return CngVerifyStatus::kInvalidSignature;
  // 00 01 FF ... FF 00 data, at least eight FF bytes.
  const std::size_t separator = k - data.size() - 1;
  // With k = 256 and 32 bytes of data the separator sits at 223, FF fills 2 to 222, and the data
  // take 224 to 255.
  bool ok = (*em)[0] == 0x00 && (*em)[1] == 0x01 && (*em)[separator] == 0x00 && separator >= 10;
  for (std::size_t i = 2; ok && i < separator; ++i) ok = (*em)[i] == 0xFF;
  ok = ok && std::equal(data.begin(), data.end(),
                        em->begin() + static_cast<std::ptrdiff_t>(separator + 1));
  return ok ? CngVerifyStatus::kValid : CngVerifyStatus::kInvalidSignature;
}

CngVerifyStatus VerifyPssOverData(std::span<const std::uint8_t> modulus,
                                  std::span<const std::uint8_t> signature,
                                  std::span<const std::uint8_t> message, ALG_ID digest,
                                  std::size_t saltLength) {
  const char* digestName = DigestName(digest);
  EvpPkeyPtr key = PublicKeyWith65537(modulus);
  if (!key || !digestName) return CngVerifyStatus::kFailed;
  const auto k = static_cast<std::size_t>(EVP_PKEY_get_size(key.get()));
  // Hashing empty input is just a way to learn the digest's length.
  const std::size_t hLen = HashTwoBuffers(digest, {}).size();
  const std::size_t modBits = BitLength(modulus);
  if (hLen == 0 || modBits < 2) return CngVerifyStatus::kFailed;
  // The encoded message is one bit shorter than the modulus, so its number stays below it. A
  // 2048-bit modulus gives emBits 2047 and emLen 256, equal to k; a 2049-bit one gives emLen 256
  // with k = 257, leaving one byte above.
  const std::size_t emBits = modBits - 1;
  const std::size_t emLen = (emBits + 7) / 8;
  // The 2 stands for the 01 separator and the BC trailer. This bound guarantees dbLen is at least
  // saltLength + 1, so psLen below cannot wrap.
  if (signature.size() != k || emLen < hLen + saltLength + 2) {
    return CngVerifyStatus::kInvalidParameter;
  }
  const std::optional<std::vector<std::uint8_t>> m = RawPublicOperation(key.get(), signature, k);
  if (!m) return CngVerifyStatus::kInvalidSignature;
  // EM is the low emLen bytes; with emLen < k the byte above must be zero.
  for (std::size_t i = 0; i < k - emLen; ++i) {
    if ((*m)[i] != 0) return CngVerifyStatus::kInvalidSignature;
  }
  const std::span<const std::uint8_t> em(m->data() + (k - emLen), emLen);
  if (em[emLen - 1] != 0xBC) return CngVerifyStatus::kInvalidSignature;
  // With emLen 256, SHA-256 and a 32-byte salt, dbLen is 223 and psLen 190: zeros fill db[0] to
  // db[189], 01 is at db[190], and the salt takes db[191] to db[222].
  const std::size_t dbLen = emLen - hLen - 1;
  const std::span<const std::uint8_t> maskedDb = em.first(dbLen);
  const std::span<const std::uint8_t> h = em.subspan(dbLen, hLen);
  // For emBits 2047 and emLen 256 this is 1, so topMask is 7F and the highest bit of the masked
  // block must be clear.
  const unsigned topBits = static_cast<unsigned>(8 * emLen - emBits);
  const std::uint8_t topMask = static_cast<std::uint8_t>(0xFF >> topBits);
  if ((maskedDb[0] & ~topMask) != 0) return CngVerifyStatus::kInvalidSignature;
  std::vector<std::uint8_t> db = Mgf1(digest, h, dbLen);
  if (db.size() != dbLen) return CngVerifyStatus::kFailed;
  for (std::size_t i = 0; i < dbLen; ++i) db[i] ^= maskedDb[i];
  // The mask covers whole bytes, so the XOR can set bits above emBits; they must be cleared before
  // the zero check.
  db[0] &= topMask;
  const std::size_t psLen = dbLen - saltLength - 1;
  for (std::size_t i = 0; i < psLen; ++i) {
    if (db[i] != 0) return CngVerifyStatus::kInvalidSignature;
  }
  if (db[psLen] != 0x01) return CngVerifyStatus::kInvalidSignature;
  const std::span<const std::uint8_t> salt(db.data() + psLen + 1, saltLength);

  std::unique_ptr<HashObject> hash = HashObject::Create(digest);
  static constexpr std::uint8_t kZeros[8] = {};
  // The order of the three parts is fixed: zeros, message, salt. The salt is the one just
  // recovered from the signature, so h can only match if message and salt both do.
  if (!hash || !hash->HashData(kZeros) || !hash->HashData(message) || !hash->HashData(salt)) {
    return CngVerifyStatus::kFailed;
  }
  const std::vector<std::uint8_t> expected = hash->Finish();
  // The four-iterator form compares the lengths too, so a digest of another size never matches.
  return std::equal(expected.begin(), expected.end(), h.begin(), h.end())
             ? CngVerifyStatus::kValid
             : CngVerifyStatus::kInvalidSignature;
}

}  // namespace crypto
