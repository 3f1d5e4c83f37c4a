#pragma once
// A COLORREF (platform/winapi/colorref.h) where Qt draws or chooses colours. Header only, so
// every Qt layer (charts, 3D view, dialogs) can use it without linking the controls.

#include <QColor>

#include "platform/winapi/colorref.h"

inline QColor ColorRefToQColor(COLORREF colour) {
  return QColor(ColorRefRed(colour), ColorRefGreen(colour), ColorRefBlue(colour));
}

// The colour's red, green and blue; its alpha is dropped.
inline COLORREF QColorToColorRef(const QColor& colour) {
  return MakeColorRef(static_cast<std::uint8_t>(colour.red()),
                      static_cast<std::uint8_t>(colour.green()),
                      static_cast<std::uint8_t>(colour.blue()));
}
