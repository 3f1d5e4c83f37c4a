#include "analyzer/analyze/dib_section.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t Alpha(std::uint32_t pixel) {
  return pixel >> 24;
}

// ⌊a·c / 255⌋ and ⌊(255 − a)·c / 255⌋, the compositing's two products.
constexpr std::uint32_t Mul(std::uint32_t a, std::uint32_t c) {
  return a * c / 255;
}
constexpr std::uint32_t Inv(std::uint32_t a, std::uint32_t c) {
  return (255 - a) * c / 255;
}

// Source over destination for one premultiplied pixel whose source colour is already scaled:
// every channel and the opacity become source + (1 − a) × destination, saturated, so a source
// that is not properly premultiplied cannot wrap a channel around.
std::uint32_t Over(std::uint32_t source, std::uint32_t alpha, std::uint32_t dest) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t s = shift == 24 ? alpha : (source >> shift) & 0xFF;
    const std::uint32_t d = (dest >> shift) & 0xFF;
    out |= std::min<std::uint32_t>(255, s + Inv(alpha, d)) << shift;
  }
  return out;
}

// A level drawn in the blue byte, opaque so that painting keeps it exactly.
QColor LevelColour(std::uint32_t level) {
  return QColor::fromRgb(0, 0, static_cast<int>(std::min<std::uint32_t>(level, 255)));
}

// A painter that writes its colours as they are, without smoothing.
void BeginExact(QPainter& painter, QImage& image) {
  painter.begin(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
}

// The rectangle inset by `inset` on every side, as the painter outlines it: its outline covers
// the pixels from `inset` to width − inset − 1 (and likewise down). Empty when nothing is left.
QRectF Inset(int width, int height, int inset) {
  const int w = width - 2 * inset - 1;
  const int h = height - 2 * inset - 1;
  if (w < 0 || h < 0) return {};
  return QRectF(inset, inset, w, h);
}

constexpr std::array<std::uint32_t, 4> kStripes = {0xFFFFFFFFu, 0xFFF8F8FFu, 0xFFEAEAF8u,
                                                   0xFFDBDBEAu};

}  // namespace

void CDIBSection::Create(int width, int height) {
  if (width <= 0 || height <= 0) return;
  Release();
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return;  // too large: the object stays released
  image.fill(0u);
  image_ = std::move(image);
  width_ = width;
  height_ = height;
}

void CDIBSection::Release() {
  image_ = QImage();
  width_ = 0;
  height_ = 0;
  inner_ = {};
  originX_ = 0;
  originY_ = 0;
}

