#include "signdata/sign_data_blob.h"

namespace {

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}

void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::optional<SignDataHeader> SignDataHeader::Read(std::span<const std::uint8_t> blob) {
  if (blob.size() < kSignDataHeaderSize) return std::nullopt;
  SignDataHeader h;
  h.version = U32(blob, 0);
  h.formatWord = U32(blob, 4);
  h.deviceType = U16(blob, 8);
  h.flags = U16(blob, 10);
  h.xResolution = U16(blob, 12);
  h.yResolution = U16(blob, 14);
  h.padWidth = U16(blob, 16);
  h.padHeight = U16(blob, 18);
  h.timeStep = U16(blob, 20);
  h.penUpCount = U16(blob, 22);
  h.penDownCount = U16(blob, 24);
  h.maxPressure = U16(blob, 26);
  return h;
}

std::array<std::uint8_t, kSignDataHeaderSize> SignDataHeader::ToBytes() const {
  std::array<std::uint8_t, kSignDataHeaderSize> b{};
  Put32(&b[0], version);
  Put32(&b[4], formatWord);
  Put16(&b[8], deviceType);
  Put16(&b[10], flags);
  Put16(&b[12], xResolution);
  Put16(&b[14], yResolution);
  Put16(&b[16], padWidth);
  Put16(&b[18], padHeight);
  Put16(&b[20], timeStep);
  Put16(&b[22], penUpCount);
  Put16(&b[24], penDownCount);
  Put16(&b[26], maxPressure);
  return b;
}
