#pragma once
// Small readers of a sign-data block as the PDF and TIFF signing components hand it out: a
// SignDataBlob whose header flag 0x0004 marks the bytes after the 28-byte header as encrypted
// (docs/folvane-pdf-format.md), or, for the TIFF component's hex-text signatures, the
// hexadecimal text of such a block. Byte arrays are owned vectors; a component's VARIANT of
// bytes arrives as one, empty when it carried no array.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "signdata/sign_data_blob.h"

namespace dokmora {

// The first 8 bytes of a block: its version and format words.
struct SignDataPrefix {
  std::uint32_t version = 0;
  std::uint32_t formatWord = 0;
};

// The 22 bytes from offset 8: the header's words after the prefix and the payload's first
// 16-bit word.
struct SignDataHeaderWords {
  std::uint16_t deviceType = 0;
  std::uint16_t flags = 0;
  std::uint16_t xResolution = 0;
  std::uint16_t yResolution = 0;
  std::uint16_t padWidth = 0;
  std::uint16_t padHeight = 0;
  std::uint16_t timeStep = 0;
  std::uint16_t penUpCount = 0;
  std::uint16_t penDownCount = 0;
  std::uint16_t maxPressure = 0;
  std::uint16_t firstPayloadWord = 0;

  bool encrypted() const { return (flags & kSignDataFlagHeaderBlock) != 0; }
};

// A component's sign data as bytes: 1 with the bytes, 0 (and `out` empty) when it carried none.
int VariantToByteArray(std::span<const std::uint8_t> variant, std::vector<std::uint8_t>& out);

// 1, or -2 empty block, -3 a block of 8 bytes or fewer, -4 no output.
int ReadSignDataPrefix(std::span<const std::uint8_t> block, SignDataPrefix* out);
// 1, or -2 empty block, -3 a block of 30 bytes or fewer, -4 no output.
int ReadSignDataHeader(std::span<const std::uint8_t> block, SignDataHeaderWords* out);

// The bytes after the 28-byte header: 1, or -61 no block, -62 empty block, -63 a block of 31
// bytes or fewer, -64 no output. On failure the output is emptied.
int StripSignDataHeader(const std::vector<std::uint8_t>* block, std::vector<std::uint8_t>* out);

// The block read as 8-bit text up to its first zero byte and decoded as hexadecimal text
// (HexTextToBytes): 1; -64 no output or no text (the block starts with a zero byte), -61 no
// block, -62 empty block, -63 a block of 31 bytes or fewer, -65 text that decodes to nothing.
// On failure the output is emptied.
int HexSignDataToBytes(const std::vector<std::uint8_t>* block, std::vector<std::uint8_t>* out);

// A copy of the bytes for a sign-data VARIANT; nothing when there are none.
std::optional<std::vector<std::uint8_t>> ByteArrayToSafeArray(std::span<const std::uint8_t> bytes);

}  // namespace dokmora
