#pragma once
// Colours as the 3D view passes them to OpenGL. The COLORREF itself is the platform's
// (platform/winapi/colorref.h).

#include "platform/winapi/colorref.h"

// The colour as OpenGL takes it: each byte / 255.
struct RgbF {
  float red;
  float green;
  float blue;
};

constexpr RgbF ColorRefToRgbF(COLORREF colour) {
  return {ColorRefRed(colour) / 255.0f, ColorRefGreen(colour) / 255.0f,
          ColorRefBlue(colour) / 255.0f};
}
