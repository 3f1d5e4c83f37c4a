#pragma once
// Dialog templates give positions in dialog units of their font ("MS Sans Serif" 8: 6 x 13
// pixels per 4 x 8 units on a 96-dpi screen). The graph dialogs lay their controls out from
// those numbers at creation; resizing then works in pixels.

#include <QRect>

namespace graph {

constexpr int DialogUnitsToPixelsX(int units) {
  return (units * 6 + 2) / 4;
}
constexpr int DialogUnitsToPixelsY(int units) {
  return (units * 13 + 4) / 8;
}

inline QRect DialogUnitsRect(int x, int y, int width, int height) {
  return QRect(DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(width),
               DialogUnitsToPixelsY(height));
}

}  // namespace graph
