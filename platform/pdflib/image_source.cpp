#include "platform/pdflib/image_source.h"

#include <array>
#include <vector>

namespace pdflib {
namespace {

std::uint32_t le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint16_t be16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) << 8 |
                                    static_cast<unsigned char>(b[at + 1]));
}

// Value of a channel under a bit-field mask, scaled to 8 bits.
unsigned channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  std::uint32_t bits = mask >> shift;
  int width = 0;
  while (width < 32 && ((bits >> width) & 1)) ++width;
  std::uint32_t value = (pixel & mask) >> shift;
  if (width >= 8) return value >> (width - 8);
  std::uint32_t max = (1u << width) - 1;
  return max ? value * 255 / max : 0;
}

std::optional<DecodedImage> decodeBmp(std::string_view b) {
  if (b.size() < 26) return std::nullopt;
  const std::uint32_t pixelOffset = le32(b, 10);
  const std::uint32_t headerSize = le32(b, 14);
  if (headerSize < 12 || headerSize > b.size() - 14) return std::nullopt;
  long long width = 0, height = 0;
  unsigned bpp = 0, compression = 0, paletteCount = 0, paletteEntry = 4;
  if (headerSize == 12) {  // the old OS/2 core header
    width = le16(b, 18);
    height = le16(b, 20);
    bpp = le16(b, 24);
    paletteEntry = 3;
  } else {
    if (headerSize < 40) return std::nullopt;
    width = static_cast<std::int32_t>(le32(b, 18));
    height = static_cast<std::int32_t>(le32(b, 22));
    bpp = le16(b, 28);
    compression = le32(b, 30);
    paletteCount = le32(b, 46);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) return std::nullopt;
  if (static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) >
      kMaxImagePixels) {
    return std::nullopt;
  }

  std::array<std::uint32_t, 3> masks{0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  if (compression == 3 && bpp == 32) {  // BI_BITFIELDS: masks follow a 40-byte header
    if (b.size() < 14 + 40 + 12) return std::nullopt;
    masks = {le32(b, 54), le32(b, 58), le32(b, 62)};
  } else if (compression != 0) {
    return std::nullopt;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;

  std::vector<std::array<unsigned char, 3>> palette;
  if (bpp <= 8) {
    const std::size_t maxEntries = std::size_t{1} << bpp;
    const std::size_t entries =
        paletteCount == 0 ? maxEntries : std::min<std::size_t>(paletteCount, maxEntries);
    const std::size_t at = 14 + headerSize;
    if (at > b.size() || entries * paletteEntry > b.size() - at) return std::nullopt;
    for (std::size_t i = 0; i < entries; ++i) {
      const std::size_t p = at + i * paletteEntry;
      palette.push_back({static_cast<unsigned char>(b[p + 2]), static_cast<unsigned char>(b[p + 1]),
                         static_cast<unsigned char>(b[p])});
    }
  }

  const unsigned long long stride = ((static_cast<unsigned long long>(width) * bpp + 31) / 32) * 4;
  const unsigned long long need = stride * static_cast<unsigned long long>(height);
  if (pixelOffset > b.size() || need > b.size() - pixelOffset) return std::nullopt;

  DecodedImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.components = 3;
  image.data.resize(static_cast<std::size_t>(width * height * 3));
  for (long long row = 0; row < height; ++row) {
    const long long sourceRow = topDown ? row : height - 1 - row;
    const std::size_t line = pixelOffset + static_cast<std::size_t>(sourceRow * stride);
    char* out = image.data.data() + row * width * 3;
    for (long long x = 0; x < width; ++x, out += 3) {
      unsigned r = 0, g = 0, bl = 0;
      if (bpp == 24) {
        const std::size_t p = line + static_cast<std::size_t>(x * 3);
        bl = static_cast<unsigned char>(b[p]);
        g = static_cast<unsigned char>(b[p + 1]);
        r = static_cast<unsigned char>(b[p + 2]);
      } else if (bpp == 32) {
        const std::uint32_t pixel = le32(b, line + static_cast<std::size_t>(x * 4));
        r = channel(pixel, masks[0]);
        g = channel(pixel, masks[1]);
        bl = channel(pixel, masks[2]);
      } else {
        const unsigned long long bit = static_cast<unsigned long long>(x) * bpp;
        const auto byte = static_cast<unsigned char>(b[line + static_cast<std::size_t>(bit / 8)]);
        const unsigned shift = 8 - bpp - static_cast<unsigned>(bit % 8);
        const unsigned index = (byte >> shift) & ((1u << bpp) - 1);
        if (index < palette.size()) {
          r = palette[index][0];
          g = palette[index][1];
          bl = palette[index][2];
        }
      }
      out[0] = static_cast<char>(r);
      out[1] = static_cast<char>(g);
      out[2] = static_cast<char>(bl);
    }
  }
  return image;
}

std::optional<DecodedImage> decodeJpeg(std::string_view b) {
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
    const auto marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const std::uint16_t length = be16(b, at + 2);
    if (length < 2 || length > b.size() - at - 2) return std::nullopt;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 8) return std::nullopt;
      DecodedImage image;
      image.height = be16(b, at + 5);
      image.width = be16(b, at + 7);
      image.components = static_cast<unsigned char>(b[at + 9]);
      if (image.width <= 0 || image.height <= 0) return std::nullopt;
      if (image.components != 1 && image.components != 3) return std::nullopt;
      image.dctEncoded = true;
      image.data.assign(b.data(), b.size());
      return image;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DecodedImage> DecodeImage(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return decodeBmp(bytes);
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8 &&
      static_cast<unsigned char>(bytes[2]) == 0xFF) {
    return decodeJpeg(bytes);
  }
  return std::nullopt;
}

}  // namespace pdflib
