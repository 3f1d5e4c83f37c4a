// The pixel-format table, the palette of an 8-bit format, the acceleration classes, COLORREF
// conversion, the font list search and glyph packing.

#include "glview/core/pixel_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "glview/core/colorref.h"
#include "glview/core/font_range.h"
#include "glview/core/glyph_bits.h"

namespace {

// Checks the core helpers with plain values, so no window or GL context is needed. A FormatCase
// pairs options with the flags and bit counts they must give, and the parameterised test runs once
// per case. The palette tests chain the helpers: options become a requested format, that becomes a
// granted one, and its channel widths and shifts decide the palette entries. The later tests feed
// in renderer names, version numbers, colours and small predicates that stand for taken list ids
// or inked pixels.
struct FormatCase {
  PixelFormatOptions options;
  std::uint32_t flags;
  int colour_bits;
  int depth_bits;
};

class PixelFormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PixelFormatTable, OptionsGiveFlagsAndBitCounts) {
  const FormatCase& c = GetParam();
  const PixelFormatDescriptor f = RequestedPixelFormat(c.options);
  EXPECT_EQ(f.flags, c.flags);
  EXPECT_EQ(f.colour_bits, c.colour_bits);
  EXPECT_EQ(f.depth_bits, c.depth_bits);
  // From here on the expected values are the same for all cases: the options change only the flags
  // and the two bit counts.
  EXPECT_EQ(f.size, 40);
  EXPECT_EQ(f.version, 1);
  EXPECT_EQ(f.pixel_type, PFD_TYPE_RGBA);
  EXPECT_EQ(f.layer_type, PFD_MAIN_PLANE);
}

constexpr std::uint32_t kWindowGL = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;

// The three options are colour mode, depth mode and double buffering. {3, 1, 0} asks for 32 colour
// bits, 32 depth bits and a single buffer, while the 2 in the last case shows that double
// buffering is not tied to the value 1.
INSTANTIATE_TEST_SUITE_P(
    Options, PixelFormatTable,
    ::testing::Values(FormatCase{{2, 0, 1}, kWindowGL | PFD_DOUBLEBUFFER, 24, 16},
                      FormatCase{{3, 1, 0}, kWindowGL, 32, 32},
                      FormatCase{{0, 0, 1}, kWindowGL | PFD_DOUBLEBUFFER, 8, 16},
                      FormatCase{{1, 1, 1}, kWindowGL | PFD_DOUBLEBUFFER, 16, 32},
                      // Unknown modes keep the template's 24 colour and 16 depth bits.
                      FormatCase{{7, 5, 0}, kWindowGL, 24, 16},
                      FormatCase{{-1, -1, 2}, kWindowGL | PFD_DOUBLEBUFFER, 24, 16}));

TEST(PixelFormat, OnlyTheEightBitFormatNeedsAPalette) {
  for (int mode : {1, 2, 3}) {
    const PixelFormatDescriptor f = GrantedPixelFormat(RequestedPixelFormat({mode, 0, 1}));
    EXPECT_FALSE(f.flags & PFD_NEED_PALETTE) << mode;
    EXPECT_TRUE(BuildLogicalPalette(f).empty()) << mode;
  }
  // Colour mode 0 packs a pixel into one byte: red in bits 0 to 2, green in bits 3 to 5, blue in
  // bits 6 and 7. The palette indices in the next test rely on this layout.
  const PixelFormatDescriptor f = GrantedPixelFormat(RequestedPixelFormat({0, 0, 1}));
  EXPECT_TRUE(f.flags & PFD_NEED_PALETTE);
  EXPECT_EQ(f.red_bits, 3);
  EXPECT_EQ(f.red_shift, 0);
  EXPECT_EQ(f.green_bits, 3);
  EXPECT_EQ(f.green_shift, 3);
  EXPECT_EQ(f.blue_bits, 2);
  EXPECT_EQ(f.blue_shift, 6);
}

