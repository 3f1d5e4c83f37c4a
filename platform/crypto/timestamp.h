#pragma once
// RFC 3161 time-stamp tokens: a CMS signed message whose content is a TSTInfo with the digest
// (message imprint) of the stamped data.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/crypto/certificate.h"
#include "platform/crypto/cms.h"
#include "platform/crypto/hash.h"

namespace crypto {

struct TimestampToken {
  bool signatureVerified = false;                   // the token's own signature (signer 0) holds
  CmsFailure signatureFailure = CmsFailure::kNone;  // why it does not
  ALG_ID imprintAlgorithm = 0;  // 0 when the imprint's algorithm is not one this layer hashes
  std::vector<std::uint8_t> imprint;
  std::optional<std::int64_t> genTime;  // seconds since 1970
  Der signerCertificate;
  std::vector<Der> certificates;
};

// Nothing when `token` is not a signed message carrying a TSTInfo.
std::optional<TimestampToken> ReadTimestampToken(std::span<const std::uint8_t> token);

// The signature time stamp of a CMS signature: the token in signer 0's unsigned attribute
// id-aa-timeStampToken (1.2.840.113549.1.9.16.2.14), which stamps that signer's signature
// value. `stampsSignature` says whether its message imprint is the digest of that value.
struct SignatureTimestamp {
  TimestampToken token;
  bool stampsSignature = false;
};

// Nothing when `signature` is not a signed message, or its signer 0 carries no such token that
// can be read.
std::optional<SignatureTimestamp> ReadSignatureTimestamp(std::span<const std::uint8_t> signature);

}  // namespace crypto
