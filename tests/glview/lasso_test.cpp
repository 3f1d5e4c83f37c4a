// The lasso: point in polygon under the alternate fill rule, projection to client pixels and
// the ranges a selection zooms to.

#include "glview/core/lasso.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(PolygonContains, EvenOddRule) {
  const std::vector<LassoPoint> square = {{10, 10}, {110, 10}, {110, 110}, {10, 110}};
  EXPECT_TRUE(PolygonContains(square, 50, 50));
  EXPECT_TRUE(PolygonContains(square, 10, 10));
  EXPECT_FALSE(PolygonContains(square, 110, 50));
  EXPECT_FALSE(PolygonContains(square, 5, 50));
  EXPECT_FALSE(PolygonContains(square, 50, 200));

  // A concave "U": the notch is outside.
  const std::vector<LassoPoint> u = {{0, 0},  {30, 0},  {30, 100},  {70, 100},
                                     {70, 0}, {100, 0}, {100, 120}, {0, 120}};
  EXPECT_TRUE(PolygonContains(u, 10, 50));
  EXPECT_FALSE(PolygonContains(u, 50, 50));
  EXPECT_TRUE(PolygonContains(u, 50, 110));

  // A five-pointed star drawn in one stroke: the centre is covered twice, so it is outside.
  const std::vector<LassoPoint> star = {{100, 0}, {159, 181}, {5, 69}, {195, 69}, {41, 181}};
  EXPECT_FALSE(PolygonContains(star, 100, 100));
  EXPECT_TRUE(PolygonContains(star, 100, 30));

  // Two points enclose nothing.
  EXPECT_FALSE(PolygonContains({{0, 0}, {100, 100}}, 50, 50));
  EXPECT_FALSE(PolygonContains({}, 0, 0));
}

// Identity matrices over a 200 x 200 viewport: scene (-1 … 1) maps to pixels 0 … 200, y up.
ViewMatrices IdentityView() {
  ViewMatrices v;
  for (int i = 0; i < 4; ++i) {
    v.model[i * 5] = 1.0;
    v.projection[i * 5] = 1.0;
  }
  v.viewport = {0, 0, 200, 200};
  return v;
}

TEST(ProjectToClient, FlipsYAndRejectsWhatIsNoPixel) {
  const ViewMatrices v = IdentityView();
  LassoPoint p;
  ASSERT_TRUE(ProjectToClient({0.0f, 0.0f, 0.0f}, v, &p));
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 99);
  ASSERT_TRUE(ProjectToClient({-0.5f, 0.5f, 0.0f}, v, &p));
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 49);  // upper half of the scene: small client y

  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(ProjectToClient({nan, 0.0f, 0.0f}, v, &p));
  EXPECT_FALSE(ProjectToClient({1.0e30f, 0.0f, 0.0f}, v, &p));
  ViewMatrices flat = v;
  flat.projection[15] = 0.0;  // w = 0: no projection
  EXPECT_FALSE(ProjectToClient({0.0f, 0.0f, 0.0f}, flat, &p));
}

// Four clusters in the corners of the data, drawn by the plain (one-colour) mapping, so the
// cluster at small x and small y lands in the upper-left quarter of the viewport.
struct Clusters {
  std::vector<Point3f> points;
  ScatterData data() const {
    return {static_cast<std::int32_t>(points.size()), points.data(), 0xFF, nullptr};
  }
};

Clusters MakeClusters() {
  Clusters c;
  for (float cx : {0.0f, 1000.0f}) {
    for (float cy : {0.0f, 1000.0f}) {
      for (int i = 0; i < 5; ++i) {
        c.points.push_back({cx + 10.0f * i, cy + 5.0f * i, 100.0f + 20.0f * i});
      }
    }
  }
  return c;
}

const std::vector<LassoPoint> kUpperLeft = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

TEST(LassoSelection, ZoomsToThePointsInside) {
  const Clusters c = MakeClusters();
  ScatterRanges ranges;
  ComputeScatterRange(ranges, c.data(), nullptr, 0, {1024, 768});
  const FrameMapping mapping = FrameMapping::Plain(ranges);
  ASSERT_TRUE(SelectRangesInLasso(ranges, c.data(), mapping, IdentityView(), kUpperLeft, 0));
  EXPECT_FLOAT_EQ(ranges.x.minimum, 0.0f);
  EXPECT_FLOAT_EQ(ranges.x.maximum, 40.0f);
  EXPECT_FLOAT_EQ(ranges.y.minimum, 0.0f);
  EXPECT_FLOAT_EQ(ranges.y.maximum, 20.0f);
  EXPECT_FLOAT_EQ(ranges.z.minimum, 100.0f);
  EXPECT_FLOAT_EQ(ranges.z.maximum, 180.0f);
  EXPECT_EQ(ranges.x.auto_range, 0);
  EXPECT_EQ(ranges.y.auto_range, 0);
  EXPECT_EQ(ranges.z.auto_range, 0);

  // Once zoomed, a new range computation leaves the axes alone.
  ComputeScatterRange(ranges, c.data(), nullptr, 0, {1024, 768});
  EXPECT_FLOAT_EQ(ranges.x.maximum, 40.0f);
}