std::uint32_t CDIBSection::Pixel(int x, int y) const {
  if (!IsValid() || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return Row(y)[x];
}

void CDIBSection::SetPixel(int x, int y, std::uint32_t value) {
  if (!IsValid() || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Row(y)[x] = value;
}

template <class Op>
void CDIBSection::ForEachPixel(Op op) {
  if (!IsValid()) return;
  for (int y = 0; y < height_; ++y) {
    std::uint32_t* row = Row(y);
    for (int x = 0; x < width_; ++x) op(row[x], x, y);
  }
}

// Calls op(destination pixel, source pixel) for every pixel where the other bitmap, with its
// corner at (x, y), overlaps this one.
template <class Op>
void CDIBSection::ForEachOverlap(const CDIBSection& other, int x, int y, Op op) {
  if (!IsValid() || !other.IsValid()) return;
  const std::int64_t left = std::max<std::int64_t>(0, x);
  const std::int64_t top = std::max<std::int64_t>(0, y);
  const std::int64_t right = std::min<std::int64_t>(width_, std::int64_t{x} + other.width_);
  const std::int64_t bottom = std::min<std::int64_t>(height_, std::int64_t{y} + other.height_);
  for (std::int64_t row = top; row < bottom; ++row) {
    std::uint32_t* dest = Row(static_cast<int>(row));
    const std::uint32_t* source = other.Row(static_cast<int>(row - y));
    for (std::int64_t column = left; column < right; ++column) {
      op(dest[column], source[column - x]);
    }
  }
}

void CDIBSection::FillStripeBackground() {
  ForEachPixel([](std::uint32_t& pixel, int x, int) { pixel = kStripes[x % 4]; });
}

bool CDIBSection::CopyFrom(const CDIBSection& other) {
  if (!other.IsValid()) return false;
  Create(other.width_, other.height_);
  return CopySameSize(other);
}

bool CDIBSection::CopySameSize(const CDIBSection& other) {
  if (!IsValid() || !other.IsValid() || width_ != other.width_ || height_ != other.height_) {
    return false;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y) std::memcpy(Row(y), other.Row(y), rowBytes);
  return true;
}

bool CDIBSection::HitTest(int x, int y, QPoint* point, std::uint8_t opacity) const {
  if (!IsValid()) return false;
  const std::int64_t px = std::int64_t{x} - originX_;
  const std::int64_t py = std::int64_t{y} - originY_;
  if (px < 0 || py < 0 || px >= width_ || py >= height_) return false;
  if (point) *point = QPoint(static_cast<int>(px), static_cast<int>(py));
  return Alpha(Pixel(static_cast<int>(px), static_cast<int>(py))) == opacity;
}

void CDIBSection::GreyToOpacity() {
  ForEachPixel([](std::uint32_t& pixel, int, int) {
    const std::uint32_t colour = pixel & 0x00FFFFFFu;
    const std::uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    if (colour == 0x00FFFFFFu) {
      pixel = 0;
    } else if (r == g && g == b) {
      pixel = (255 - g) << 24;
    } else {
      pixel = 0xFF000000u | colour;
    }
  });
}

void CDIBSection::FillWhite() {
  ForEachPixel([](std::uint32_t& pixel, int, int) { pixel = 0x00FFFFFFu; });
}

void CDIBSection::WhiteToOpaque() {
  ForEachPixel([](std::uint32_t& pixel, int, int) {
    if (pixel == 0x00FFFFFFu) pixel = 0xFFFFFFFFu;
  });
}

void CDIBSection::Mark(int x, int y, COLORREF colour) {
  if (!IsValid() || x <= 0 || y <= 0 || x >= width_ || y >= height_) return;
  const std::uint32_t value = (std::uint32_t{ColorRefRed(colour)} << 16) |
                              (std::uint32_t{ColorRefGreen(colour)} << 8) | ColorRefBlue(colour) |
                              (colour & 0xFF000000u);
  for (int row = y - 2; row <= y; ++row) {
    for (int column = x - 1; column <= x + 1; ++column) SetPixel(column, row, value);
  }
}

void CDIBSection::Border(std::uint8_t opacity) {
  const int w = width_, h = height_;
  ForEachPixel([&](std::uint32_t& pixel, int x, int y) {
    const bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
    pixel = ring ? 0xDF000000u : std::uint32_t{opacity} << 24;
  });
}

void CDIBSection::Blit(const CDIBSection& other, int x, int y, bool copyAll) {
  ForEachOverlap(other, x, y, [copyAll](std::uint32_t& dest, std::uint32_t source) {
    if (copyAll || Alpha(source) != 0) dest = source;
  });
}

void CDIBSection::BlendOverAt(const CDIBSection& other, int x, int y) {
  ForEachOverlap(other, x, y, [](std::uint32_t& dest, std::uint32_t source) {
    const std::uint32_t a = Alpha(source);
    if (a == 0) return;
    dest = a == 255 ? source : Over(source, a, dest);
  });
}

void CDIBSection::BlendWithConstantAt(const CDIBSection& other, int x, int y,
                                      std::uint8_t constant) {
  if (constant == 0) return;
  if (constant == 255) {
    BlendOverAt(other, x, y);
    return;
  }
  ForEachOverlap(other, x, y, [constant](std::uint32_t& dest, std::uint32_t source) {
    if (source == 0) return;
    // The source is premultiplied already: its channels scale by the constant alone, and its
    // opacity by the constant too.
    std::uint32_t scaled = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      scaled |= Mul(constant, (source >> shift) & 0xFF) << shift;
    }
    dest = Over(scaled, Mul(constant, Alpha(source)), dest);
  });
}

// ---- Masks, shadows and panels --------------------------------------------------------------

bool CDIBSection::LoadWithMask(const QString& colourName, const QString& maskName) {
  const QImage colour = QImage(colourName).convertToFormat(QImage::Format_RGB32);
  const QImage mask = QImage(maskName).convertToFormat(QImage::Format_RGB32);
  if (colour.isNull() || mask.isNull() || colour.size() != mask.size()) {
    Release();
    return false;
  }
  Create(colour.width(), colour.height());
  if (!IsValid()) return false;
  for (int y = 0; y < height_; ++y) {
    const auto* c = reinterpret_cast<const std::uint32_t*>(colour.constScanLine(y));
    const auto* m = reinterpret_cast<const std::uint32_t*>(mask.constScanLine(y));
    std::uint32_t* out = Row(y);
    for (int x = 0; x < width_; ++x) {
      if ((m[x] & 0x00FFFFFFu) == 0) {
        out[x] = 0;
        continue;
      }
      const std::uint32_t a = m[x] & 0xFF;
      std::uint32_t pixel = a << 24;
      for (int shift = 0; shift < 24; shift += 8) pixel |= Mul(a, (c[x] >> shift) & 0xFF) << shift;
      out[x] = pixel;
    }
  }
  return true;
}

void CDIBSection::RoundedShadow(std::uint8_t opacity, int count, bool gradient, bool highlight,
                                std::uint8_t level) {
  if (!IsValid() || count <= 0) return;
  const std::uint32_t step = level / static_cast<std::uint32_t>(count);
  const std::uint32_t top = step * static_cast<std::uint32_t>(count);
  {
    QPainter painter;
    BeginExact(painter, image_);
    for (int i = 0; i < count; ++i) {
      const QRectF ring = Inset(width_, height_, i);
      if (ring.isNull()) break;
      const int corner = gradient ? 3 * count - 2 * i : 2 * (count - i);
      const QColor ringLevel = LevelColour(step * static_cast<std::uint32_t>(i + 1));
      const bool nextToLast = i == count - 2;
      painter.setBrush(nextToLast ? QColor(Qt::white) : ringLevel);
      painter.setPen(nextToLast && highlight ? QColor(0xDF, 0xDF, 0xDF) : ringLevel);
      painter.drawRoundedRect(ring, corner / 2.0, corner / 2.0);
    }
  }
  ForEachPixel([&](std::uint32_t& pixel, int, int) {
    const std::uint32_t colour = pixel & 0x00FFFFFFu;
    if (colour == 0) {
      pixel = 0;
    } else if (colour == top) {
      pixel = std::uint32_t{opacity} << 24;
    } else {
      pixel = (colour & 0xFF) << 24;
    }
  });
}

void CDIBSection::FrameShadow(int count, bool fullRectangle) {
  if (!IsValid() || count <= 0) return;
  const std::uint32_t step = 255 / static_cast<std::uint32_t>(count);
  {
    QPainter painter;
    BeginExact(painter, image_);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
      const QRectF outline = Inset(width_, height_, i);
      if (outline.isNull()) break;
      painter.setPen(LevelColour(step * static_cast<std::uint32_t>(i + 1)));
      if (fullRectangle) {
        painter.drawRect(outline);
        continue;
      }
      const int right = width_ - 1 - i;
      const int bottom = height_ - 1 - i;
      const QPoint corners[] = {
          {width_ - count, i}, {right, i}, {right, bottom}, {i, bottom}, {i, height_ - count - 1}};
      // Without repeated points: a segment of no length would leave out the next one's start.
      QPolygon line;
      for (const QPoint& corner : corners) {
        if (line.isEmpty() || line.back() != corner) line << corner;
      }
      painter.drawPolyline(line);
    }
  }
  ForEachPixel([](std::uint32_t& pixel, int, int) {
    if ((pixel & 0xFF) != 0) pixel = (pixel & 0xFF) << 24;
  });
}

