#include "platform/crypto/private_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <utility>

#include "platform/crypto/openssl_ptr.h"
#include "platform/crypto/providers.h"

namespace crypto {

using namespace detail;

namespace {

EVP_PKEY* Key(void* key) {
  return static_cast<EVP_PKEY*>(key);
}

// OpenSSL 3.2 and later answer a bad PKCS #1 v1.5 padding with random bytes ("implicit
// rejection") unless told otherwise. The platform's decryption reports such a block as a
// failure, and the OAEP retry depends on that, so the option is switched off wherever the
// library knows it; older versions fail on a bad padding anyway.
void SwitchOffImplicitRejection(EVP_PKEY_CTX* context) {
  static constexpr const char* kImplicitRejection = "implicit-rejection";
  const OSSL_PARAM* settable = EVP_PKEY_CTX_settable_params(context);
  if (settable == nullptr || OSSL_PARAM_locate_const(settable, kImplicitRejection) == nullptr) {
    return;
  }
  unsigned int off = 0;
  OSSL_PARAM params[] = {OSSL_PARAM_construct_uint(kImplicitRejection, &off),
                         OSSL_PARAM_construct_end()};
  EVP_PKEY_CTX_set_params(context, params);
}

EvpPkeyCtxPtr DecryptionContext(EVP_PKEY* key, int padding, const char* oaepDigest) {
  EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), padding) != 1) {
    return nullptr;
  }
  if (padding == RSA_PKCS1_PADDING) SwitchOffImplicitRejection(context.get());
  if (padding == RSA_PKCS1_OAEP_PADDING) {
    EVP_MD* md = EVP_MD_fetch(nullptr, oaepDigest, nullptr);
    const bool ok = md && EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), md) == 1 &&
                    EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), md) == 1;
    EVP_MD_free(md);
    if (!ok) return nullptr;
  }
  return context;
}

// Decrypts one block into `out` (which holds at least the modulus length); the plaintext's
// length, or nothing.
std::optional<std::size_t> DecryptBlock(EVP_PKEY_CTX* context, std::span<const std::uint8_t> block,
                                        std::uint8_t* out, std::size_t capacity) {
  if (context == nullptr) return std::nullopt;
  std::size_t length = capacity;
  const int result = EVP_PKEY_decrypt(context, out, &length, block.data(), block.size());
  ERR_clear_error();
  if (result != 1 || length > capacity) return std::nullopt;
  return length;
}

}  // namespace

std::optional<PrivateKey> PrivateKey::FromDer(std::span<const std::uint8_t> der) {
  InitializeProviders();
  if (der.empty() || der.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  const unsigned char* p = der.data();
  EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size()));
  ERR_clear_error();
  if (!key) return std::nullopt;
  return PrivateKey(key);
}

PrivateKey::PrivateKey(PrivateKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
PrivateKey& PrivateKey::operator=(PrivateKey&& other) noexcept {
  std::swap(key_, other.key_);
  return *this;
}
PrivateKey::~PrivateKey() {
  EVP_PKEY_free(Key(key_));
}

bool PrivateKey::IsRsa() const {
  return key_ != nullptr && EVP_PKEY_get_base_id(Key(key_)) == EVP_PKEY_RSA;
}

std::size_t PrivateKey::ModulusBytes() const {
  if (!IsRsa()) return 0;
  const int size = EVP_PKEY_get_size(Key(key_));
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

bool PrivateKey::MatchesCertificate(std::span<const std::uint8_t> certificateDer) const {
  if (!key_) return false;
  X509Ptr certificate = ParseCertificate(certificateDer);
  if (!certificate) return false;
  const bool match = X509_check_private_key(certificate.get(), Key(key_)) == 1;
  ERR_clear_error();
  return match;
}

std::vector<std::uint8_t> PrivateKey::Modulus() const {
  std::vector<std::uint8_t> bytes;
  if (!IsRsa()) return bytes;
  BIGNUM* n = nullptr;
  if (EVP_PKEY_get_bn_param(Key(key_), OSSL_PKEY_PARAM_RSA_N, &n) == 1 && n != nullptr) {
    bytes.resize(static_cast<std::size_t>(BN_num_bytes(n)));
    BN_bn2bin(n, bytes.data());
  }
  BN_free(n);
  ERR_clear_error();
  return bytes;
}

BlockDecryption PrivateKey::DecryptBlocksV15ThenOaep(std::span<const std::uint8_t> data,
                                                     BlockReadings* readings) const {
  BlockDecryption result;
  const std::size_t blockLength = ModulusBytes();
  if (blockLength == 0) return result;
  const std::size_t count = data.size() / blockLength;
  if (count == 0) return result;

  EvpPkeyCtxPtr v15 = DecryptionContext(Key(key_), RSA_PKCS1_PADDING, nullptr);
  EvpPkeyCtxPtr oaep = DecryptionContext(Key(key_), RSA_PKCS1_OAEP_PADDING, "SHA1");
  ERR_clear_error();
  if (readings) readings->UseKey(Modulus());
  // One block under one padding, through the readings when there are some.
  const auto decrypt = [&](EVP_PKEY_CTX* context, std::span<const std::uint8_t> block,
                           std::uint8_t* out, std::size_t capacity) {
    if (!readings) return DecryptBlock(context, block, out, capacity);
    const auto padding = context == v15.get() ? BlockReadings::Padding::kPkcs1V15
                                              : BlockReadings::Padding::kOaepSha1;
    return readings->Read(padding, block, out, capacity, [&](std::uint8_t* to, std::size_t room) {
      return DecryptBlock(context, block, to, room);
    });
  };
  result.plaintext.resize(count * blockLength);
  std::size_t written = 0;
  bool oaepFirst = false;
  SecureBytes oaepReading(blockLength);
  for (std::size_t i = 0; i < count; ++i) {
    const auto block = data.subspan(i * blockLength, blockLength);
    std::uint8_t* out = result.plaintext.data() + written;
    const std::size_t capacity = result.plaintext.size() - written;
    std::optional<std::size_t> length =
        decrypt(oaepFirst ? oaep.get() : v15.get(), block, out, capacity);
    if (length && !oaepFirst) {
      // Any v1.5 reading may be an OAEP block in disguise, a filled one too: a block that
      // passes the OAEP check is an OAEP block, whatever it reads as under v1.5.
      if (const std::optional<std::size_t> oaepLength =
              decrypt(oaep.get(), block, oaepReading.data(), oaepReading.size())) {
        std::copy_n(oaepReading.data(), *oaepLength, out);
        length = oaepLength;
        oaepFirst = true;
      }
    }
    if (!length) {
      length = decrypt(oaepFirst ? v15.get() : oaep.get(), block, out, capacity);
      if (!length) {
        result.plaintext.clear();
        result.blocks = 0;
        return result;
      }
      oaepFirst = true;  // from the first block that needed OAEP on, OAEP goes first
    }
    written += *length;
    ++result.blocks;
  }
  result.plaintext.resize(written);
  result.ok = true;
  return result;
}

std::optional<SecureBytes> PrivateKey::DecryptOaepSha256(
    std::span<const std::uint8_t> block) const {
  const std::size_t blockLength = ModulusBytes();
  if (blockLength == 0 || block.size() != blockLength) return std::nullopt;
  EvpPkeyCtxPtr context = DecryptionContext(Key(key_), RSA_PKCS1_OAEP_PADDING, "SHA256");
  SecureBytes out(blockLength);
  const std::optional<std::size_t> length =
      DecryptBlock(context.get(), block, out.data(), out.size());
  if (!length) return std::nullopt;
  out.resize(*length);
  return out;
}

}  // namespace crypto
