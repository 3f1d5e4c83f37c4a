#pragma once
// Bare RSA signatures checked with a certificate's public key (CryptImportPublicKeyInfo,
// CryptDecodeObjectEx of X509_OCTET_STRING, CryptVerifySignature). OpenSSL takes the signature
// as the big-endian number it is; no byte reversal.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/crypto/hash.h"

namespace crypto {

// The contents of a DER OCTET STRING at the start of `der` (d2i_ASN1_OCTET_STRING); bytes after
// it are ignored. Nothing when it is not one.
std::optional<std::vector<std::uint8_t>> DecodeOctetString(std::span<const std::uint8_t> der);

// The public key of a certificate.
class PublicKey {
 public:
  // Nothing when `certificateDer` is not a certificate or its key cannot be read.
  static std::optional<PublicKey> FromCertificate(std::span<const std::uint8_t> certificateDer);
  PublicKey(PublicKey&&) noexcept;
  PublicKey& operator=(PublicKey&&) noexcept;
  ~PublicKey();

  // How many bytes a signature value of this key has (for RSA the modulus's length); 0 when
  // it cannot be told.
  std::size_t SignatureSize() const;

  bool IsRsa() const;

  // Whether `signature` opens with this RSA key as a PKCS #1 v1.5 signature block: whether this
  // key made it, whatever it signs. A value that verifies for no digest but opens was made by
  // this key over another digest. False for a key other than RSA.
  bool OpensPkcs1Signature(std::span<const std::uint8_t> signature) const;

  // PKCS #1 v1.5 with the digest's algorithm identifier (what CryptVerifySignature checks
  // against a hash object): true when `signature` signs `digest` made with `algorithm`.
  bool VerifyPkcs1Digest(ALG_ID algorithm, std::span<const std::uint8_t> digest,
                         std::span<const std::uint8_t> signature) const;

 private:
  explicit PublicKey(void* key);
  void* key_;  // EVP_PKEY
};

}  // namespace crypto