void CDIBSection::RoundedMask(std::uint8_t opacity, int cornerSize) {
  if (!IsValid()) return;
  // Drawn on a picture of its own in a colour neither the outline nor the inside has, so the
  // corners the rectangle leaves out are known afterwards.
  constexpr QRgb kUntouched = 0xFFFF00FFu;
  QImage drawing(width_, height_, QImage::Format_RGB32);
  drawing.fill(kUntouched);
  {
    QPainter painter;
    BeginExact(painter, drawing);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(Inset(width_, height_, 0), cornerSize / 2.0, cornerSize / 2.0);
  }
  ForEachPixel([&](std::uint32_t& pixel, int x, int y) {
    const QRgb drawn = drawing.pixel(x, y);
    if (drawn == kUntouched) {
      pixel = 0;
    } else if ((drawn & 0x00FFFFFFu) == 0) {
      pixel = 0xDF000000u;
    } else {
      pixel = std::uint32_t{opacity} << 24;
    }
  });
}

void CDIBSection::BuildPanel(std::uint8_t opacity, int border) {
  if (!IsValid() || border < 0) return;
  image_.fill(0u);
  RoundedShadow(opacity, border, true, false, 255);
  inner_ = {};
  const int maskWidth = width_ - 2 * border;
  const int maskHeight = height_ - 3 * border / 2;
  if (maskWidth <= 0 || maskHeight <= 0) return;
  CDIBSection mask;
  mask.Create(maskWidth, maskHeight);
  mask.RoundedMask(opacity, border);
  Blit(mask, border, border / 2, false);
  inner_ = Rect32{border, border / 2, border + maskWidth, border / 2 + maskHeight};
}
