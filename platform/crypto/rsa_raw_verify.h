#pragma once
// RSA signature checks with a bare public key rebuilt from a certificate's modulus and the
// exponent 65537, in the two forms the platform's CNG verification offers: PKCS #1 v1.5 over
// the data as they are (no digest identifier), and PSS over data of any length.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/crypto/hash.h"

namespace crypto {

// The platform's CNG verdicts that callers keep.
enum class CngVerifyStatus {
  kValid,
  kInvalidParameter,  // STATUS_INVALID_PARAMETER: the signature or parameters cannot fit the key
  kInvalidSignature,  // STATUS_INVALID_SIGNATURE
  kFailed,            // anything else (a key that cannot be built)
};

// The RSA modulus of a certificate's public key, big-endian without leading zero bytes; empty
// when the certificate has no RSA key or cannot be read.
std::vector<std::uint8_t> RsaModulusOfCertificate(std::span<const std::uint8_t> certificateDer);

// PKCS #1 v1.5 signature padding (00 01 FF... 00) around `data` itself, with no DigestInfo.
// The signature has the modulus' length.
CngVerifyStatus VerifyPkcs1WithoutOid(std::span<const std::uint8_t> modulus,
                                      std::span<const std::uint8_t> signature,
                                      std::span<const std::uint8_t> data);

// EMSA-PSS verification (RFC 8017, 9.1.2) in which `message` takes the place of mHash, whatever
// its length: M' = eight zero bytes || message || salt, H = Hash(M'), MGF1 with the same
// digest, a salt of exactly `saltLength` bytes. With a message of one digest's length this is
// ordinary PSS over a digest; pads that sign two hashes at once sign both this way.
CngVerifyStatus VerifyPssOverData(std::span<const std::uint8_t> modulus,
                                  std::span<const std::uint8_t> signature,
                                  std::span<const std::uint8_t> message, ALG_ID digest,
                                  std::size_t saltLength);

}  // namespace crypto
