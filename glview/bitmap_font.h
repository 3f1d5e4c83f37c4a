#pragma once
// Bitmap-font display lists: one glBitmap list per character code, made from glyphs that Qt
// renders in the system font. Needs the target context to be current.

#include <cstdint>

// Compiles lists base … base + count - 1 for the character codes 0 … count - 1 (Windows-1252,
// as the programs' 8-bit texts are). Each list draws its glyph at the raster position, with
// the baseline there, and moves the raster position on by the glyph's advance.
bool BuildBitmapFontLists(std::uint32_t base, std::uint32_t count);

// The glyph Qt renders for an 8-bit character code.
char16_t CharacterForCode(std::uint8_t code);
