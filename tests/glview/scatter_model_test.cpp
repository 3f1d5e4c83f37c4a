// Significant-digit rounding, the ranges and the scale, the rotation from a drag, and the
// mapping of one coloured frame.

#include "glview/core/scatter_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "glview/core/mouse_rotation.h"
#include "glview/core/significant.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Significant, RoundsOutwardsToNDigits) {
  struct Case {
    float x;
    int n;
    float up;
    float down;
  };
  const Case cases[] = {
      {123.456f, 5, 123.46f, 123.45f},
      {-123.456f, 5, -123.45f, -123.46f},
      {0.0f, 5, 0.0f, 0.0f},
      {100.0f, 5, 100.0f, 100.0f},
      {1023.0f, 5, 1023.0f, 1023.0f},
      // Below 1 the digits count from trunc(log10 |x|) + 1: one digit fewer.
      {0.000123456f, 3, 0.00013f, 0.00012f},
      {10.25f, 5, 10.25f, 10.25f},
      {98765.4f, 2, 99000.0f, 98000.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(RoundUpSignificant(c.x, c.n), c.up) << c.x;
    EXPECT_FLOAT_EQ(RoundDownSignificant(c.x, c.n), c.down) << c.x;
  }
}

TEST(Significant, NonFiniteAndExtremeValuesStayFinite) {
  EXPECT_TRUE(std::isnan(RoundUpSignificant(kNaN, 5)));
  EXPECT_EQ(RoundDownSignificant(kInf, 5), kInf);
  const float top = std::numeric_limits<float>::max();
  EXPECT_TRUE(std::isfinite(RoundUpSignificant(top, 5)));
  EXPECT_TRUE(std::isfinite(RoundDownSignificant(-top, 5)));
}

TEST(Rotation, ThirtyPixelsTurnTenDegrees) {
  MouseRotation r;
  ASSERT_TRUE(r.ButtonDown(100, 100));
  ASSERT_TRUE(r.Move(130, 100));  // 30 px to the right: about y
  EXPECT_FLOAT_EQ(r.angle_y, 10.0f);
  EXPECT_FLOAT_EQ(r.angle_x, 0.0f);
  ASSERT_TRUE(r.Move(130, 70));  // 30 px up: about x
  EXPECT_FLOAT_EQ(r.angle_x, -10.0f);
  r.ButtonUp();
  EXPECT_EQ(r.dragging, 0);
  EXPECT_EQ(r.last_x, 0);
  EXPECT_EQ(r.last_y, 0);
  EXPECT_FALSE(r.Move(500, 500));  // no drag, no turn
  EXPECT_FLOAT_EQ(r.angle_y, 10.0f);

  r.enabled = 0;
  EXPECT_FALSE(r.ButtonDown(0, 0));
  EXPECT_FALSE(r.Move(30, 0));
  EXPECT_FLOAT_EQ(r.angle_y, 10.0f);
}

TEST(Rotation, ExtremeCoordinatesDoNotOverflow) {
  MouseRotation r;
  r.ButtonDown(std::numeric_limits<std::int32_t>::min(), 0);
  r.Move(std::numeric_limits<std::int32_t>::max(), 0);
  EXPECT_TRUE(std::isfinite(r.angle_y));
  EXPECT_GT(r.angle_y, 1.0e9f);
}

TEST(Ranges, FitTheCountedPointsAndTheSideMaximum) {
  const std::vector<Point3f> points = {
      {10.25f, 20.7f, 0.0f}, {123.456f, 5.0f, 300.0f}, {50.0f, 400.25f, 700.0f}};
  ScatterData data{3, points.data(), 0x00FFFF, nullptr};
  ScatterRanges ranges;
  const float scale = ComputeScatterRange(ranges, data, nullptr, 1023, {1000, 500});
  EXPECT_FLOAT_EQ(ranges.x.minimum, 10.25f);
  EXPECT_FLOAT_EQ(ranges.x.maximum, 123.46f);
  EXPECT_FLOAT_EQ(ranges.y.minimum, 5.0f);
  EXPECT_FLOAT_EQ(ranges.y.maximum, 400.25f);
  EXPECT_FLOAT_EQ(ranges.z.minimum, 0.0f);
  EXPECT_FLOAT_EQ(ranges.z.maximum, 1023.0f);  // no point reaches the side maximum
  EXPECT_FLOAT_EQ(scale, (400.25f - 5.0f) / 500.0f);

  // A larger point than the side maximum raises z; x alone decides the scale when it is wider.
  const std::vector<Point3f> wide = {{0, 0, 0}, {5000, 10, 2000}};
  ScatterRanges r2;
  const float s2 =
      ComputeScatterRange(r2, {2, wide.data(), 0, nullptr}, nullptr, 1023, {1000, 500});
  EXPECT_FLOAT_EQ(r2.z.maximum, 2000.0f);
  EXPECT_FLOAT_EQ(s2, 5.0f);
}

