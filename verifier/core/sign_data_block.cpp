#include "verifier/core/sign_data_block.h"

#include <algorithm>
#include <string>

#include "verify/hex_text.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::size_t kPrefixSize = 8;
constexpr std::size_t kHeaderWordsEnd = 30;  // the prefix and the 22 bytes of header words

std::uint16_t Word(std::span<const std::uint8_t> block, std::size_t at) {
  return static_cast<std::uint16_t>(block[at] | block[at + 1] << 8);
}

std::uint32_t DoubleWord(std::span<const std::uint8_t> block, std::size_t at) {
  return static_cast<std::uint32_t>(Word(block, at)) |
         static_cast<std::uint32_t>(Word(block, at + 2)) << 16;
}

}  // namespace

int VariantToByteArray(std::span<const std::uint8_t> variant, std::vector<std::uint8_t>& out) {
  out.assign(variant.begin(), variant.end());
  return out.empty() ? 0 : 1;
}

int ReadSignDataPrefix(std::span<const std::uint8_t> block, SignDataPrefix* out) {
  if (block.empty()) return -2;
  if (block.size() <= kPrefixSize) return -3;
  if (!out) return -4;
  out->version = DoubleWord(block, 0);
  out->formatWord = DoubleWord(block, 4);
  return 1;
}

int ReadSignDataHeader(std::span<const std::uint8_t> block, SignDataHeaderWords* out) {
  if (block.empty()) return -2;
  if (block.size() <= kHeaderWordsEnd) return -3;
  if (!out) return -4;
  std::uint16_t* const words[] = {&out->deviceType,  &out->flags,           &out->xResolution,
                                  &out->yResolution, &out->padWidth,        &out->padHeight,
                                  &out->timeStep,    &out->penUpCount,      &out->penDownCount,
                                  &out->maxPressure, &out->firstPayloadWord};
  std::size_t at = kPrefixSize;
  for (std::uint16_t* word : words) {
    *word = Word(block, at);
    at += 2;
  }
  return 1;
}

int StripSignDataHeader(const std::vector<std::uint8_t>* block, std::vector<std::uint8_t>* out) {
  int result = 1;
  if (!block) {
    result = -61;
  } else if (block->empty()) {
    result = -62;
  } else if (block->size() <= kSignDataHeaderSize + 3) {
    result = -63;
  } else if (!out) {
    return -64;
  }
  if (result != 1) {
    if (out) out->clear();
    return result;
  }
  out->assign(block->begin() + kSignDataHeaderSize, block->end());
  return 1;
}

int HexSignDataToBytes(const std::vector<std::uint8_t>* block, std::vector<std::uint8_t>* out) {
  if (!out) return -64;
  out->clear();
  if (!block) return -61;
  if (block->empty()) return -62;
  if (block->size() <= kSignDataHeaderSize + 3) return -63;
  const auto end = std::find(block->begin(), block->end(), std::uint8_t{0});
  // A block that starts with its terminating zero holds no text: no data, not a text that
  // fails to decode.
  if (end == block->begin()) return -64;
  const std::string text(block->begin(), end);
  *out = HexTextToBytes(BytesToChars(text));
  return out->empty() ? -65 : 1;
}

std::optional<std::vector<std::uint8_t>> ByteArrayToSafeArray(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace dokmora
