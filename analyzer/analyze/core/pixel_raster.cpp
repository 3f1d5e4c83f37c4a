#include "analyzer/analyze/core/pixel_raster.h"

#include <algorithm>
#include <cmath>

namespace {

// A coordinate as a pixel index, kept far inside int so later arithmetic cannot overflow; a
// coordinate that is not a number gives `fallback`.
int PixelIndex(double value, int fallback) {
  if (std::isnan(value)) return fallback;
  constexpr double kLimit = 1 << 29;
  return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

double HalfWidth(double width) {
  // Thinner than a pixel still shows, as a hairline.
  return std::max(std::isnan(width) ? 1.0 : width, 1.0) / 2.0;
}

// The geometry of one round-capped line, ready for per-pixel coverage.
struct Capsule {
  double ax, ay, dx, dy, lengthSquared;
  double reach;         // half the width plus the half pixel of smoothing
  double innerSquared;  // a centre this close to the line is fully covered
  double reachSquared;

  Capsule(PointF a, PointF b, double width)
      : ax(a.x), ay(a.y), dx(b.x - a.x), dy(b.y - a.y), lengthSquared(dx * dx + dy * dy) {
    reach = HalfWidth(width) + 0.5;
    const double inner = reach - 1.0;
    innerSquared = inner > 0.0 ? inner * inner : -1.0;
    reachSquared = reach * reach;
  }

  // Coverage 0 ... 255 of the pixel whose centre is (px, py).
  unsigned Coverage(double px, double py) const {
    double ex = px - ax;
    double ey = py - ay;
    if (lengthSquared > 0.0) {
      const double t = std::clamp((ex * dx + ey * dy) / lengthSquared, 0.0, 1.0);
      ex -= t * dx;
      ey -= t * dy;
    }
    const double d2 = ex * ex + ey * ey;
    if (!(d2 < reachSquared)) return 0;
    if (d2 <= innerSquared) return 255;
    const double cover = reach - std::sqrt(d2);
    return static_cast<unsigned>(std::clamp(cover, 0.0, 1.0) * 255.0 + 0.5);
  }

  // The pixels of row `y` whose centres can lie within reach: a superset, from the band around
  // the whole line (the caps lie inside it too). Empty when first > last.
  void RowSpan(int y, int& first, int& last) const {
    const double py = y + 0.5;
    double lo, hi;
    if (lengthSquared == 0.0) {
      const double h = reachSquared - (py - ay) * (py - ay);
      if (h < 0.0) {
        first = 1;
        last = 0;
        return;
      }
      const double w = std::sqrt(h);
      lo = ax - w;
      hi = ax + w;
    } else if (dy == 0.0) {
      lo = std::min(ax, ax + dx) - reach;
      hi = std::max(ax, ax + dx) + reach;
    } else {
      const double along = ax + (py - ay) * dx / dy;
      const double across = reach * std::sqrt(lengthSquared) / std::fabs(dy);
      lo = std::max(along - across, std::min(ax, ax + dx) - reach);
      hi = std::min(along + across, std::max(ax, ax + dx) + reach);
    }
    // A pixel x has its centre at x + 0.5; one pixel more either side absorbs rounding.
    first = PixelIndex(std::floor(lo - 0.5), 1) - 1;
    last = PixelIndex(std::ceil(hi - 0.5), 0) + 1;
  }
};

// Calls `visit(x, y, coverage)` for every pixel of `box` that the capsule covers.
template <class Visit>
void ForEachCovered(const Capsule& capsule, const PixelBox& box, Visit&& visit) {
  for (int y = box.top; y < box.bottom; ++y) {
    int first = 0;
    int last = 0;
    capsule.RowSpan(y, first, last);
    first = std::max(first, box.left);
    last = std::min(last, box.right - 1);
    const double py = y + 0.5;
    for (int x = first; x <= last; ++x) {
      const unsigned c = capsule.Coverage(x + 0.5, py);
      if (c != 0) visit(x, y, c);
    }
  }
}

// a / n rounded half up, for n > 0, with floor division.
std::int64_t RoundDiv(std::int64_t a, std::int64_t n) {
  const std::int64_t num = 2 * a + n;
  const std::int64_t den = 2 * n;
  std::int64_t q = num / den;
  if ((num % den != 0) && ((num < 0) != (den < 0))) --q;
  return q;
}

}  // namespace

PixelBox PixelBox::Intersected(const PixelBox& other) const {
  return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
          std::min(bottom, other.bottom)};
}