TEST(Ranges, MaskAutoFlagsAndUncountedRecords) {
  const std::vector<Point3f> points = {{0, 0, 0}, {10, 10, 10}, {1000, 1000, 1000}};
  const std::int32_t mask[] = {1, 1, 0};
  ScatterRanges ranges;
  ranges.y.auto_range = 0;
  ranges.y.minimum = -7.0f;
  ranges.y.maximum = 7.0f;
  ComputeScatterRange(ranges, {3, points.data(), 0, nullptr}, mask, 0, {1024, 768});
  EXPECT_FLOAT_EQ(ranges.x.maximum, 10.0f);  // the masked point does not count
  EXPECT_FLOAT_EQ(ranges.y.minimum, -7.0f);  // not auto-ranged: untouched
  EXPECT_FLOAT_EQ(ranges.y.maximum, 7.0f);

  // A record with no counted point (all masked, none given, or none finite) keeps its ranges.
  const std::int32_t none[] = {0, 0, 0};
  ScatterRanges before;
  ScatterRanges r = before;
  float s = ComputeScatterRange(r, {3, points.data(), 0, nullptr}, none, 1023, {1024, 768});
  EXPECT_FLOAT_EQ(r.z.minimum, before.z.minimum);
  EXPECT_FLOAT_EQ(r.z.maximum, before.z.maximum);
  EXPECT_TRUE(std::isfinite(s));
  s = ComputeScatterRange(r, {0, nullptr, 0, nullptr}, nullptr, 1023, {1024, 768});
  EXPECT_FLOAT_EQ(r.x.maximum, 0.5f);
  EXPECT_FLOAT_EQ(s, 1.0f / 768.0f);
  const std::vector<Point3f> bad = {{kNaN, 1, 1}, {kInf, 2, 2}, {3, 3, -kInf}};
  ComputeScatterRange(r, {3, bad.data(), 0, nullptr}, nullptr, 1023, {1024, 768});
  EXPECT_FLOAT_EQ(r.x.minimum, -0.5f);
  EXPECT_FLOAT_EQ(r.x.maximum, 0.5f);

  // NaN among good points is passed over.
  const std::vector<Point3f> mixed = {{kNaN, 0, 0}, {1, 2, 3}, {4, 5, 6}};
  ScatterRanges m;
  ComputeScatterRange(m, {3, mixed.data(), 0, nullptr}, nullptr, 0, {1024, 768});
  EXPECT_FLOAT_EQ(m.x.minimum, 1.0f);
  EXPECT_FLOAT_EQ(m.x.maximum, 4.0f);
}

TEST(Ranges, ZeroReferenceSidesGiveNoInfiniteScale) {
  ScatterRanges r;
  EXPECT_FLOAT_EQ(ScaleOfRanges(r, {0, 100}), 1.0f / 100.0f);
  EXPECT_FLOAT_EQ(ScaleOfRanges(r, {200, 0}), 1.0f / 200.0f);
  EXPECT_FLOAT_EQ(ScaleOfRanges(r, {0, 0}), 0.0f);
}

// A signature-like test record: point 0 pen-up at the origin, then a pen-down stroke.
struct Trace {
  std::vector<Point3f> points;
  std::vector<COLORREF> colours;
  ScatterData data() const {
    return {static_cast<std::int32_t>(points.size()), points.data(), 0x00FFFF, colours.data()};
  }
};

Trace MakeTrace(int n, float width, float height) {
  Trace t;
  for (int i = 0; i < n; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(n - 1);
    t.points.push_back({f * width, f * height, i == 0 ? 0.0f : 100.0f + 10.0f * i});
  }
  t.colours.assign(t.points.size(), 0x00FFFF);
  return t;
}

