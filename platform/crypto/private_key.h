#pragma once
// A private key held by OpenSSL (the platform's key containers and key handles), with the RSA
// decryptions the verifier needs. OpenSSL wipes the key's secret numbers when it frees them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/crypto/block_readings.h"
#include "platform/crypto/secure_bytes.h"

namespace crypto {

// What a block-wise RSA decryption gave: the plaintexts of the whole blocks joined, or a
// failure. Bytes after the last whole block are not looked at.
struct BlockDecryption {
  bool ok = false;
  std::vector<std::uint8_t> plaintext;
  std::size_t blocks = 0;  // whole blocks decrypted
};

class PrivateKey {
 public:
  // From DER: a PKCS #8 PrivateKeyInfo or a traditional key (RSAPrivateKey and the like).
  // Nothing for anything else, encrypted keys included.
  static std::optional<PrivateKey> FromDer(std::span<const std::uint8_t> der);

  PrivateKey(PrivateKey&& other) noexcept;
  PrivateKey& operator=(PrivateKey&& other) noexcept;
  PrivateKey(const PrivateKey&) = delete;
  PrivateKey& operator=(const PrivateKey&) = delete;
  ~PrivateKey();

  bool IsRsa() const;
  // The RSA modulus' length in bytes (the block length); 0 for a key that is not RSA.
  std::size_t ModulusBytes() const;
  // True when the certificate's public key is this key's public half.
  bool MatchesCertificate(std::span<const std::uint8_t> certificateDer) const;

  // The platform's block decryption of key-exchange keys: the data are cut into blocks of the
  // modulus length, each decrypted in order; PKCS #1 v1.5 is tried first, and a block that
  // fails is tried again with OAEP (SHA-1, MGF1 with SHA-1), after which OAEP is tried first for
  // the remaining blocks. A block that fails both fails the whole. Where OpenSSL offers implicit
  // rejection for v1.5 it is switched off, so a bad padding is an error and never random bytes.
  // No whole block at all is a failure.
  // One change from that order: an OAEP block passes the v1.5 check by chance about once in 400
  // blocks (its v1.5 reading then garbage, of any length up to a filled block), while a v1.5
  // block passes the OAEP check practically never (the check holds a 160-bit hash). So a block
  // that v1.5 reads is tried with OAEP too, and a block that passes the OAEP check is read as
  // OAEP, whatever its v1.5 reading; every other block keeps the order above. The OAEP try costs
  // one more private key operation for each block read as v1.5.
  // With `readings`, a block already read with this key under a padding is not deciphered
  // again (block_readings.h).
  BlockDecryption DecryptBlocksV15ThenOaep(std::span<const std::uint8_t> data,
                                           BlockReadings* readings = nullptr) const;

  // The RSA modulus, big-endian without leading zeros; empty for a key that is not RSA.
  std::vector<std::uint8_t> Modulus() const;

  // One block of exactly the modulus length, RSAES-OAEP with SHA-256 and MGF1 with SHA-256
  // (the content-key wrap of the pad block format). Nothing when it does not decode.
  std::optional<SecureBytes> DecryptOaepSha256(std::span<const std::uint8_t> block) const;

  // For this library's own files: the underlying EVP_PKEY (owned by this object).
  void* handle() const { return key_; }
  // Takes ownership of an EVP_PKEY.
  explicit PrivateKey(void* evpPkey) : key_(evpPkey) {}

 private:
  void* key_;  // EVP_PKEY
};

}  // namespace crypto