TEST(LassoSelection, SideMaximumTopsZAndOutOfRangePointsDoNotCount) {
  const Clusters c = MakeClusters();
  ScatterRanges ranges;
  ComputeScatterRange(ranges, c.data(), nullptr, 1023, {1024, 768});
  // Narrow x so that only x = 0, 10, 20 of the left clusters stay in range, then select the
  // whole view: points out of range do not count, even where they are drawn inside.
  ranges.x.maximum = 25.0f;
  const FrameMapping mapping = FrameMapping::Plain(ranges);
  const std::vector<LassoPoint> everything = {{-1, -1}, {201, -1}, {201, 201}, {-1, 201}};
  ASSERT_TRUE(SelectRangesInLasso(ranges, c.data(), mapping, IdentityView(), everything, 1023));
  EXPECT_FLOAT_EQ(ranges.x.minimum, 0.0f);
  EXPECT_FLOAT_EQ(ranges.x.maximum, 20.0f);
  EXPECT_FLOAT_EQ(ranges.y.maximum, 1010.0f);
  EXPECT_FLOAT_EQ(ranges.z.maximum, 1023.0f);
}

TEST(LassoSelection, NothingSelectedKeepsTheRanges) {
  const Clusters c = MakeClusters();
  ScatterRanges ranges;
  ComputeScatterRange(ranges, c.data(), nullptr, 0, {1024, 768});
  const ScatterRanges before = ranges;
  const FrameMapping mapping = FrameMapping::Plain(ranges);
  // Centre of the view: between the clusters.
  const std::vector<LassoPoint> middle = {{80, 80}, {120, 80}, {120, 120}, {80, 120}};
  EXPECT_FALSE(SelectRangesInLasso(ranges, c.data(), mapping, IdentityView(), middle, 0));
  EXPECT_FALSE(
      SelectRangesInLasso(ranges, c.data(), mapping, IdentityView(), {{0, 0}, {200, 200}}, 0));
  EXPECT_FALSE(SelectRangesInLasso(ranges, c.data(), mapping, IdentityView(), {}, 0));
  EXPECT_FLOAT_EQ(ranges.x.minimum, before.x.minimum);
  EXPECT_FLOAT_EQ(ranges.x.maximum, before.x.maximum);
  EXPECT_EQ(ranges.x.auto_range, 1);
}

TEST(LassoSelection, WorksOnTheColouredDrawing) {
  // The per-point-colour drawing (the one the analyser uses) places points by one shared
  // scale; the selection follows it. Points 0 … 9 run along a diagonal.
  std::vector<Point3f> points;
  for (int i = 0; i < 10; ++i) {
    points.push_back({100.0f * i, 100.0f * i, i == 0 ? 0.0f : 500.0f});
  }
  const std::vector<COLORREF> colours(points.size(), 0x00FFFF);
  const ScatterData data{10, points.data(), 0x00FFFF, colours.data()};
  ScatterRanges ranges;
  ComputeScatterRange(ranges, data, nullptr, 1023, {900, 900});
  const FrameMapping mapping = FrameMapping::For(ranges, data, {900, 900}, true, 0.0f);
  ASSERT_TRUE(mapping.coloured());
  // Point i sits at scene x = i / 9 - 0.5, y = 0.5 - i / 9: the first points land in the
  // upper-left quarter.
  ASSERT_TRUE(SelectRangesInLasso(ranges, data, mapping, IdentityView(), kUpperLeft, 1023));
  EXPECT_FLOAT_EQ(ranges.x.minimum, 0.0f);
  EXPECT_FLOAT_EQ(ranges.x.maximum, 400.0f);
  EXPECT_FLOAT_EQ(ranges.y.maximum, 400.0f);
  EXPECT_FLOAT_EQ(ranges.z.minimum, 0.0f);
  EXPECT_FLOAT_EQ(ranges.z.maximum, 1023.0f);
}

}  // namespace
