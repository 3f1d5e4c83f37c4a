#include "platform/padlib/hashed_image.h"

#include <algorithm>
#include <array>

#include "platform/crypto/hash.h"
#include "platform/padlib/ulvastro.h"

namespace padlib {

namespace {

// 5 x 7 glyphs of the hexadecimal digits, one row per byte, bit 4 the leftmost pixel.
constexpr std::array<std::array<std::uint8_t, 7>, 16> kGlyphs = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // B
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // C
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},  // D
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},  // F
}};

constexpr int kScale = 2;                // each glyph pixel is 2 x 2
constexpr int kCellWidth = 6 * kScale;   // glyph and one column of space
constexpr int kLineHeight = 9 * kScale;  // glyph and two rows of space
constexpr int kMargin = 4;
constexpr int kMinWidth = 2 * kMargin + 16 * kCellWidth;  // room for 16 digits a line

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;  // top-down rows of width x 3 bytes
  void Set(int x, int y, std::uint8_t value) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    bgr[at] = bgr[at + 1] = bgr[at + 2] = value;
  }
};

bool ReadBitmap(std::span<const std::uint8_t> file, Pixels& pixels) {
  if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M') return false;
  const std::uint32_t dataOffset = U32(file, 10);
  const std::uint32_t headerSize = U32(file, 14);
  if (headerSize < 40 || headerSize > file.size() - 14) return false;
  const auto width = static_cast<std::int32_t>(U32(file, 18));
  const auto rawHeight = static_cast<std::int32_t>(U32(file, 22));
  const std::uint16_t planes = U16(file, 26);
  const std::uint16_t bitCount = U16(file, 28);
  const std::uint32_t compression = U32(file, 30);
  if (planes != 1 || (bitCount != 24 && bitCount != 32) || compression != 0) return false;
  if (width <= 0 || width > kMaxImageSide || rawHeight == 0 || rawHeight < -kMaxImageSide ||
      rawHeight > kMaxImageSide) {
    return false;
  }
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  const std::size_t bytesPerPixel = bitCount / 8;
  const std::size_t stride = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
  if (dataOffset > file.size() ||
      stride * static_cast<std::size_t>(height) > file.size() - dataOffset) {
    return false;
  }
  pixels.width = width;
  pixels.height = height;
  pixels.bgr.assign(static_cast<std::size_t>(width) * height * 3, 0xFF);
  for (int row = 0; row < height; ++row) {
    const int sourceRow = topDown ? row : height - 1 - row;
    const std::size_t from = dataOffset + static_cast<std::size_t>(sourceRow) * stride;
    for (int x = 0; x < width; ++x) {
      const std::size_t s = from + static_cast<std::size_t>(x) * bytesPerPixel;
      const std::size_t d = (static_cast<std::size_t>(row) * width + x) * 3;
      pixels.bgr[d] = file[s];
      pixels.bgr[d + 1] = file[s + 1];
      pixels.bgr[d + 2] = file[s + 2];
    }
  }
  return true;
}

std::vector<std::uint8_t> WriteBitmap(const Pixels& pixels) {
  const std::size_t stride = (static_cast<std::size_t>(pixels.width) * 3 + 3) / 4 * 4;
  const std::size_t imageSize = stride * pixels.height;
  std::vector<std::uint8_t> out(14 + 40 + imageSize, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 2, static_cast<std::uint32_t>(out.size()));
  PutU32(out, 10, 14 + 40);
  PutU32(out, 14, 40);
  PutU32(out, 18, static_cast<std::uint32_t>(pixels.width));
  PutU32(out, 22, static_cast<std::uint32_t>(pixels.height));  // bottom-up
  PutU16(out, 26, 1);
  PutU16(out, 28, 24);
  PutU32(out, 34, static_cast<std::uint32_t>(imageSize));
  PutU32(out, 38, 3780);  // 96 dpi
  PutU32(out, 42, 3780);
  for (int row = 0; row < pixels.height; ++row) {
    const std::size_t to = 54 + static_cast<std::size_t>(pixels.height - 1 - row) * stride;
    const std::size_t from = static_cast<std::size_t>(row) * pixels.width * 3;
    std::copy_n(pixels.bgr.begin() + static_cast<std::ptrdiff_t>(from), pixels.width * 3,
                out.begin() + static_cast<std::ptrdiff_t>(to));
  }
  return out;
}

}  // namespace

std::int32_t RenderHashedImage(std::span<const std::uint8_t> image, std::int32_t digestAlgorithm,
                               std::vector<std::uint8_t>& bitmapFile) {
  bitmapFile.clear();
  ALG_ID algorithm = 0;
  switch (digestAlgorithm) {
    case 1:
      algorithm = CALG_SHA1;
      break;
    case 2:
      algorithm = CALG_SHA_256;
      break;
    case 3:
      algorithm = CALG_SHA_512;
      break;
    default:
      return KV_E_INVALIDARG;
  }
  Pixels source;
  if (!ReadBitmap(image, source)) return KV_E_IMAGE_FORMAT;
  const std::vector<std::uint8_t> digest = crypto::Digest(algorithm, image);
  if (digest.empty()) return KV_E_OUT_OF_MEMORY;

  const int width = std::max(source.width, kMinWidth);
  const int perLine = (width - 2 * kMargin) / kCellWidth;
  const int digits = static_cast<int>(digest.size()) * 2;
  const int lines = (digits + perLine - 1) / perLine;
  const int band = 2 * kMargin + lines * kLineHeight;
  Pixels out;
  out.width = width;
  out.height = source.height + band;
  out.bgr.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0xFF);
  for (int row = 0; row < source.height; ++row) {
    std::copy_n(source.bgr.begin() + static_cast<std::ptrdiff_t>(row) * source.width * 3,
                source.width * 3,
                out.bgr.begin() + static_cast<std::ptrdiff_t>(row) * out.width * 3);
  }
  for (int i = 0; i < digits; ++i) {
    const std::uint8_t byte = digest[static_cast<std::size_t>(i / 2)];
    const int value = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
    const int left = kMargin + (i % perLine) * kCellWidth;
    const int top = source.height + kMargin + (i / perLine) * kLineHeight;
    for (int gy = 0; gy < 7; ++gy) {
      for (int gx = 0; gx < 5; ++gx) {
        if ((kGlyphs[static_cast<std::size_t>(value)][static_cast<std::size_t>(gy)] >> (4 - gx) &
             1) == 0) {
          continue;
        }
        for (int sy = 0; sy < kScale; ++sy) {
          for (int sx = 0; sx < kScale; ++sx) {
            out.Set(left + gx * kScale + sx, top + gy * kScale + sy, 0x00);
          }
        }
      }
    }
  }
  bitmapFile = WriteBitmap(out);
  return KV_OK;
}

}  // namespace padlib
