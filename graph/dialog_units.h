#pragma once
// Dialog templates give positions and sizes in dialog units: a horizontal unit is a quarter of
// the dialog font's average character width, a vertical unit an eighth of its height. The units
// are measured on the font the dialog actually draws with, as the original platform measures
// its dialog font, so every control keeps the room its designer gave its text whatever font
// this machine supplies. The dialogs place their controls from those numbers at creation;
// resizing then works in pixels.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace graph {

// Pixels per 4 horizontal and per 8 vertical dialog units.
struct DialogBaseUnits {
  int x = 0;  // the average character width
  int y = 0;  // the character height
};

// The base units of `font` on the screen: the average advance of "A".."Z" and "a".."z",
// rounded to whole pixels, and the font's height.
DialogBaseUnits DialogBaseUnitsOf(const QFont& font);

// `units` dialog units in pixels for the given base (rounded to the nearest pixel).
constexpr int DialogUnitsToPixels(int units, int base, int perBase) {
  const long long scaled = static_cast<long long>(units) * base;
  return static_cast<int>(scaled >= 0 ? (scaled + perBase / 2) / perBase
                                      : -((-scaled + perBase / 2) / perBase));
}

// Dialog units of `dialog` (measured on its font) in pixels.
int DialogUnitsToPixelsX(const QWidget* dialog, int units);
int DialogUnitsToPixelsY(const QWidget* dialog, int units);

// A template rectangle in pixels: each edge is mapped on its own, so controls that touch in the
// template touch on the screen.
QRect DialogUnitsRect(const DialogBaseUnits& base, int x, int y, int width, int height);
QRect DialogUnitsRect(const QWidget* dialog, int x, int y, int width, int height);

// The base units of the original's dialog font ("MS Sans Serif" 8 on a 96-dpi screen), for
// which the layouts that work in pixels chose their distances.
inline constexpr DialogBaseUnits kDesignBaseUnits{6, 13};

// Pixels chosen for the original's dialog font, scaled to `dialog`'s: a distance, a size, and a
// rectangle (each edge on its own, as for template rectangles).
QPoint DesignPixelsToPixels(const QWidget* dialog, QPoint pixels);
QSize DesignPixelsToPixels(const QWidget* dialog, QSize pixels);
QRect DesignPixelsToPixels(const QWidget* dialog, const QRect& pixels);

}  // namespace graph
