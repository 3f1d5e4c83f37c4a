#pragma once
// A small rasteriser for the sign-data image: anti-aliased round-capped lines and polylines, pixel
// rectangles, 1-pixel lines without smoothing and 3 × 3 dots, written straight into 32-bit
// 0xAARRGGBB pixels (premultiplied, as the off-screen bitmap holds them).
//
// Every pixel's value is computed from the shape and the pixel's own position only, never from
// where a clip box starts, so drawing a shape clipped piece by piece gives exactly the pixels that
// drawing it whole gives. The image control relies on that to redraw only the parts of its image
// that a step changes. Colours are opaque; a partly covered pixel is blended over what lies below.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A rectangle of pixels: left and top inclusive, right and bottom exclusive.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool IsEmpty() const { return right <= left || bottom <= top; }
  PixelBox Intersected(const PixelBox& other) const;
  // The smallest box holding both; an empty box adds nothing.
  PixelBox United(const PixelBox& other) const;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// Pixels to draw into: `stride` pixels from one row to the next.
struct PixelTarget {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;

  PixelBox Bounds() const { return {0, 0, width, height}; }
  std::uint32_t* Row(int y) const { return pixels + stride * y; }
};

struct PointF {
  double x = 0.0;
  double y = 0.0;
};

// One straight piece of a stroke.
struct SegmentF {
  PointF a;
  PointF b;
};

// Reused buffers of strokes and of flattened curves, so a drawing allocates once.
struct RasterScratch {
  std::vector<std::uint8_t> coverage;
  std::vector<PixelBox> boxes;
  std::vector<SegmentF> pieces;
  std::vector<PointF> points;
};

// Opaque `colour` (0xFFRRGGBB) over `pixel` at coverage `alpha` (0 ... 255).
std::uint32_t BlendOpaque(std::uint32_t pixel, std::uint32_t colour, unsigned alpha);

// The pixels a round-capped line of `width` from `a` to `b` can touch (smoothing included),
// clipped to `clip`.
PixelBox CapsuleBounds(PointF a, PointF b, double width, const PixelBox& clip);

// Fills the pixels x ... x + w - 1, y ... y + h - 1 with `colour`, within `clip`.
void FillPixelRect(const PixelTarget& target, const PixelBox& clip, int x, int y, int w, int h,
                   std::uint32_t colour);

// A smoothed line of `width` pixels (at least 1) with round ends from `a` to `b`; a pixel is
// covered by how far its centre lies inside the shape, within half a pixel of its edge.
void DrawCapsule(const PixelTarget& target, const PixelBox& clip, PointF a, PointF b, double width,
                 std::uint32_t colour);

// Round-capped pieces drawn as one shape: where two pieces overlap, a pixel is blended once, with
// the larger of their coverages. A piece whose two ends are equal is a disc.
void DrawSegments(const PixelTarget& target, const PixelBox& clip, std::span<const SegmentF> pieces,
                  double width, std::uint32_t colour, RasterScratch& scratch);

// The lines from point to point of `points` with round joins and ends, drawn as one shape (a
// single point is a disc).
void DrawPolyline(const PixelTarget& target, const PixelBox& clip, std::span<const PointF> points,
                  double width, std::uint32_t colour, RasterScratch& scratch);

// A 1-pixel line without smoothing from (x0, y0) to (x1, y1), both ends included.
void DrawPixelLine(const PixelTarget& target, const PixelBox& clip, int x0, int y0, int x1, int y1,
                   std::uint32_t colour);

// The polyline through a cubic Bézier from `p0` to `p3` (controls `p1`, `p2`), fine enough that
// it lies within a quarter pixel of the curve; appends the points after `p0`.
void FlattenCubic(PointF p0, PointF p1, PointF p2, PointF p3, std::vector<PointF>& out);
