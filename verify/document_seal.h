#pragma once
// The maker's two seals besides standard PDF signatures:
//  - the DictionarySeal in the /Contents of a signature dictionary without a standard
//    sub-filter and certificate: the SHA-1 digest of the signed byte ranges, AES-256-CTR
//    encrypted and wrapped as  1B len( 1B len(20 bytes) )  in BER;
//  - the RawFileSeal in the raw document: the marker "/ondrevikCrypt (", 32 lower-case hex
//    characters of MD5 or 128 of SHA-512 over the whole file (with the checksum replaced by a
//    placeholder of the same length while it is computed), then ")".
// The seal key, counter block and placeholders come from the deployment secrets.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/winapi/hresult.h"

struct SignatureFieldInfo;

inline constexpr HRESULT kSealNoMarker = static_cast<HRESULT>(0x88888888u);
inline constexpr HRESULT kSealChecksumDiffers = static_cast<HRESULT>(0x88888889u);

// S_OK with valid true when the DictionarySeal in `contents` decrypts to `documentHash`
// (compared in upper case; the record's `documentHash` is upper-cased). Else E_FAIL, valid false.
HRESULT VerifySeal(SignatureFieldInfo& record, bool& valid);

// The value bytes of the seal's BER structure: copies at most 20 of them into `out` and returns
// the value's length, or -1 for any format error (decoder exceptions are logged).
int DecodeSealContents(const std::uint8_t* bytes, std::size_t length, std::uint8_t out[20]);

// AES-256-CTR with the seal key and counter block over 20 bytes. When the cipher library
// throws, `out` stays zero.
void DecryptSealValue(const std::uint8_t in[20], std::uint8_t out[20]);

// 0 when the RawFileSeal in `document` holds; kSealNoMarker without a marker;
// kSealChecksumDiffers when the checksum differs; E_FAIL for an empty buffer or a marker that
// fits neither form. The placeholder is written over the checksum in `document` and stays there.
HRESULT CheckDocumentSeal(std::span<std::uint8_t> document);

// SHA-512 as 128 lower-case hexadecimal characters.
std::string Sha512Hex(const std::uint8_t* bytes, std::size_t length);

// The four built-in values, rebuilt from the deployment secrets into static buffers once.
const std::uint8_t* BuildSealKey();             // 32 bytes
const std::uint8_t* BuildSealIv();              // 16 bytes
const std::uint8_t* BuildSealPlaceholder32();   // 32 bytes
const std::uint8_t* BuildSealPlaceholder128();  // 128 bytes
