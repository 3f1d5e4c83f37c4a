/*
 * Checks PKCS #1 v1.5 signatures with the public key taken from a certificate, and unwraps DER
 * octet strings. A PublicKey owns its EVP_PKEY through an untyped pointer. Moving construction
 * leaves null behind, and the methods treat null as no key, answering 0 or false. The decoding and
 * verifying functions clear OpenSSL's error queue after their calls, so a failed check leaves no
 * stale errors for later code.
 */
#include "platform/crypto/rsa_signature.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <utility>

#include "platform/crypto/openssl_ptr.h"
#include "platform/crypto/providers.h"

namespace crypto {

std::optional<std::vector<std::uint8_t>> DecodeOctetString(std::span<const std::uint8_t> der) {
  // d2i takes a long, which has 32 bits on Windows, so larger input is refused before the cast.
  if (der.empty() || der.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  const unsigned char* p = der.data();
  detail::OctetStringPtr octets(d2i_ASN1_OCTET_STRING(nullptr, &p, static_cast<long>(der.size())));
  ERR_clear_error();
  if (!octets) return std::nullopt;
  const unsigned char* data = ASN1_STRING_get0_data(octets.get());
  // The bytes are copied out because octets frees its storage on return.
  return std::vector<std::uint8_t>(data, data + ASN1_STRING_length(octets.get()));
}

std::optional<PublicKey> PublicKey::FromCertificate(std::span<const std::uint8_t> certificateDer) {
  detail::X509Ptr certificate = detail::ParseCertificate(certificateDer);
  if (!certificate) return std::nullopt;
  EVP_PKEY* key = X509_get_pubkey(certificate.get());
  ERR_clear_error();
  if (!key) return std::nullopt;
  // X509_get_pubkey gives a reference of its own, so the key outlives the certificate and the
  // PublicKey must free it.
  return PublicKey(key);
}

PublicKey::PublicKey(void* key) : key_(key) {}
PublicKey::PublicKey(PublicKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
// Swapping hands the old key to other, whose destructor frees it; assigning an object to itself
// changes nothing.
PublicKey& PublicKey::operator=(PublicKey&& other) noexcept {
  std::swap(key_, other.key_);
  return *this;
}
PublicKey::~PublicKey() {
  EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

std::size_t PublicKey::SignatureSize() const {
  const int size = key_ ? EVP_PKEY_get_size(static_cast<EVP_PKEY*>(key_)) : 0;
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

bool PublicKey::IsRsa() const {
  return key_ && EVP_PKEY_get_base_id(static_cast<EVP_PKEY*>(key_)) == EVP_PKEY_RSA;
}

// No digest is set on the context, so the recovery tests only the padding block and not which
// digest was signed. The recovered bytes are dropped; success alone is the answer.
bool PublicKey::OpensPkcs1Signature(std::span<const std::uint8_t> signature) const {
  if (!IsRsa() || signature.empty()) return false;
  detail::EvpPkeyCtxPtr context(
      EVP_PKEY_CTX_new_from_pkey(nullptr, static_cast<EVP_PKEY*>(key_), nullptr));
  // The recovered block is never longer than the key.
  std::vector<std::uint8_t> block(SignatureSize() + 1);
  // Goes in as the buffer's capacity and comes back as the recovered length.
  std::size_t length = block.size();
  const bool ok = context && EVP_PKEY_verify_recover_init(context.get()) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
                  EVP_PKEY_verify_recover(context.get(), block.data(), &length, signature.data(),
                                          signature.size()) == 1;
  ERR_clear_error();
  return ok;
}

bool PublicKey::VerifyPkcs1Digest(ALG_ID algorithm, std::span<const std::uint8_t> digest,
                                  std::span<const std::uint8_t> signature) const {
  auto* key = static_cast<EVP_PKEY*>(key_);
  const char* name = DigestName(algorithm);
  if (!key || !name || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA || signature.empty()) {
    return false;
  }
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  detail::EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  // The order matters: md and context are tested before use. A digest whose length does not fit
  // the algorithm, such as 20 bytes for SHA-256, gives false before the key is used.
  const bool ok = md && context && static_cast<std::size_t>(EVP_MD_get_size(md)) == digest.size() &&
                  EVP_PKEY_verify_init(context.get()) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
                  EVP_PKEY_CTX_set_signature_md(context.get(), md) == 1 &&
                  EVP_PKEY_verify(context.get(), signature.data(), signature.size(), digest.data(),
                                  digest.size()) == 1;
  // EVP_MD_fetch returned an owned reference; freeing null is harmless when the fetch failed.
  EVP_MD_free(md);
  ERR_clear_error();
  return ok;
}

}  // namespace crypto