PixelBox PixelBox::United(const PixelBox& other) const {
  if (IsEmpty()) return other;
  if (other.IsEmpty()) return *this;
  return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
          std::max(bottom, other.bottom)};
}

std::uint32_t BlendOpaque(std::uint32_t pixel, std::uint32_t colour, unsigned alpha) {
  if (alpha >= 255) return colour;
  if (alpha == 0) return pixel;
  const unsigned inverse = 255 - alpha;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const unsigned s = (colour >> shift) & 0xFFu;
    const unsigned d = (pixel >> shift) & 0xFFu;
    out |= static_cast<std::uint32_t>((s * alpha + d * inverse + 127) / 255) << shift;
  }
  return out;
}

PixelBox CapsuleBounds(PointF a, PointF b, double width, const PixelBox& clip) {
  const double reach = HalfWidth(width) + 0.5;
  const PixelBox box{PixelIndex(std::floor(std::min(a.x, b.x) - reach), 1),
                     PixelIndex(std::floor(std::min(a.y, b.y) - reach), 1),
                     PixelIndex(std::floor(std::max(a.x, b.x) + reach), 0) + 1,
                     PixelIndex(std::floor(std::max(a.y, b.y) + reach), 0) + 1};
  return box.Intersected(clip);
}

void FillPixelRect(const PixelTarget& target, const PixelBox& clip, int x, int y, int w, int h,
                   std::uint32_t colour) {
  const std::int64_t right = std::int64_t{x} + std::max(w, 0);
  const std::int64_t bottom = std::int64_t{y} + std::max(h, 0);
  const PixelBox box = PixelBox{x, y, static_cast<int>(std::min<std::int64_t>(right, INT32_MAX)),
                                static_cast<int>(std::min<std::int64_t>(bottom, INT32_MAX))}
                           .Intersected(clip)
                           .Intersected(target.Bounds());
  if (box.IsEmpty()) return;
  for (int row = box.top; row < box.bottom; ++row) {
    std::fill(target.Row(row) + box.left, target.Row(row) + box.right, colour);
  }
}

void DrawCapsule(const PixelTarget& target, const PixelBox& clip, PointF a, PointF b, double width,
                 std::uint32_t colour) {
  const PixelBox box = CapsuleBounds(a, b, width, clip.Intersected(target.Bounds()));
  if (box.IsEmpty()) return;
  const Capsule capsule(a, b, width);
  ForEachCovered(capsule, box, [&](int x, int y, unsigned c) {
    std::uint32_t& pixel = target.Row(y)[x];
    pixel = BlendOpaque(pixel, colour, c);
  });
}

void DrawSegments(const PixelTarget& target, const PixelBox& clip, std::span<const SegmentF> pieces,
                  double width, std::uint32_t colour, RasterScratch& scratch) {
  const PixelBox limit = clip.Intersected(target.Bounds());
  PixelBox box{};
  std::vector<PixelBox>& boxes = scratch.boxes;
  boxes.resize(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    boxes[i] = CapsuleBounds(pieces[i].a, pieces[i].b, width, limit);
    box = box.United(boxes[i]);
  }
  if (box.IsEmpty()) return;

  // The pieces' coverages meet in one buffer (the larger wins), which is then blended once.
  const std::size_t w = static_cast<std::size_t>(box.right - box.left);
  const std::size_t h = static_cast<std::size_t>(box.bottom - box.top);
  scratch.coverage.assign(w * h, 0);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (boxes[i].IsEmpty()) continue;
    ForEachCovered(
        Capsule(pieces[i].a, pieces[i].b, width), boxes[i], [&](int x, int y, unsigned c) {
          std::uint8_t& cell = scratch.coverage[static_cast<std::size_t>(y - box.top) * w +
                                                static_cast<std::size_t>(x - box.left)];
          cell = static_cast<std::uint8_t>(std::max<unsigned>(cell, c));
        });
  }

  for (std::size_t row = 0; row < h; ++row) {
    std::uint32_t* pixels = target.Row(box.top + static_cast<int>(row)) + box.left;
    const std::uint8_t* cover = scratch.coverage.data() + row * w;
    for (std::size_t x = 0; x < w; ++x) {
      if (cover[x] != 0) pixels[x] = BlendOpaque(pixels[x], colour, cover[x]);
    }
  }
}