// A channel value is stretched to 0 to 255 and rounded: red 2 of 7 gives 2 * 255 / 7 = 72.9, so
// 73. Index 0x5A is 01 011 010 in binary, which reads as blue 1, green 3, red 2.
TEST(Palette, ThreeThreeTwoSpreadsChannelsAndKeepsTheSystemColours) {
  const auto palette = BuildLogicalPalette(GrantedPixelFormat(RequestedPixelFormat({0, 0, 1})));
  ASSERT_EQ(palette.size(), 256u);
  EXPECT_EQ(palette[0], (PaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(palette[255], (PaletteEntry{255, 255, 255, 0}));
  EXPECT_EQ(palette[7], (PaletteEntry{255, 0, 0, 0}));       // red 7
  EXPECT_EQ(palette[2], (PaletteEntry{73, 0, 0, 0}));        // red 2
  EXPECT_EQ(palette[56], (PaletteEntry{0, 255, 0, 0}));      // green 7
  EXPECT_EQ(palette[192], (PaletteEntry{0, 0, 255, 0}));     // blue 3
  EXPECT_EQ(palette[128], (PaletteEntry{0, 0, 170, 0}));     // blue 2
  EXPECT_EQ(palette[0x5A], (PaletteEntry{73, 109, 85, 0}));  // 2, 3, 1

  // These twelve indices hold fixed colours instead of the stretched ones. Index 3 is red 3, which
  // would stretch to 109, but the entry must be 128.
  const struct {
    int index;
    PaletteEntry entry;
  } system[] = {{3, {128, 0, 0, 0}},       {24, {0, 128, 0, 0}},      {27, {128, 128, 0, 0}},
                {64, {0, 0, 128, 0}},      {67, {128, 0, 128, 0}},    {88, {0, 128, 128, 0}},
                {173, {192, 192, 192, 0}}, {181, {192, 220, 192, 0}}, {236, {166, 202, 240, 0}},
                {247, {255, 251, 240, 0}}, {164, {160, 160, 164, 0}}, {91, {128, 128, 128, 0}}};
  for (const auto& s : system) EXPECT_EQ(palette[s.index], s.entry) << s.index;
}

TEST(Palette, OneAndTwoBitChannelsAndOtherWidths) {
  PixelFormatDescriptor f;
  f.flags = PFD_NEED_PALETTE;
  f.colour_bits = 4;
  f.red_bits = 1;
  f.red_shift = 0;
  f.green_bits = 2;
  f.green_shift = 1;
  f.blue_bits = 1;
  f.blue_shift = 3;
  auto palette = BuildLogicalPalette(f);
  // The palette has one entry per pixel value, so 4 colour bits give 16. Green lies in bits 1 and
  // 2: index 2 is green 1 of 3, or 85, and index 4 is green 2, or 170.
  ASSERT_EQ(palette.size(), 16u);
  EXPECT_EQ(palette[1], (PaletteEntry{255, 0, 0, 0}));
  EXPECT_EQ(palette[2], (PaletteEntry{0, 85, 0, 0}));
  EXPECT_EQ(palette[4], (PaletteEntry{0, 170, 0, 0}));
  EXPECT_EQ(palette[15], (PaletteEntry{255, 255, 255, 0}));
  // A 4-bit channel has no spread table: it stays 0. The system colours belong to 3-3-2 only.
  f.red_bits = 4;
  f.green_bits = 0;
  f.blue_bits = 0;
  palette = BuildLogicalPalette(f);
  for (const auto& e : palette) EXPECT_EQ(e, (PaletteEntry{0, 0, 0, 0}));
}

TEST(Acceleration, ClassesByGenericFlags) {
  EXPECT_EQ(AccelerationClass(0), "Fully Accelerated (ICD)");
  EXPECT_EQ(AccelerationClass(PFD_GENERIC_FORMAT | PFD_GENERIC_ACCELERATED),
            "Partially Accelerated (MCD)");
  EXPECT_EQ(AccelerationClass(PFD_GENERIC_FORMAT), "Not Accelerated (Software)");
  // The accelerated flag counts only together with the generic one; alone it falls into the
  // software class.
  EXPECT_EQ(AccelerationClass(PFD_GENERIC_ACCELERATED), "Not Accelerated (Software)");

  // The renderer name is first turned into generic flags, so these checks cover both steps
  // together.
  EXPECT_EQ(AccelerationClass(GenericFlagsForRenderer("llvmpipe (LLVM 15.0.6, 256 bits)")),
            "Not Accelerated (Software)");
  EXPECT_EQ(AccelerationClass(GenericFlagsForRenderer("softpipe")), "Not Accelerated (Software)");
  EXPECT_EQ(AccelerationClass(GenericFlagsForRenderer("Mesa Intel(R) UHD Graphics 620")),
            "Fully Accelerated (ICD)");
}

TEST(Acceleration, LegacyContexts) {
  EXPECT_TRUE(IsLegacyCapable(1, 1, false));
  EXPECT_TRUE(IsLegacyCapable(2, 1, false));
  EXPECT_TRUE(IsLegacyCapable(3, 1, true));  // profiles start at 3.2
  EXPECT_TRUE(IsLegacyCapable(4, 5, false));
  // The core profile flag starts to matter at 3.2; the same flag with 3.1 is accepted above.
  EXPECT_FALSE(IsLegacyCapable(3, 2, true));
  EXPECT_FALSE(IsLegacyCapable(4, 5, true));
}

TEST(ColorRef, LowByteIsRed) {
  constexpr COLORREF kTrace = 0x00FFFF;
  EXPECT_EQ(ColorRefRed(kTrace), 255);
  EXPECT_EQ(ColorRefGreen(kTrace), 255);
  EXPECT_EQ(ColorRefBlue(kTrace), 0);  // yellow
  // Red goes in the low byte, green in the next and blue in the third: 0, 0x80 and 0xFF make
  // 0xFF8000.
  EXPECT_EQ(MakeColorRef(0, 128, 255), 0xFF8000u);
  const RgbF c = ColorRefToRgbF(MakeColorRef(0, 128, 255));
  EXPECT_FLOAT_EQ(c.red, 0.0f);
  EXPECT_FLOAT_EQ(c.green, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.blue, 1.0f);
}

TEST(FontListBase, SkipsRangesWithATakenId) {
  // The inner lambda copies the set, because the parameter is gone by the time the search calls
  // the predicate.
  auto taken_set = [](std::set<std::uint32_t> ids) {
    return [ids](std::uint32_t id) { return ids.count(id) != 0; };
  };
  EXPECT_EQ(FindFreeListBase(1000, taken_set({})), 1000u);
  EXPECT_EQ(FindFreeListBase(1000, taken_set({1000})), 1256u);
  // A range covers 255 ids, so base 1000 uses 1000 to 1254 and its last id is enough to block it.
  // The next base is 256 higher.
  EXPECT_EQ(FindFreeListBase(1000, taken_set({1254})), 1256u);
  EXPECT_EQ(FindFreeListBase(1000, taken_set({1255, 999})), 1000u);  // outside the 255 ids
  // Id 1100 blocks the range at 1000 and id 1300 the one at 1256, so the search lands on 1512.
  EXPECT_EQ(FindFreeListBase(1000, taken_set({1100, 1300})), 1512u);
  // Every id taken: no range, and the search ends.
  EXPECT_FALSE(FindFreeListBase(1000, [](std::uint32_t) { return true; }).has_value());
}

TEST(GlyphBits, BottomRowFirstMostSignificantBitLeft) {
  // A 10 x 3 glyph with ink at the top-left corner and at the bottom-right one.
  const auto bits =
      PackGlyphBits(10, 3, [](int x, int y) { return (x == 0 && y == 0) || (x == 9 && y == 2); });
  // Each row is padded to whole bytes: 10 pixels take 2 bytes, and 3 rows make 6.
  ASSERT_EQ(bits.size(), 6u);
  EXPECT_EQ(bits[0], 0x00);  // bottom row: x = 9 is bit 6 of the second byte
  EXPECT_EQ(bits[1], 0x40);
  EXPECT_EQ(bits[2], 0x00);
  EXPECT_EQ(bits[3], 0x00);
  EXPECT_EQ(bits[4], 0x80);  // top row: x = 0
  EXPECT_EQ(bits[5], 0x00);
  // With zero width there is nothing to pack, even though the predicate inks every pixel.
  EXPECT_TRUE(PackGlyphBits(0, 5, [](int, int) { return true; }).empty());
}

}  // namespace