struct Frame {
  std::vector<LineInfo> records;
  SegmentBuffer segments;
};

Frame Build(const Trace& t, ReferenceSize ref = {400, 300}, bool full = true, float common = 0) {
  ScatterRanges ranges;
  ComputeScatterRange(ranges, t.data(), nullptr, 1023, ref);
  Frame f;
  BuildColouredFrame(FrameMapping::For(ranges, t.data(), ref, full, common), t.data(), f.records,
                     f.segments);
  return f;
}

TEST(ColouredFrame, SevenPointsDrawNothingEightDraw) {
  EXPECT_EQ(Build(MakeTrace(7, 100, 50)).segments.segment_count, 0u);
  const Frame eight = Build(MakeTrace(8, 100, 50));
  EXPECT_EQ(eight.records.size(), 8u);
  EXPECT_EQ(eight.segments.segment_count, 7u);  // point 0 is pen-up
  EXPECT_EQ(Build(MakeTrace(8, 100, 50), {0, 300}).segments.segment_count, 0u);
  // All points in one place: zero scale, nothing drawn.
  Trace still = MakeTrace(8, 0, 0);
  EXPECT_EQ(Build(still).segments.segment_count, 0u);
}

TEST(ColouredFrame, SegmentsBreakAtPenUpAndKeepProportions) {
  Trace t = MakeTrace(10, 400, 100);
  t.points[5].z = 0.0f;  // pen lifted at point 5
  const Frame f = Build(t);
  ASSERT_EQ(f.records.size(), 10u);
  // Points 1 … 9 draw except 5: eight segments; the one ending at 6 starts at 5.
  ASSERT_EQ(f.segments.segment_count, 8u);
  const float* v = f.segments.vertices.data();
  const LineInfo& r5 = f.records[5];
  const LineInfo& r6 = f.records[6];
  EXPECT_FLOAT_EQ(r6.prev_x, r5.x);
  EXPECT_FLOAT_EQ(r6.prev_y, r5.y);
  const float* seg_to_6 = v + 4 * 6;  // segments end at 1, 2, 3, 4, 6, …
  EXPECT_FLOAT_EQ(seg_to_6[0], r5.x);
  EXPECT_FLOAT_EQ(seg_to_6[3], r6.x);

  // x spans the cube (x decides the scale); y keeps the proportion 100 / 400 of the pixels.
  const LineInfo& first = f.records[0];
  const LineInfo& last = f.records[9];
  EXPECT_NEAR(first.x, -0.5f, 1e-5f);
  EXPECT_NEAR(last.x, 0.5f, 1e-5f);
  const float y_extent = first.y - last.y;  // y is negated: the pen goes down the screen
  EXPECT_NEAR(y_extent * 300.0f, (last.x - first.x) * 400.0f * (100.0f / 400.0f), 1e-2f);
  // Highest pressure is deepest: the drawn z is the negated mapped z.
  EXPECT_LT(-last.z, -f.records[1].z);
  // Colours reach the buffer as RGBA bytes: yellow.
  EXPECT_EQ(f.segments.colours[0], 255);
  EXPECT_EQ(f.segments.colours[1], 255);
  EXPECT_EQ(f.segments.colours[2], 0);
  EXPECT_EQ(f.segments.colours[3], 255);
}

TEST(ColouredFrame, PenDownPointZeroStartsFromTheOutsideCorner) {
  Trace t = MakeTrace(8, 100, 50);
  t.points[0].z = 50.0f;
  const Frame f = Build(t);
  ASSERT_EQ(f.segments.segment_count, 8u);
  const float* v = f.segments.vertices.data();
  EXPECT_FLOAT_EQ(v[0], -1.0f);
  EXPECT_FLOAT_EQ(v[1], 1.0f);
  EXPECT_FLOAT_EQ(v[2], 1.0f);
}

