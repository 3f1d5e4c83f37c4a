#pragma once
// Error codes that the cryptography stand-in leaves in the thread's error code where the
// original platform's calls would leave theirs, so that reports name the same kind of failure.

#include <cstdint>

namespace crypto {

inline constexpr std::uint32_t kNteBadKey = 0x80090003u;         // NTE_BAD_KEY
inline constexpr std::uint32_t kNteBadData = 0x80090005u;        // NTE_BAD_DATA
inline constexpr std::uint32_t kNteBadSignature = 0x80090006u;   // NTE_BAD_SIGNATURE
inline constexpr std::uint32_t kNteBadAlgId = 0x80090008u;       // NTE_BAD_ALGID
inline constexpr std::uint32_t kCryptENotFound = 0x80092004u;    // CRYPT_E_NOT_FOUND
inline constexpr std::uint32_t kCryptEAsn1BadTag = 0x8009310Bu;  // CRYPT_E_ASN1_BADTAG
inline constexpr std::uint32_t kCryptEAsn1Eod = 0x80093102u;     // CRYPT_E_ASN1_EOD

}  // namespace crypto
