#pragma once
// Colours as the charts' colour schemes define them: a COLORREF, 0x00BBGGRR
// (platform/winapi/colorref.h). Kept as plain numbers in the chart model so the schemes are
// compared and tested without Qt; converted to a QColor only where a painter needs one.

#include "platform/controls/qt_colorref.h"
#include "platform/winapi/colorref.h"

namespace graph {

using ::COLORREF;

// The short name the colour scheme tables are written with.
constexpr COLORREF Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return MakeColorRef(red, green, blue);
}

}  // namespace graph
