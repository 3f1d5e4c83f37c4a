#pragma once
// The byte form of one captured signature (`SignDataBlob`, also the content of a .sdb file):
// a 28-byte little-endian header followed by the payload, which may be Blowfish-enciphered
// (flag 0x0008) and/or a zlib stream (flag 0x0200). Decoded, the payload holds A + B point
// records of the header's version and then A pen-up entries (A = penUpCount, B = penDownCount).
// docs/sign-data-format.md describes the layout in full.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One signature's blob, byte for byte as stored.
using SignDataBlob = std::vector<std::uint8_t>;

inline constexpr std::size_t kSignDataHeaderSize = 28;

// Header flag bits; all other bits are ignored.
inline constexpr std::uint16_t kSignDataFlagHeaderBlock = 0x0004;  // verifier: block after a header
inline constexpr std::uint16_t kSignDataFlagEnciphered = 0x0008;   // Blowfish, built-in key
inline constexpr std::uint16_t kSignDataFlagCompressed = 0x0200;   // zlib stream

// Byte offset of `maxPressure` in the header (the analyser's parse clears it for version 8).
inline constexpr std::size_t kSignDataMaxPressureOffset = 26;

struct SignDataHeader {
  std::uint32_t version = 0;     // 8, 9 or 10 (11: pad-encrypted, refused by the analyser)
  std::uint32_t formatWord = 1;  // written as 1, never read
  std::uint16_t deviceType = 0;
  std::uint16_t flags = 0;
  std::uint16_t xResolution = 0;
  std::uint16_t yResolution = 0;
  std::uint16_t padWidth = 0;
  std::uint16_t padHeight = 0;
  std::uint16_t timeStep = 0;  // ms between samples; versions 8 and 9 derive times from it
  std::uint16_t penUpCount = 0;
  std::uint16_t penDownCount = 0;
  std::uint16_t maxPressure = 0;

  // The header at the start of `blob`, or nothing when the blob is shorter than 28 bytes.
  static std::optional<SignDataHeader> Read(std::span<const std::uint8_t> blob);
  std::array<std::uint8_t, kSignDataHeaderSize> ToBytes() const;

  friend bool operator==(const SignDataHeader&, const SignDataHeader&) = default;
};

// Follows the point records in a decoded payload: point `index` is a pen-up point.
struct PenUpEntry {
  std::uint32_t index = 0;
  std::uint32_t unused = 0;  // written as 0
};
inline constexpr std::size_t kPenUpEntrySize = 8;

// One sample, the in-memory point of the whole system. Pressure 0 means pen up.
struct _tagSIGPOINTDATA {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t pressure = 0;
  std::uint32_t time = 0;  // milliseconds

  friend bool operator==(const _tagSIGPOINTDATA&, const _tagSIGPOINTDATA&) = default;
};
static_assert(sizeof(_tagSIGPOINTDATA) == 16);

// Bytes of one point record in a decoded payload of `version`: 8, 12 or 16; 0 for others.
constexpr std::size_t PointRecordSize(std::uint32_t version) {
  switch (version) {
    case 8:
      return 8;
    case 9:
      return 12;
    case 10:
      return 16;
    default:
      return 0;
  }
}