void DrawPolyline(const PixelTarget& target, const PixelBox& clip, std::span<const PointF> points,
                  double width, std::uint32_t colour, RasterScratch& scratch) {
  if (points.empty()) return;
  std::vector<SegmentF>& pieces = scratch.pieces;
  pieces.clear();
  if (points.size() == 1) pieces.push_back({points[0], points[0]});
  for (std::size_t i = 1; i < points.size(); ++i) pieces.push_back({points[i - 1], points[i]});
  DrawSegments(target, clip, pieces, width, colour, scratch);
}

void DrawPixelLine(const PixelTarget& target, const PixelBox& clip, int x0, int y0, int x1, int y1,
                   std::uint32_t colour) {
  const PixelBox box = clip.Intersected(target.Bounds());
  if (box.IsEmpty()) return;
  const std::int64_t dx = std::int64_t{x1} - x0;
  const std::int64_t dy = std::int64_t{y1} - y0;
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  // Step k = 0 ... n along the longer axis; the other coordinate is rounded from the exact
  // line, so each pixel follows from k alone.
  const std::int64_t major0 = alongX ? x0 : y0;
  const std::int64_t minor0 = alongX ? y0 : x0;
  const std::int64_t majorDelta = alongX ? dx : dy;
  const std::int64_t minorDelta = alongX ? dy : dx;
  const std::int64_t n = std::llabs(majorDelta);
  const std::int64_t step = majorDelta < 0 ? -1 : 1;
  const std::int64_t lo = alongX ? box.left : box.top;
  const std::int64_t hi = (alongX ? box.right : box.bottom) - 1;
  std::int64_t kFirst = 0;
  std::int64_t kLast = n;
  if (step > 0) {
    kFirst = std::max(kFirst, lo - major0);
    kLast = std::min(kLast, hi - major0);
  } else {
    kFirst = std::max(kFirst, major0 - hi);
    kLast = std::min(kLast, major0 - lo);
  }
  for (std::int64_t k = kFirst; k <= kLast; ++k) {
    const std::int64_t major = major0 + k * step;
    const std::int64_t minor = n == 0 ? minor0 : minor0 + RoundDiv(k * minorDelta, n);
    const std::int64_t x = alongX ? major : minor;
    const std::int64_t y = alongX ? minor : major;
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) continue;
    target.Row(static_cast<int>(y))[x] = colour;
  }
}

void FlattenCubic(PointF p0, PointF p1, PointF p2, PointF p3, std::vector<PointF>& out) {
  // Wang's bound: n pieces keep the polyline within `kTolerance` of the curve.
  constexpr double kTolerance = 0.25;
  constexpr double kMaxPieces = 1024;
  const double ax = p0.x - 2 * p1.x + p2.x;
  const double ay = p0.y - 2 * p1.y + p2.y;
  const double bx = p1.x - 2 * p2.x + p3.x;
  const double by = p1.y - 2 * p2.y + p3.y;
  const double m = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
  double pieces = std::ceil(std::sqrt(0.75 * m / kTolerance));
  if (!(pieces >= 1.0)) pieces = 1.0;
  const int n = static_cast<int>(std::min(pieces, kMaxPieces));
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const double u = 1.0 - t;
    const double b0 = u * u * u;
    const double b1 = 3 * u * u * t;
    const double b2 = 3 * u * t * t;
    const double b3 = t * t * t;
    out.push_back({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                   b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
  }
}