TEST(ColouredFrame, CommonScaleAppliesWhenFullScalingIsOff) {
  const Trace big = MakeTrace(20, 400, 300);
  const Trace small = MakeTrace(20, 100, 75);
  ScatterRanges rb, rs;
  const float sb = ComputeScatterRange(rb, big.data(), nullptr, 1023, {400, 300});
  const float ss = ComputeScatterRange(rs, small.data(), nullptr, 1023, {400, 300});
  const float common = std::max(sb, ss);
  auto x_extent = [](const Frame& f) { return f.records.back().x - f.records.front().x; };
  // Full scaling: each fills its view.
  EXPECT_NEAR(x_extent(Build(big)), 1.0f, 1e-4f);
  EXPECT_NEAR(x_extent(Build(small)), 1.0f, 1e-4f);
  // Common scale: the small one shows at a quarter of the big one.
  EXPECT_NEAR(x_extent(Build(big, {400, 300}, false, common)), 1.0f, 1e-4f);
  EXPECT_NEAR(x_extent(Build(small, {400, 300}, false, common)), 0.25f, 1e-3f);
  // A common scale that is not usable falls back to the view's own.
  EXPECT_NEAR(x_extent(Build(small, {400, 300}, false, 0.0f)), 1.0f, 1e-4f);
  EXPECT_NEAR(x_extent(Build(small, {400, 300}, false, kNaN)), 1.0f, 1e-4f);
}

TEST(ColouredFrame, ZeroPressureRangeAndNonFinitePoints) {
  Trace flat = MakeTrace(10, 100, 50);
  for (auto& p : flat.points) p.z = p.z == 0.0f ? 0.0f : 1023.0f;
  ScatterRanges r;
  ComputeScatterRange(r, flat.data(), nullptr, 0, {400, 300});
  r.z.minimum = r.z.maximum;  // no z span at all
  Frame f;
  BuildColouredFrame(FrameMapping::For(r, flat.data(), {400, 300}, true, 0), flat.data(), f.records,
                     f.segments);
  ASSERT_EQ(f.segments.segment_count, 9u);
  for (std::size_t i = 0; i < f.segments.segment_count * 6; ++i) {
    EXPECT_TRUE(std::isfinite(f.segments.vertices[i])) << i;
  }
  EXPECT_FLOAT_EQ(f.records[3].z, 0.0f);  // the middle of the cube

  Trace bad = MakeTrace(10, 100, 50);
  bad.points[4].x = kNaN;
  bad.points[7].z = kInf;
  const Frame g = Build(bad);
  // Segments ending at 4, 5 (from 4), 7 and 8 (from 7) are left out.
  EXPECT_EQ(g.segments.segment_count, 9u - 4u);
  for (std::size_t i = 0; i < g.segments.segment_count * 6; ++i) {
    EXPECT_TRUE(std::isfinite(g.segments.vertices[i])) << i;
  }
}

TEST(ColouredFrame, ReusesItsBuffers) {
  const Trace t = MakeTrace(5000, 400, 300);
  ScatterRanges r;
  ComputeScatterRange(r, t.data(), nullptr, 1023, {400, 300});
  const FrameMapping m = FrameMapping::For(r, t.data(), {400, 300}, true, 0);
  Frame f;
  BuildColouredFrame(m, t.data(), f.records, f.segments);
  const auto* records = f.records.data();
  const auto* vertices = f.segments.vertices.data();
  const auto* colours = f.segments.colours.data();
  BuildColouredFrame(m, t.data(), f.records, f.segments);
  EXPECT_EQ(f.records.data(), records);
  EXPECT_EQ(f.segments.vertices.data(), vertices);
  EXPECT_EQ(f.segments.colours.data(), colours);
  EXPECT_EQ(f.segments.segment_count, 4999u);
}

TEST(PlainFrame, EachAxisSpansTheCube) {
  const std::vector<Point3f> points = {{0, 0, 0}, {10, 20, 30}, {kNaN, 1, 1}};
  ScatterRanges r;
  r.x = {0, 10, 0};
  r.y = {0, 20, 0};
  r.z = {0, 0, 0};  // no span: middle
  std::vector<float> positions;
  BuildPlainFrame(FrameMapping::Plain(r), {3, points.data(), 0xFF, nullptr}, positions);
  ASSERT_EQ(positions.size(), 6u);  // the NaN point is left out
  EXPECT_FLOAT_EQ(positions[0], -0.5f);
  EXPECT_FLOAT_EQ(positions[1], 0.5f);  // y runs from the top
  EXPECT_FLOAT_EQ(positions[2], 0.0f);
  EXPECT_FLOAT_EQ(positions[3], 0.5f);
  EXPECT_FLOAT_EQ(positions[4], -0.5f);
}

}  // namespace
