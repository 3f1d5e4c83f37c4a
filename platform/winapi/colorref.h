#pragma once
// Colours as the Windows platform passes them around: a COLORREF is 0x00BBGGRR, red in the
// lowest byte. Plain numbers, so colour schemes and settings are compared and tested without a
// drawing library.

#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF MakeColorRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
         (static_cast<COLORREF>(blue) << 16);
}

constexpr std::uint8_t ColorRefRed(COLORREF colour) {
  return colour & 0xFF;
}
constexpr std::uint8_t ColorRefGreen(COLORREF colour) {
  return (colour >> 8) & 0xFF;
}
constexpr std::uint8_t ColorRefBlue(COLORREF colour) {
  return (colour >> 16) & 0xFF;
}
