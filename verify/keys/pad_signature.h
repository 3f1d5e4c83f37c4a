#pragma once
// Hash 2: the pad's digest of the biometric data, trustworthy only through the pad's RSA
// signature over the hashes. VerifyPadSignature checks that signature with the pad's signing
// certificate (or else the field's signer certificate) and records the outcome in the field
// record: hash2Status and signer.
//
// What was signed follows the record's securityMode: COMBINATION hash 2 then hash 1, HASH1
// hash 1, HASH2 hash 2. The digest algorithm follows the length of hash 1 (20 SHA-1, 32
// SHA-256, 64 SHA-512, else SHA-1). Unless the scheme is "PSS", the signature is first checked
// as PKCS #1 v1.5 with the digest's identifier over the first digest-length bytes of the signed
// data; schemes "NoOID" and "NoHashOID" then also try PKCS #1 v1.5 over all of the signed data
// as they are. "PSS" checks PSS over all of the signed data (rsa_raw_verify.h), its digest and
// salt named by hash1Algorithm (or hashAlgorithm when the mode is none of the three): SHA1 with
// a 16-byte salt, SHA512 with 64, anything else SHA256 with 32. These two checks use the
// certificate's modulus with the exponent 65537.
//
// Beside the verdict, when the record names a folder of trusted pad-maker certificates, the
// certificate that was used is checked against it (padCertificateCheck); without a folder the
// record says the pad certificate was not verified. That check never changes hash2Status.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/winapi/hresult.h"

struct PadSecurityInfo;
struct SignatureFieldInfo;

inline constexpr std::string_view kPadSignatureFunction = "_VerifyPadSignature_";

// hash2Status values besides S_OK, E_FAIL and E_INVALIDARG (no signature).
inline constexpr HRESULT kCngInvalidParameter = static_cast<HRESULT>(0xC000000Du);
inline constexpr HRESULT kCngInvalidSignature = static_cast<HRESULT>(0xC000A000u);

void VerifyPadSignature(SignatureFieldInfo& record, std::span<const std::uint8_t> rsaSignature,
                        std::span<const std::uint8_t> hash1, std::span<const std::uint8_t> hash2);

// What a valid pad signature vouches for: each hash counts only when the signature covered all
// of it. The identifier check of PKCS #1 v1.5 covers just the digest-length start of the signed
// data, so in COMBINATION mode it leaves hash 1 uncovered; PSS and the checks without identifier
// cover both hashes. Nothing is covered unless hash2Status is S_OK.
struct PadSignatureCoverage {
  bool hash1 = false;
  bool hash2 = false;
};
PadSignatureCoverage PadSignatureCovers(const PadSecurityInfo& record, std::size_t hash1Length,
                                        std::size_t hash2Length);
