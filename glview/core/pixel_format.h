#pragma once
// The pixel format a view asks for, kept as plain data so the choice can be tested without a
// display. The descriptor keeps the platform's layout and flag values; the Qt window turns it
// into a QSurfaceFormat.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t PFD_DOUBLEBUFFER = 0x00000001;
inline constexpr std::uint32_t PFD_DRAW_TO_WINDOW = 0x00000004;
inline constexpr std::uint32_t PFD_SUPPORT_OPENGL = 0x00000020;
inline constexpr std::uint32_t PFD_GENERIC_FORMAT = 0x00000040;
inline constexpr std::uint32_t PFD_NEED_PALETTE = 0x00000080;
inline constexpr std::uint32_t PFD_GENERIC_ACCELERATED = 0x00001000;
inline constexpr std::uint8_t PFD_TYPE_RGBA = 0;
inline constexpr std::uint8_t PFD_MAIN_PLANE = 0;

struct PixelFormatDescriptor {
  std::uint16_t size = 40;
  std::uint16_t version = 1;
  std::uint32_t flags = 0;
  std::uint8_t pixel_type = PFD_TYPE_RGBA;
  std::uint8_t colour_bits = 24;
  std::uint8_t red_bits = 0;
  std::uint8_t red_shift = 0;
  std::uint8_t green_bits = 0;
  std::uint8_t green_shift = 0;
  std::uint8_t blue_bits = 0;
  std::uint8_t blue_shift = 0;
  std::uint8_t alpha_bits = 0;
  std::uint8_t alpha_shift = 0;
  std::uint8_t depth_bits = 16;
  std::uint8_t stencil_bits = 0;
  std::uint8_t layer_type = PFD_MAIN_PLANE;
};

// What a view's GetPixelFormatOptions answers.
struct PixelFormatOptions {
  int colour_mode = 2;  // 0: 8 bits, 1: 16, 2: 24, 3: 32; anything else keeps 24
  int depth_mode = 0;   // 0: 16 bits, 1: 32; anything else keeps 16
  int double_buffer = 1;
};

// The requested format: the template (24 colour bits, 16 depth bits) edited by the options.
PixelFormatDescriptor RequestedPixelFormat(const PixelFormatOptions& options);

// The format that is granted for a request: the colour channels laid out for its colour depth
// (8 bits as 3-3-2, which needs a palette; 16 as 5-6-5; 24 as 8-8-8; 32 as 8-8-8-8).
PixelFormatDescriptor GrantedPixelFormat(const PixelFormatDescriptor& requested);

struct PaletteEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t flags = 0;
  bool operator==(const PaletteEntry&) const = default;
};

// The logical palette of a format: empty unless the format needs one. One entry per colour
// index, each channel spread over 0 … 255 by its bit count; the 3-3-2 format keeps the twelve
// system colours at their usual indices.
std::vector<PaletteEntry> BuildLogicalPalette(const PixelFormatDescriptor& format);

// The generic-format flags that describe a renderer: a software rasteriser is a generic format
// without acceleration; anything else counts as a full driver.
std::uint32_t GenericFlagsForRenderer(std::string_view renderer);

// "Fully Accelerated (ICD)", "Partially Accelerated (MCD)" or "Not Accelerated (Software)".
std::string AccelerationClass(std::uint32_t format_flags);

// True when a context of this version and profile runs fixed-function GL (immediate mode,
// display lists, bitmaps): any version below 3.2, or a compatibility profile.
bool IsLegacyCapable(int major, int minor, bool core_profile);
