#include "glview/core/pixel_format.h"

#include <array>

PixelFormatDescriptor RequestedPixelFormat(const PixelFormatOptions& options) {
  PixelFormatDescriptor format;
  format.flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if (options.double_buffer) format.flags |= PFD_DOUBLEBUFFER;
  switch (options.colour_mode) {
    case 0:
      format.colour_bits = 8;
      break;
    case 1:
      format.colour_bits = 16;
      break;
    case 2:
      format.colour_bits = 24;
      break;
    case 3:
      format.colour_bits = 32;
      break;
    default:
      break;
  }
  switch (options.depth_mode) {
    case 0:
      format.depth_bits = 16;
      break;
    case 1:
      format.depth_bits = 32;
      break;
    default:
      break;
  }
  return format;
}

PixelFormatDescriptor GrantedPixelFormat(const PixelFormatDescriptor& requested) {
  PixelFormatDescriptor format = requested;
  auto channels = [&format](int r, int rs, int g, int gs, int b, int bs, int a, int as) {
    format.red_bits = static_cast<std::uint8_t>(r);
    format.red_shift = static_cast<std::uint8_t>(rs);
    format.green_bits = static_cast<std::uint8_t>(g);
    format.green_shift = static_cast<std::uint8_t>(gs);
    format.blue_bits = static_cast<std::uint8_t>(b);
    format.blue_shift = static_cast<std::uint8_t>(bs);
    format.alpha_bits = static_cast<std::uint8_t>(a);
    format.alpha_shift = static_cast<std::uint8_t>(as);
  };
  switch (format.colour_bits) {
    case 8:
      channels(3, 0, 3, 3, 2, 6, 0, 0);
      format.flags |= PFD_NEED_PALETTE;
      break;
    case 16:
      channels(5, 11, 6, 5, 5, 0, 0, 0);
      break;
    case 32:
      channels(8, 16, 8, 8, 8, 0, 8, 24);
      break;
    default:
      channels(8, 16, 8, 8, 8, 0, 0, 0);
      break;
  }
  return format;
}

namespace {

std::uint8_t SpreadComponent(unsigned value, unsigned bits) {
  static constexpr std::array<std::uint8_t, 2> kOneBit = {0, 255};
  static constexpr std::array<std::uint8_t, 4> kTwoBits = {0, 85, 170, 255};
  static constexpr std::array<std::uint8_t, 8> kThreeBits = {0, 36, 73, 109, 146, 182, 219, 255};
  switch (bits) {
    case 1:
      return kOneBit[value & 1];
    case 2:
      return kTwoBits[value & 3];
    case 3:
      return kThreeBits[value & 7];
    default:
      return 0;
  }
}

unsigned ChannelValue(unsigned index, unsigned shift, unsigned bits) {
  if (bits == 0 || bits >= 32 || shift >= 32) return 0;
  return (index >> shift) & ((1u << bits) - 1u);
}

struct SystemColour {
  unsigned index;
  PaletteEntry entry;
};

// The colours the system keeps in an 8-bit palette, at the indices whose 3-3-2 colour is
// closest, so other windows keep their look while a view owns the palette.
constexpr std::array<SystemColour, 12> kSystemColours = {{
    {3, {128, 0, 0, 0}},
    {24, {0, 128, 0, 0}},
    {27, {128, 128, 0, 0}},
    {64, {0, 0, 128, 0}},
    {67, {128, 0, 128, 0}},
    {88, {0, 128, 128, 0}},
    {173, {192, 192, 192, 0}},
    {181, {192, 220, 192, 0}},
    {236, {166, 202, 240, 0}},
    {247, {255, 251, 240, 0}},
    {164, {160, 160, 164, 0}},
    {91, {128, 128, 128, 0}},
}};

}  // namespace

std::vector<PaletteEntry> BuildLogicalPalette(const PixelFormatDescriptor& format) {
  std::vector<PaletteEntry> palette;
  // A palette is only meaningful for indexed colour; deeper formats never ask for one, and
  // 2^bits entries for them would be absurdly large.
  if (!(format.flags & PFD_NEED_PALETTE) || format.colour_bits == 0 || format.colour_bits > 8) {
    return palette;
  }
  const unsigned count = 1u << format.colour_bits;
  palette.resize(count);
  for (unsigned i = 0; i < count; ++i) {
    PaletteEntry& e = palette[i];
    e.red = SpreadComponent(ChannelValue(i, format.red_shift, format.red_bits), format.red_bits);
    e.green =
        SpreadComponent(ChannelValue(i, format.green_shift, format.green_bits), format.green_bits);
    e.blue =
        SpreadComponent(ChannelValue(i, format.blue_shift, format.blue_bits), format.blue_bits);
    e.flags = 0;
  }
  const bool three_three_two = format.colour_bits == 8 && format.red_bits == 3 &&
                               format.red_shift == 0 && format.green_bits == 3 &&
                               format.green_shift == 3 && format.blue_bits == 2 &&
                               format.blue_shift == 6;
  if (three_three_two) {
    for (const SystemColour& c : kSystemColours) palette[c.index] = c.entry;
  }
  return palette;
}

std::uint32_t GenericFlagsForRenderer(std::string_view renderer) {
  static constexpr std::array<std::string_view, 5> kSoftware = {
      "llvmpipe", "softpipe", "swrast", "Software Rasterizer", "GDI Generic"};
  for (std::string_view name : kSoftware) {
    if (renderer.find(name) != std::string_view::npos) return PFD_GENERIC_FORMAT;
  }
  return 0;
}

std::string AccelerationClass(std::uint32_t format_flags) {
  const bool generic = format_flags & PFD_GENERIC_FORMAT;
  const bool accelerated = format_flags & PFD_GENERIC_ACCELERATED;
  if (!generic && !accelerated) return "Fully Accelerated (ICD)";
  if (generic && accelerated) return "Partially Accelerated (MCD)";
  return "Not Accelerated (Software)";
}

bool IsLegacyCapable(int major, int minor, bool core_profile) {
  if (major < 3 || (major == 3 && minor < 2)) return true;
  return !core_profile;
}
