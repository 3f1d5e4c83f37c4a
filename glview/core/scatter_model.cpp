#include "glview/core/scatter_model.h"

#include <cmath>
#include <limits>

#include "glview/core/significant.h"

namespace {

constexpr int kSignificantDigits = 5;

bool IsFinitePoint(const Point3f& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A span usable as a denominator, or 0 when the axis has none.
float UsableSpan(float span) {
  return (std::isfinite(span) && span != 0.0f) ? span : 0.0f;
}

// One segment into the arrays GL draws: its two ends (6 floats) and the colour of both ends as
// opaque RGBA (8 bytes).
inline void WriteSegment(float* vertex, std::uint8_t* colour, const float from[3],
                         const float to[3], COLORREF c) {
  vertex[0] = from[0];
  vertex[1] = from[1];
  vertex[2] = from[2];
  vertex[3] = to[0];
  vertex[4] = to[1];
  vertex[5] = to[2];
  colour[0] = colour[4] = ColorRefRed(c);
  colour[1] = colour[5] = ColorRefGreen(c);
  colour[2] = colour[6] = ColorRefBlue(c);
  colour[3] = colour[7] = 255;
}

}  // namespace

float ScaleOfRanges(const ScatterRanges& ranges, ReferenceSize reference) {
  float scale = 0.0f;
  if (reference.height != 0) {
    scale = ranges.y.Span() / static_cast<float>(reference.height);
  }
  if (reference.width != 0) {
    const float sx = ranges.x.Span() / static_cast<float>(reference.width);
    if (reference.height == 0 || sx > scale) scale = sx;
  }
  return std::isfinite(scale) ? scale : 0.0f;
}

PointBounds::PointBounds(std::int32_t side_max_pressure)
    : min_x(std::numeric_limits<float>::max()),
      max_x(-std::numeric_limits<float>::max()),
      min_y(std::numeric_limits<float>::max()),
      max_y(-std::numeric_limits<float>::max()),
      min_z(std::numeric_limits<float>::max()),
      max_z(static_cast<float>(side_max_pressure)) {}

void PointBounds::Add(const Point3f& p) {
  any = true;
  if (p.x > max_x) max_x = p.x;
  if (p.x < min_x) min_x = p.x;
  if (p.y > max_y) max_y = p.y;
  if (p.y < min_y) min_y = p.y;
  if (p.z < min_z) min_z = p.z;
  if (p.z > max_z) max_z = p.z;
}

void FitAxis(AxisRange& axis, float lo, float hi) {
  axis.maximum = RoundUpSignificant(hi, kSignificantDigits);
  axis.minimum = RoundDownSignificant(lo, kSignificantDigits);
}

float ComputeScatterRange(ScatterRanges& ranges, const ScatterData& data, const std::int32_t* mask,
                          std::int32_t side_max_pressure, ReferenceSize reference) {
  if (ranges.AnyAuto() && data.HasPoints()) {
    PointBounds bounds(side_max_pressure);
    for (std::int32_t i = 0; i < data.count; ++i) {
      if (mask && mask[i] == 0) continue;
      const Point3f& p = data.points[i];
      if (IsFinitePoint(p)) bounds.Add(p);
    }
    if (bounds.any) {
      auto fit = [](AxisRange& axis, float lo, float hi) {
        if (axis.auto_range) FitAxis(axis, lo, hi);
      };
      fit(ranges.x, bounds.min_x, bounds.max_x);
      fit(ranges.y, bounds.min_y, bounds.max_y);
      fit(ranges.z, bounds.min_z, bounds.max_z);
    }
  }
  return ScaleOfRanges(ranges, reference);
}

FrameMapping FrameMapping::Plain(const ScatterRanges& ranges) {
  FrameMapping m;
  m.draws_ = true;
  m.coloured_ = false;
  m.min_x_ = ranges.x.minimum;
  m.max_y_ = ranges.y.maximum;
  m.max_z_ = ranges.z.maximum;
  m.span_x_ = UsableSpan(ranges.x.Span());
  m.span_y_ = UsableSpan(ranges.y.Span());
  m.span_z_ = UsableSpan(ranges.z.Span());
  return m;
}

FrameMapping FrameMapping::Coloured(const ScatterRanges& ranges, std::int32_t count,
                                    ReferenceSize reference, bool full_scaling,
                                    float common_scale) {
  FrameMapping m;
  m.coloured_ = true;
  if (count < kMinimumDrawnPoints || reference.width == 0 || reference.height == 0) return m;
  const float dx = ranges.x.Span();
  const float dy = ranges.y.Span();
  const float by_height = dy / static_cast<float>(reference.height);
  const float by_width = dx / static_cast<float>(reference.width);
  float scale = by_height > by_width ? by_height : by_width;
  if (scale == 0.0f || !std::isfinite(scale)) return m;
  if (!full_scaling && std::isfinite(common_scale) && common_scale > 0.0f) scale = common_scale;
  const float denom_x = scale * static_cast<float>(reference.width);
  const float denom_y = scale * static_cast<float>(reference.height);
  if (!std::isfinite(denom_x) || !std::isfinite(denom_y) || denom_x == 0.0f || denom_y == 0.0f) {
    return m;
  }
  m.draws_ = true;
  m.min_x_ = ranges.x.minimum;
  m.min_y_ = ranges.y.minimum;
  m.min_z_ = ranges.z.minimum;
  m.half_dx_ = dx / 2.0f;
  m.half_dy_ = dy / 2.0f;
  m.span_z_ = UsableSpan(ranges.z.Span());
  m.denom_x_ = denom_x;
  m.denom_y_ = denom_y;
  return m;
}

FrameMapping FrameMapping::For(const ScatterRanges& ranges, const ScatterData& data,
                               ReferenceSize reference, bool full_scaling, float common_scale) {
  if (!data.HasPoints()) return FrameMapping{};
  if (data.point_colours == nullptr) return Plain(ranges);
  return Coloured(ranges, data.count, reference, full_scaling, common_scale);
}

CubePoint FrameMapping::Mapped(const Point3f& p) const {
  CubePoint c;
  if (coloured_) {
    c.x = (p.x - min_x_ - half_dx_) / denom_x_;
    c.y = (p.y - min_y_ - half_dy_) / denom_y_;
    c.z = span_z_ != 0.0f ? (p.z - min_z_) / span_z_ - 0.5f : 0.0f;
  } else {
    c.x = span_x_ != 0.0f ? (p.x - min_x_) / span_x_ - 0.5f : 0.0f;
    c.y = span_y_ != 0.0f ? (max_y_ - p.y) / span_y_ - 0.5f : 0.0f;
    c.z = span_z_ != 0.0f ? (max_z_ - p.z) / span_z_ - 0.5f : 0.0f;
  }
  return c;
}

bool FrameMapping::Placed(const Point3f& p, CubePoint* out) const {
  if (!draws_) return false;
  CubePoint c = Mapped(p);
  if (coloured_) {
    c.y = -c.y;
    c.z = -c.z;
  }
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return false;
  *out = c;
  return true;
}

void SegmentBuffer::Reserve(std::size_t segments) {
  if (vertices.size() < segments * 6) vertices.resize(segments * 6);
  if (colours.size() < segments * 8) colours.resize(segments * 8);
}

void SegmentBuffer::Add(const float from[3], const float to[3], COLORREF colour) {
  Reserve(segment_count + 1);
  WriteSegment(vertices.data() + segment_count * 6, colours.data() + segment_count * 8, from, to,
               colour);
  ++segment_count;
}

void BuildColouredFrame(const FrameMapping& mapping, const ScatterData& data,
                        std::vector<LineInfo>& records, SegmentBuffer& segments) {
  records.clear();
  segments.Reset();
  if (!mapping.draws() || !mapping.coloured() || !data.HasPoints() ||
      data.point_colours == nullptr) {
    return;
  }
  const std::size_t n = static_cast<std::size_t>(data.count);
  records.resize(n);
  segments.Reserve(n);
  float* vertex = segments.vertices.data();
  std::uint8_t* colour = segments.colours.data();
  std::size_t drawn = 0;

  // Point 0 starts from outside the cube; the dialog's point 0 is always pen-up.
  float prev_x = -1.0f, prev_y = -1.0f, prev_z = -1.0f, prev_raw_z = -1.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const Point3f& p = data.points[i];
    const CubePoint m = mapping.Mapped(p);
    const COLORREF c = data.point_colours[i];
    LineInfo& r = records[i];
    r.prev_x = prev_x;
    r.prev_y = -prev_y;
    r.prev_z = prev_z;
    r.prev_raw_z = prev_raw_z;
    r.x = m.x;
    r.y = -m.y;
    r.z = m.z;
    r.raw_z = p.z;
    r.colour = c;
    if (p.z != 0.0f) {
      const float from[3] = {r.prev_x, r.prev_y, -r.prev_z};
      const float to[3] = {r.x, r.y, -r.z};
      // x - x is 0 for every finite x and NaN for infinities and NaN.
      const float finite_test = (from[0] - from[0]) + (from[1] - from[1]) + (from[2] - from[2]) +
                                (to[0] - to[0]) + (to[1] - to[1]) + (to[2] - to[2]);
      if (finite_test == 0.0f) {
        WriteSegment(vertex, colour, from, to, c);
        vertex += 6;
        colour += 8;
        ++drawn;
      }
    }
    prev_x = m.x;
    prev_y = m.y;
    prev_z = m.z;
    prev_raw_z = p.z;
  }
  segments.segment_count = drawn;
}

void BuildPlainFrame(const FrameMapping& mapping, const ScatterData& data,
                     std::vector<float>& positions) {
  positions.clear();
  if (!mapping.draws() || mapping.coloured() || !data.HasPoints()) return;
  positions.reserve(static_cast<std::size_t>(data.count) * 3);
  for (std::int32_t i = 0; i < data.count; ++i) {
    CubePoint c;
    if (!mapping.Placed(data.points[i], &c)) continue;
    positions.push_back(c.x);
    positions.push_back(c.y);
    positions.push_back(c.z);
  }
}
