#include "platform/winapi/dib.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace dib {
namespace {

std::uint32_t Le32(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
void Put32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}

bool KnownDepth(std::uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

bool SidesWithinLimits(std::int64_t width, std::int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
         static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kMaxPixels;
}

// Value of a channel under a bit-field mask, scaled to 8 bits.
unsigned Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const std::uint32_t bits = mask >> shift;
  int width = 0;
  while (width < 32 && ((bits >> width) & 1)) ++width;
  const std::uint32_t value = (pixel & mask) >> shift;
  if (width >= 8) return value >> (width - 8);
  const std::uint32_t max = (1u << width) - 1;
  return max ? value * 255 / max : 0;
}

// The layout of a DIB's header as far as the writers and readers here need it.
struct InfoHeader {
  std::uint32_t headerSize = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: top-down
  std::uint16_t bitsPerPixel = 0;
  std::uint32_t compression = 0;
  std::size_t tableEntries = 0;  // colour-table entries actually present
  std::size_t entrySize = 4;     // 3 in the core header's table
  std::size_t tableBytes = 0;    // colour table, or the three masks of BI_BITFIELDS
};

// Reads the header at the start of a DIB of `size` bytes; checks that the header and its table
// lie inside it.
std::optional<InfoHeader> ReadInfoHeader(const std::uint8_t* dib, std::size_t size) {
  if (size < 12) return std::nullopt;
  InfoHeader h;
  h.headerSize = Le32(dib, 0);
  if (h.headerSize < 12 || h.headerSize > size) return std::nullopt;
  std::uint32_t colourCount = 0;
  if (h.headerSize == 12) {  // the old OS/2 core header
    h.width = Le16(dib, 4);
    h.height = Le16(dib, 6);
    h.bitsPerPixel = Le16(dib, 10);
    h.entrySize = 3;
  } else {
    if (h.headerSize < kInfoHeaderSize) return std::nullopt;
    h.width = static_cast<std::int32_t>(Le32(dib, 4));
    h.height = static_cast<std::int32_t>(Le32(dib, 8));
    h.bitsPerPixel = Le16(dib, 14);
    h.compression = Le32(dib, 16);
    colourCount = Le32(dib, 32);
  }
  if (!KnownDepth(h.bitsPerPixel)) return std::nullopt;
  if (h.compression == kBiBitfields) {
    if (h.bitsPerPixel != 32) return std::nullopt;
    // The masks follow a 40-byte header; later headers hold them inside.
    h.tableBytes = h.headerSize == kInfoHeaderSize ? 12 : 0;
    if (h.headerSize < kInfoHeaderSize + 12 && h.headerSize != kInfoHeaderSize) {
      return std::nullopt;
    }
  } else if (h.compression != kBiRgb) {
    return std::nullopt;
  } else if (h.bitsPerPixel <= 8) {
    const std::size_t full = std::size_t{1} << h.bitsPerPixel;
    h.tableEntries = colourCount == 0 ? full : std::min<std::size_t>(colourCount, full);
    h.tableBytes = h.tableEntries * h.entrySize;
  }
  if (h.tableBytes > size - h.headerSize) return std::nullopt;
  return h;
}

}  // namespace

bool Bitmap::IsValid() const {
  return KnownDepth(bitsPerPixel) && SidesWithinLimits(width, height) &&
         bits.size() == Stride() * static_cast<std::size_t>(height);
}

bool Bitmap::IsBlack(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || bitsPerPixel != 1) return false;
  const std::size_t at = static_cast<std::size_t>(y) * Stride() + static_cast<std::size_t>(x) / 8;
  if (at >= bits.size()) return false;
  const bool set = (bits[at] >> (7 - x % 8)) & 1;
  // Index 0 is black in GDI's monochrome table; a bitmap may carry another table.
  const RgbQuad colour =
      set ? (colours.size() > 1 ? colours[1] : kWhite) : (colours.empty() ? kBlack : colours[0]);
  return colour == kBlack;
}

void Bitmap::SetBlack(std::int32_t x, std::int32_t y, bool black) {
  if (x < 0 || y < 0 || x >= width || y >= height || bitsPerPixel != 1) return;
  const std::size_t at = static_cast<std::size_t>(y) * Stride() + static_cast<std::size_t>(x) / 8;
  if (at >= bits.size()) return;
  const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
  if (black) {
    bits[at] = static_cast<std::uint8_t>(bits[at] & ~mask);
  } else {
    bits[at] = static_cast<std::uint8_t>(bits[at] | mask);
  }
}

