#pragma once
// Pad-encrypted biometric blocks: sign data of version 11, encrypted inside the signature pad
// and decrypted through the pad library (platform/padlib) with the PKCS #12 key file and its
// password. A run fills the pad-security part of the field record (PadSecurityInfo) from the
// pad's items (time stamp, serial number, firmware, key origin, device options, two hashes) and
// hands back the decrypted sign data, the pad's RSA signature and the two pad hashes.
//
// Two entry points, one per form in which such data reach the verifier:
//  - RSADecryptSD2BlockInternal reads an SD2Block (the tagged text of a PDF signature field,
//    see sd2_block_text.h): RSASignature, RSAScheme, HashType, contentLength, padSigningCert
//    and the encrypted <biometric> data;
//  - RSADecryptSD2RawBlockInternal takes the bare encrypted bytes of a content-signing record.
//
// Status: the pad library's status or an HRESULT, negative on failure, 0 when the run
// completed. A run whose item queries failed, or whose items have a wrong length, is a failure
// too (negative), although the decrypted sign data stay in `signData`. The outputs of earlier
// runs never survive into a new one: the hash and signature outputs and the record's item
// fields are emptied when a run starts. Every run ends with KvControlExit.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/winapi/hresult.h"

struct SignatureFieldInfo;

// The function name in this file's reports.
inline constexpr std::string_view kSd2BlockFunction = "_RSADecryptSD2BlockInternal_";
inline constexpr std::string_view kSd2RawBlockFunction = "_RSADecryptSD2RawBlockInternal_";

// `keyBytes` are the PKCS #12 file as ReadPrivateKeyFile gives it; `password` may be empty.
HRESULT RSADecryptSD2BlockInternal(
    SignatureFieldInfo& record, std::span<const std::uint8_t> sd2Block,
    std::span<const std::uint8_t> keyBytes, std::u16string_view password,
    std::vector<std::uint8_t>& signData, std::vector<std::uint8_t>& rsaSignature,
    std::vector<std::uint8_t>& hash1, std::vector<std::uint8_t>& hash2);

// `signDataVersion` is the content-signing record's number (11 when it gives none). Version 10:
// the block is RSA-encrypted for the PKCS #12 key itself (RsaDecryptWithPkcs12), without the
// pad library; its result is returned as it is, and `present` is set to 0 on success. Any other
// version goes through the pad library like an SD2Block's <biometric> data; no tags are read.
HRESULT RSADecryptSD2RawBlockInternal(SignatureFieldInfo& record, int signDataVersion,
                                      std::span<const std::uint8_t> keyBytes,
                                      std::span<const std::uint8_t> rawBlock,
                                      std::u16string_view password,
                                      std::vector<std::uint8_t>& signData,
                                      std::vector<std::uint8_t>& hash1,
                                      std::vector<std::uint8_t>& hash2);

// The text of a pad time stamp (seconds since 1970, UTC) in the table's form (string 2081,
// German or English order by string 2082); string 2088 for a value outside the years 1970 to
// 3000.
std::u16string FormatPadTimestamp(std::int64_t seconds);
