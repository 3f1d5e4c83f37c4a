#pragma once
// RFC 3161 time-stamp tokens: a CMS signed message whose content is a TSTInfo with the digest
// (message imprint) of the stamped data.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/crypto/certificate.h"
#include "platform/crypto/hash.h"

namespace crypto {

struct TimestampToken {
  bool signatureVerified = false;  // the token's own signature (signer 0) holds
  ALG_ID imprintAlgorithm = 0;     // 0 when the imprint's algorithm is not one this layer hashes
  std::vector<std::uint8_t> imprint;
  std::optional<std::int64_t> genTime;  // seconds since 1970
  Der signerCertificate;
  std::vector<Der> certificates;
};

// Nothing when `token` is not a signed message carrying a TSTInfo.
std::optional<TimestampToken> ReadTimestampToken(std::span<const std::uint8_t> token);

}  // namespace crypto
