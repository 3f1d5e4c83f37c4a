#pragma once
// The data side of the scatter graph: value ranges of the three axes, the scale, and the
// mapping of a signature's points into the unit cube that a frame draws. No GL here, so a frame's
// CPU work is measured and tested on its own.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glview/core/colorref.h"
#include "glview/core/point3f.h"

struct AxisRange {
  float minimum = -0.5f;
  float maximum = 0.5f;
  std::int32_t auto_range = 1;

  float Span() const { return maximum - minimum; }
  bool Contains(float v) const { return minimum <= v && v <= maximum; }
};

struct ScatterRanges {
  AxisRange x;
  AxisRange y;
  AxisRange z;

  bool IsInRange(float px, float py, float pz) const {
    return x.Contains(px) && y.Contains(py) && z.Contains(pz);
  }
  bool AnyAuto() const { return x.auto_range || y.auto_range || z.auto_range; }
};

// What the view was given: the arrays stay the caller's.
struct ScatterData {
  std::int32_t count = 0;
  const Point3f* points = nullptr;
  COLORREF colour = 0x00FF00;
  const COLORREF* point_colours = nullptr;

  bool HasPoints() const { return points != nullptr && count > 0; }
};

// The pixel size of the view's area, against which the scale is measured.
struct ReferenceSize {
  std::int32_t width = 1024;
  std::int32_t height = 768;
};

// Fewer points than this draw nothing but the axes.
inline constexpr std::int32_t kMinimumDrawnPoints = 8;

// The larger of (y span / reference height) and (x span / reference width); a zero reference
// side adds nothing, and a result that is not finite is 0.
float ScaleOfRanges(const ScatterRanges& ranges, ReferenceSize reference);

// The box around a set of points, as the ranges are fitted to it: the top of z starts at the
// side's maximum pressure, so the z axis always reaches it.
struct PointBounds {
  explicit PointBounds(std::int32_t side_max_pressure);
  void Add(const Point3f& p);

  bool any = false;  // a point was added
  float min_x, max_x, min_y, max_y, min_z, max_z;
};

// Sets `axis` to `lo` ... `hi`, rounded outwards to 5 significant digits.
void FitAxis(AxisRange& axis, float lo, float hi);

// Fits the ranges of every auto-ranged axis to the counted points (all, or those whose mask
// entry is not 0), rounded outwards to 5 significant digits. The top of the z range is at least
// the side's maximum pressure. Points that are not finite are not counted; when no point counts,
// the ranges stay as they were. Returns the scale of the resulting ranges.
float ComputeScatterRange(ScatterRanges& ranges, const ScatterData& data, const std::int32_t* mask,
                          std::int32_t side_max_pressure, ReferenceSize reference);

struct CubePoint {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// How one frame places points in the cube.
//  - Coloured (the view has point colours): x and y share one scale, so the trace keeps its
//    proportions; z spans the cube; the scene's y and z are the mapped values negated.
//  - Plain (one colour): each axis spans the cube on its own.
// An axis of zero span maps every value to the middle of the cube.
class FrameMapping {
 public:
  static FrameMapping Plain(const ScatterRanges& ranges);
  // The scale is the ranges' own; with full scaling off, the owner's common scale replaces it,
  // unless that one is not a positive finite number.
  static FrameMapping Coloured(const ScatterRanges& ranges, std::int32_t count,
                               ReferenceSize reference, bool full_scaling, float common_scale);
  static FrameMapping For(const ScatterRanges& ranges, const ScatterData& data,
                          ReferenceSize reference, bool full_scaling, float common_scale);

  // False when this frame draws no data at all.
  bool draws() const { return draws_; }
  bool coloured() const { return coloured_; }

  // The mapped coordinates of a point before the scene's sign flips: (x', y', z').
  CubePoint Mapped(const Point3f& p) const;
  // Where the point appears in the scene; false when it is not a finite position.
  bool Placed(const Point3f& p, CubePoint* out) const;

 private:
  bool draws_ = false;
  bool coloured_ = false;
  float min_x_ = 0, min_y_ = 0, min_z_ = 0;
  float max_y_ = 0, max_z_ = 0;
  float half_dx_ = 0, half_dy_ = 0;
  float span_x_ = 0, span_y_ = 0, span_z_ = 0;  // denominators; 0 for an axis without span
  float denom_x_ = 0, denom_y_ = 0;             // coloured: scale × reference side
};

// One point of a coloured frame: the end points of its segment, in scene coordinates for x and
// y, and the mapped z with the raw pressure beside it.
struct LineInfo {
  float prev_x, prev_y, prev_z, prev_raw_z;
  float x, y, z, raw_z;
  COLORREF colour;
};

// The segments of a frame, laid out for glDrawArrays(GL_LINES): three floats and four colour
// bytes per vertex, two vertices per segment. The vectors only grow, so a frame of the same
// size allocates nothing.
struct SegmentBuffer {
  std::vector<float> vertices;
  std::vector<std::uint8_t> colours;
  std::size_t segment_count = 0;

  void Reset() { segment_count = 0; }
  void Reserve(std::size_t segments);
  void Add(const float from[3], const float to[3], COLORREF colour);
};

// One coloured frame: a record per point, and a segment ending at every pen-down point (raw
// pressure not 0), starting at the point before it; point 0 starts from the corner (-1, 1, 1).
// Segments with an end that is not finite are left out. Fewer than eight points, a zero
// reference side or a zero scale draw nothing.
void BuildColouredFrame(const FrameMapping& mapping, const ScatterData& data,
                        std::vector<LineInfo>& records, SegmentBuffer& segments);

// One plain frame: the scene position of every finite point, three floats each.
void BuildPlainFrame(const FrameMapping& mapping, const ScatterData& data,
                     std::vector<float>& positions);
