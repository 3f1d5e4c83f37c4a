#include "glview/core/glyph_bits.h"

std::vector<std::uint8_t> PackGlyphBits(int width, int height,
                                        const std::function<bool(int, int)>& is_ink) {
  if (width <= 0 || height <= 0) return {};
  const int row_bytes = GlyphRowBytes(width);
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(row_bytes) * height, 0);
  for (int row = 0; row < height; ++row) {
    // glBitmap's first row is the bottom one.
    const int source_y = height - 1 - row;
    std::uint8_t* out = bits.data() + static_cast<std::size_t>(row) * row_bytes;
    for (int x = 0; x < width; ++x) {
      if (is_ink(x, source_y)) out[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
  }
  return bits;
}
