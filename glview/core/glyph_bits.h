#pragma once
// Packs a rendered glyph into the bitmap layout glBitmap reads: one bit per pixel, most
// significant bit first, rows padded to whole bytes, bottom row first.

#include <cstdint>
#include <functional>
#include <vector>

// is_ink(x, y) tells whether the pixel at column x, row y (row 0 at the top) is set.
std::vector<std::uint8_t> PackGlyphBits(int width, int height,
                                        const std::function<bool(int, int)>& is_ink);

// Bytes per packed row.
inline int GlyphRowBytes(int width) {
  return (width + 7) / 8;
}
