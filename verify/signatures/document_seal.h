#pragma once
// The maker's two seals besides standard PDF signatures:
//  - the DictionarySeal in the /Contents of a signature dictionary without a standard
//    sub-filter and certificate: the SHA-1 digest of the signed byte ranges, AES-256-CTR
//    encrypted and wrapped as  1B len( 1B len(20 bytes) )  in BER;
//  - the RawFileSeal in the raw document: the marker "/ondrevikCrypt (", 32 lower-case hex
//    characters of MD5 or 128 of SHA-512 over the whole file (with the checksum replaced by a
//    placeholder of the same length while it is computed), then ")".
// The seal key, counter block and placeholders come from the deployment secrets.
//
// A seal is not a signature. Its key and placeholders travel inside every copy of the software
// that makes it, and it is open to forgery without them: the DictionarySeal uses one fixed
// counter block, so one sealed document gives the keystream that seals any other; the
// RawFileSeal is a plain MD5 or SHA-512, which anyone can extend over appended bytes. An intact
// seal shows that the file was not changed by accident, not who made it nor that nobody forged
// it. One forgery leaves a mark: a RawFileSeal extended over appended bytes carries the hash's
// own padding inside the hashed bytes, and is reported as changed after sealing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/winapi/hresult.h"

struct SignatureFieldInfo;

inline constexpr HRESULT kSealNoMarker = static_cast<HRESULT>(0x88888888u);
inline constexpr HRESULT kSealChecksumDiffers = static_cast<HRESULT>(0x88888889u);
// The checksum matches, but the hashed bytes carry the hash's own padding for the length of
// what precedes it: the seal was extended over bytes appended after sealing (length extension).
inline constexpr HRESULT kSealExtended = static_cast<HRESULT>(0x8888888Au);

enum class RawFileSealForm { kNone, kMd5, kSha512 };

struct RawFileSealCheck {
  HRESULT result = E_FAIL;  // as CheckDocumentSeal, and kSealExtended
  RawFileSealForm form = RawFileSealForm::kNone;
  // kSealExtended: where the hash's padding starts, the length of the file that was sealed.
  std::int64_t extendedAt = -1;
};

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
// kSealChecksumDiffers when the checksum differs; kSealExtended when it matches only because it
// was extended over appended bytes; E_FAIL for an empty buffer or a marker that fits neither
// form. The placeholder is written over the checksum in `document` and stays there.
HRESULT CheckDocumentSeal(std::span<std::uint8_t> document);
// The same, with the seal's form and, for kSealExtended, where the sealed file ended.
RawFileSealCheck CheckRawFileSeal(std::span<std::uint8_t> document);

// The first offset p at which `bytes` hold the padding that MD5 (`form` kMd5: 64-byte blocks,
// 0x80, zeros, the bit length 8p as 64-bit little-endian) or SHA-512 (kSha512: 128-byte blocks,
// the bit length as 128-bit big-endian) appends to a message of p bytes, ending inside `bytes`;
// -1 when there is none. Linear in the length of `bytes`, whatever they hold.
std::int64_t FindHashPadding(std::span<const std::uint8_t> bytes, RawFileSealForm form);

// Where the marker of a RawFileSeal first stands in `bytes`, or -1.
std::int64_t FindRawFileSealMarker(std::span<const std::uint8_t> bytes);
// Its length: a marker split across two pieces of a file is found by keeping this many bytes
// minus one of the previous piece.
inline constexpr std::size_t kRawFileSealMarkerSize = 16;

// SHA-512 as 128 lower-case hexadecimal characters.
std::string Sha512Hex(const std::uint8_t* bytes, std::size_t length);

// The four built-in values, rebuilt from the deployment secrets into static buffers once.
const std::uint8_t* BuildSealKey();             // 32 bytes
const std::uint8_t* BuildSealIv();              // 16 bytes
const std::uint8_t* BuildSealPlaceholder32();   // 32 bytes
const std::uint8_t* BuildSealPlaceholder128();  // 128 bytes