std::optional<Bitmap> CreateMonochrome(std::int32_t width, std::int32_t height) {
  if (!SidesWithinLimits(width, height)) return std::nullopt;
  Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.bitsPerPixel = 1;
  bitmap.colours = {kBlack, kWhite};
  bitmap.bits.assign(bitmap.Stride() * static_cast<std::size_t>(height), 0xFF);
  return bitmap;
}

namespace {

// The packed DIB of `bitmap` (see PackDib), written after `room` bytes left for the caller.
std::optional<std::vector<std::uint8_t>> PackAfter(const Bitmap& bitmap,
                                                   const std::vector<RgbQuad>* palette,
                                                   std::size_t room) {
  if (!bitmap.IsValid()) return std::nullopt;
  const std::uint16_t source = bitmap.bitsPerPixel;
  const std::uint16_t bits = source <= 1 ? 1 : source <= 4 ? 4 : source <= 8 ? 8 : 24;
  const std::size_t entries = bits <= 8 ? std::size_t{1} << bits : 0;
  const std::size_t stride = Bitmap::Stride(bitmap.width, bits);
  const std::size_t height = static_cast<std::size_t>(bitmap.height);
  const std::size_t imageSize = stride * height;
  std::vector<std::uint8_t> out(room + kInfoHeaderSize + entries * 4 + imageSize, 0);
  std::uint8_t* h = out.data() + room;
  Put32(h, kInfoHeaderSize);
  Put32(h + 4, static_cast<std::uint32_t>(bitmap.width));
  Put32(h + 8, static_cast<std::uint32_t>(bitmap.height));  // positive: bottom-up
  Put16(h + 12, 1);
  Put16(h + 14, bits);
  Put32(h + 16, kBiRgb);
  Put32(h + 20, static_cast<std::uint32_t>(imageSize));
  Put32(h + 32, static_cast<std::uint32_t>(entries));

  const std::vector<RgbQuad>& table = palette ? *palette : bitmap.colours;
  for (std::size_t i = 0; i < entries && i < table.size(); ++i) {
    std::uint8_t* e = h + kInfoHeaderSize + i * 4;
    e[0] = table[i].blue;
    e[1] = table[i].green;
    e[2] = table[i].red;
  }

  std::uint8_t* pixels = h + kInfoHeaderSize + entries * 4;
  const std::size_t sourceStride = bitmap.Stride();
  for (std::size_t row = 0; row < height; ++row) {
    const std::uint8_t* from = bitmap.bits.data() + row * sourceStride;
    std::uint8_t* to = pixels + (height - 1 - row) * stride;
    if (source == bits) {
      std::memcpy(to, from, std::min(stride, sourceStride));
    } else if (source == 32) {
      for (std::int32_t x = 0; x < bitmap.width; ++x) std::memcpy(to + x * 3, from + x * 4, 3);
    }
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PackDib(const Bitmap& bitmap,
                                                 const std::vector<RgbQuad>* palette) {
  return PackAfter(bitmap, palette, 0);
}

std::optional<std::size_t> DibBitsOffset(const std::uint8_t* dib, std::size_t size) {
  const std::optional<InfoHeader> h = ReadInfoHeader(dib, size);
  if (!h) return std::nullopt;
  const std::int64_t height = h->height < 0 ? -h->height : h->height;
  if (h->width <= 0 || height <= 0) return std::nullopt;
  const std::size_t offset = h->headerSize + h->tableBytes;
  const std::uint64_t stride =
      (static_cast<std::uint64_t>(h->width) * h->bitsPerPixel + 31) / 32 * 4;
  if (stride > std::numeric_limits<std::uint64_t>::max() / static_cast<std::uint64_t>(height)) {
    return std::nullopt;
  }
  if (stride * static_cast<std::uint64_t>(height) > size - offset) return std::nullopt;
  return offset;
}

std::optional<std::vector<std::uint8_t>> BitmapFileFromDib(const std::uint8_t* dib,
                                                           std::size_t size) {
  const std::optional<std::size_t> bitsOffset = DibBitsOffset(dib, size);
  if (!bitsOffset) return std::nullopt;
  if (size > std::numeric_limits<std::uint32_t>::max() - kFileHeaderSize) return std::nullopt;
  std::vector<std::uint8_t> file(kFileHeaderSize + size);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file.data() + 2, static_cast<std::uint32_t>(file.size()));
  Put32(file.data() + 10, static_cast<std::uint32_t>(kFileHeaderSize + *bitsOffset));
  std::memcpy(file.data() + kFileHeaderSize, dib, size);
  return file;
}

std::optional<std::vector<std::uint8_t>> BitmapFile(const Bitmap& bitmap) {
  // The DIB packed once, behind room for the file header, rather than packed and then copied
  // behind it: a bitmap may be tens of megabytes.
  std::optional<std::vector<std::uint8_t>> file = PackAfter(bitmap, nullptr, kFileHeaderSize);
  if (!file) return std::nullopt;
  const std::size_t size = file->size() - kFileHeaderSize;
  const std::optional<std::size_t> bitsOffset = DibBitsOffset(file->data() + kFileHeaderSize, size);
  if (!bitsOffset) return std::nullopt;
  if (size > std::numeric_limits<std::uint32_t>::max() - kFileHeaderSize) return std::nullopt;
  std::uint8_t* header = file->data();
  header[0] = 'B';
  header[1] = 'M';
  Put32(header + 2, static_cast<std::uint32_t>(file->size()));
  Put32(header + 10, static_cast<std::uint32_t>(kFileHeaderSize + *bitsOffset));
  return file;
}

std::optional<Dimensions> BitmapFileDimensions(const std::uint8_t* data, std::size_t size) {
  if (size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const std::optional<InfoHeader> h =
      ReadInfoHeader(data + kFileHeaderSize, size - kFileHeaderSize);
  if (!h) return std::nullopt;
  return Dimensions{static_cast<std::int32_t>(h->width), static_cast<std::int32_t>(h->height)};
}

std::optional<RgbImage> ReadBitmapFile(const std::uint8_t* data, std::size_t size,
                                       std::size_t maxPixels) {
  if (size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const std::uint32_t pixelOffset = Le32(data, 10);
  const std::uint8_t* dib = data + kFileHeaderSize;
  const std::optional<InfoHeader> h = ReadInfoHeader(dib, size - kFileHeaderSize);
  if (!h) return std::nullopt;
  const bool topDown = h->height < 0;
  const std::int64_t width = h->width;
  const std::int64_t height = topDown ? -h->height : h->height;
  if (width <= 0 || height <= 0) return std::nullopt;
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxPixels) {
    return std::nullopt;
  }
  const unsigned bpp = h->bitsPerPixel;

  std::array<std::uint32_t, 3> masks{0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  if (h->compression == kBiBitfields) {
    if (size < kFileHeaderSize + kInfoHeaderSize + 12) return std::nullopt;
    masks = {Le32(dib, 40), Le32(dib, 44), Le32(dib, 48)};
  }
  std::vector<std::array<std::uint8_t, 3>> palette;
  for (std::size_t i = 0; i < h->tableEntries; ++i) {
    const std::uint8_t* e = dib + h->headerSize + i * h->entrySize;
    palette.push_back({e[2], e[1], e[0]});
  }

  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bpp + 31) / 32 * 4;
  const std::uint64_t need = stride * static_cast<std::uint64_t>(height);
  if (pixelOffset > size || need > size - pixelOffset) return std::nullopt;

  RgbImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.bitsPerPixel = static_cast<int>(bpp);
  image.rgb.resize(static_cast<std::size_t>(width * height * 3));
  for (std::int64_t row = 0; row < height; ++row) {
    const std::int64_t sourceRow = topDown ? row : height - 1 - row;
    const std::uint8_t* line = data + pixelOffset + static_cast<std::size_t>(sourceRow) * stride;
    char* out = image.rgb.data() + row * width * 3;
    for (std::int64_t x = 0; x < width; ++x, out += 3) {
      unsigned r = 0, g = 0, b = 0;
      if (bpp == 24) {
        const std::uint8_t* p = line + x * 3;
        b = p[0];
        g = p[1];
        r = p[2];
      } else if (bpp == 32) {
        const std::uint32_t pixel = Le32(line, static_cast<std::size_t>(x * 4));
        r = Channel(pixel, masks[0]);
        g = Channel(pixel, masks[1]);
        b = Channel(pixel, masks[2]);
      } else {
        const std::uint64_t bit = static_cast<std::uint64_t>(x) * bpp;
        const std::uint8_t byte = line[bit / 8];
        const unsigned shift = 8 - bpp - static_cast<unsigned>(bit % 8);
        const unsigned index = (byte >> shift) & ((1u << bpp) - 1);
        if (index < palette.size()) {
          r = palette[index][0];
          g = palette[index][1];
          b = palette[index][2];
        }
      }
      out[0] = static_cast<char>(r);
      out[1] = static_cast<char>(g);
      out[2] = static_cast<char>(b);
    }
  }
  return image;
}

}  // namespace dib
