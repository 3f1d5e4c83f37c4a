#pragma once
// Colours as the charts' colour schemes define them: a COLORREF, 0x00BBGGRR. Kept as plain
// numbers in the chart model so the schemes are compared and tested without Qt; converted to a
// QColor only where a painter needs one.

#include <QColor>
#include <cstdint>

namespace graph {

using COLORREF = std::uint32_t;

constexpr COLORREF Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return COLORREF{red} | (COLORREF{green} << 8) | (COLORREF{blue} << 16);
}
constexpr int RedOf(COLORREF color) {
  return static_cast<int>(color & 0xFF);
}
constexpr int GreenOf(COLORREF color) {
  return static_cast<int>((color >> 8) & 0xFF);
}
constexpr int BlueOf(COLORREF color) {
  return static_cast<int>((color >> 16) & 0xFF);
}

inline QColor ToQColor(COLORREF color) {
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

}  // namespace graph
