#include "platform/padlib/hashed_image.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "platform/crypto/hash.h"
#include "platform/padlib/ulvastro.h"
#include "platform/winapi/dib.h"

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

// The rendered image as the bitmap that is written out: 24 bits, rows top-down, each padded
// with zero bytes to its stride. Made straight from the image read, so that an image of tens of
// megabytes is held in few copies.
struct Canvas {
  dib::Bitmap bitmap;
  void Set(int x, int y, std::uint8_t value) {
    if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height) return;
    const std::size_t at =
        static_cast<std::size_t>(y) * bitmap.Stride() + static_cast<std::size_t>(x) * 3;
    bitmap.bits[at] = bitmap.bits[at + 1] = bitmap.bits[at + 2] = value;
  }
};

// The image read, when it is 24 or 32 bits per pixel and within the sides taken.
std::optional<dib::RgbImage> ReadBitmap(std::span<const std::uint8_t> file) {
  std::optional<dib::RgbImage> read = dib::ReadBitmapFile(file.data(), file.size());
  if (!read || (read->bitsPerPixel != 24 && read->bitsPerPixel != 32) ||
      read->width > kMaxImageSide || read->height > kMaxImageSide) {
    return std::nullopt;
  }
  return read;
}

// A white canvas of `width` x `height` with `image` (RGB rows) in its top left corner.
Canvas Draw(const dib::RgbImage& image, int width, int height) {
  Canvas canvas;
  dib::Bitmap& bitmap = canvas.bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.bitsPerPixel = 24;
  const std::size_t stride = bitmap.Stride();
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  bitmap.bits.resize(stride * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = bitmap.bits.data() + static_cast<std::size_t>(y) * stride;
    std::size_t done = 0;
    if (y < image.height) {
      const auto* in = reinterpret_cast<const std::uint8_t*>(image.rgb.data()) +
                       static_cast<std::size_t>(y) * image.width * 3;
      for (int x = 0; x < image.width; ++x, done += 3) {
        out[done] = in[done + 2];
        out[done + 1] = in[done + 1];
        out[done + 2] = in[done];
      }
    }
    std::fill(out + done, out + row, std::uint8_t{0xFF});
    std::fill(out + row, out + stride, std::uint8_t{0});
  }
  return canvas;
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
  const std::optional<dib::RgbImage> source = ReadBitmap(image);
  if (!source) return KV_E_IMAGE_FORMAT;
  const std::vector<std::uint8_t> digest = crypto::Digest(algorithm, image);
  if (digest.empty()) return KV_E_OUT_OF_MEMORY;

  const int width = std::max(source->width, kMinWidth);
  const int perLine = (width - 2 * kMargin) / kCellWidth;
  const int digits = static_cast<int>(digest.size()) * 2;
  const int lines = (digits + perLine - 1) / perLine;
  const int band = 2 * kMargin + lines * kLineHeight;
  Canvas out = Draw(*source, width, source->height + band);
  for (int i = 0; i < digits; ++i) {
    const std::uint8_t byte = digest[static_cast<std::size_t>(i / 2)];
    const int value = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
    const int left = kMargin + (i % perLine) * kCellWidth;
    const int top = source->height + kMargin + (i / perLine) * kLineHeight;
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
  bitmapFile = dib::BitmapFile(out.bitmap).value_or(std::vector<std::uint8_t>{});
  return bitmapFile.empty() ? KV_E_IMAGE_FORMAT : KV_OK;
}

}  // namespace padlib
