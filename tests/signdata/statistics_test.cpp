// Total time, the stroke table and the five rectangles.

#include <gtest/gtest.h>

#include "signdata/raw_data.h"
#include "tests/signdata/signdata_test_support.h"

namespace {

using namespace signdatatest;
using Points = std::vector<_tagSIGPOINTDATA>;

TEST(StrokeStatistics, TotalTimeIsLastMinusFirst) {
  CRawData record;
  ASSERT_TRUE(
      record.SetPoints(Points{P(1, 1, 5, 0), P(2, 2, 5, 4), P(3, 3, 5, 8), P(4, 4, 5, 20)}));
  EXPECT_EQ(record.GetTotalTime(), 20u);
  ASSERT_TRUE(record.SetPoints(Points{P(1, 1, 5, 1000), P(2, 2, 5, 1030)}));
  EXPECT_EQ(record.GetTotalTime(), 30u);
}

TEST(StrokeStatistics, TableHoldsTheFirst800Strokes) {
  // 900 strokes of two points each; stroke s starts at point 2s with a pen-up point.
  Points points;
  for (std::uint32_t s = 0; s < 900; ++s) {
    const auto x = static_cast<std::int32_t>(1000 + s);
    points.push_back(P(x + 5, 70, s == 0 ? 9 : 0, 2 * s));
    points.push_back(P(x, 60 + static_cast<std::int32_t>(s % 3), 9, 2 * s + 1));
  }
  CRawData record;
  ASSERT_TRUE(record.SetPoints(points));
  const auto table = record.GetStrokeTable();
  ASSERT_EQ(table.size(), 800u);
  EXPECT_EQ(table[0].minX, 1000u);
  EXPECT_EQ(table[799].minX, 1799u);
  EXPECT_EQ(table[799].minY, 60u + 799 % 3);
  // The first point of stroke 801 (index 1600, time 1600) still counts in the total time.
  EXPECT_EQ(record.GetTotalTime(), 1600u);
}

TEST(StrokeStatistics, StrokeMinimaCompareUnsigned) {
  CRawData record;
  ASSERT_TRUE(record.SetPoints(Points{P(-5, 3, 9, 0), P(10, 4, 9, 4)}));
  EXPECT_EQ(record.GetStrokeTable()[0].minX, 10u);  // -5 is 4294967291 unsigned
  EXPECT_EQ(record.GetStrokeTable()[1].minX, 0xFFFFFFFFu);
}

TEST(Rectangles, BoundingRectangle) {
  struct Case {
    const char* what;
    Points points;
    Rect32 expected;
  };
  const Case cases[] = {
      {"signed extent", {P(10, 20, 1, 0), P(-3, 40, 1, 4), P(25, -7, 1, 8)}, {-3, -7, 25, 40}},
      {"right and bottom start at 0", {P(-10, -20, 1, 0), P(-5, -8, 1, 4)}, {-10, -20, 0, 0}},
      // The point at (0, 0) is not counted, so the last point lies beyond the accessors.
      {"all-zero points are skipped",
       {P(50, 60, 1, 0), P(0, 0, 0, 4), P(70, 65, 1, 8), P(90, 95, 1, 12)},
       {50, 60, 70, 65}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRawData record;
    ASSERT_TRUE(record.SetPoints(c.points));
    Rect32 r;
    EXPECT_TRUE(record.GetBoundingRect(r));
    EXPECT_EQ(r, c.expected);
  }
  CRawData empty;
  Rect32 r;
  empty.GetBoundingRect(r);
  EXPECT_EQ(r, (Rect32{INT32_MAX, INT32_MAX, 0, 0}));
  EXPECT_TRUE(r.IsEmpty());
}

TEST(Rectangles, AxisRectanglesAbsoluteAndStrokeRelative) {
  // Two strokes: x 100 ... 150 and 300 ... 320; y 40 ... 47 and 80 ... 85.
  const Points points = {P(100, 40, 5, 0),  P(150, 47, 5, 4),  P(120, 45, 5, 8),
                         P(300, 80, 0, 12), P(320, 85, 5, 16), P(310, 81, 5, 20)};
  CRawData absolute;
  ASSERT_TRUE(absolute.SetPoints(points));
  Rect32 r;
  EXPECT_TRUE(absolute.GetXRect(r, false));
  EXPECT_EQ(r, (Rect32{0, 100, 6, 320}));
  EXPECT_TRUE(absolute.GetYRect(r, false));
  EXPECT_EQ(r, (Rect32{0, 40, 6, 85}));
  EXPECT_TRUE(absolute.GetXRect(r, true));  // cached: the flag of this call does not matter
  EXPECT_EQ(r, (Rect32{0, 100, 6, 320}));

  CRawData relative;
  ASSERT_TRUE(relative.SetPoints(points));
  EXPECT_TRUE(relative.GetXRect(r, true));
  EXPECT_EQ(r, (Rect32{0, 0, 6, 50}));
  EXPECT_TRUE(relative.GetYRect(r, true));
  EXPECT_EQ(r, (Rect32{0, 0, 6, 7}));

  CRawData flat;
  ASSERT_TRUE(flat.SetPoints(Points{P(5, 9, 1, 0), P(5, 9, 1, 4)}));
  EXPECT_FALSE(flat.GetXRect(r, false));  // height below 1
  EXPECT_EQ(r, (Rect32{0, 5, 2, 5}));
}

TEST(Rectangles, PressureRectangle) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> pressures;
    Rect32 expected;
  };
  const Case cases[] = {
      {"range of the non-zero pressures", {900, 120, 0, 480, 300}, {0, 120, 5, 480}},
      {"all equal", {200, 200, 200, 200}, {0, 199, 4, 200}},
      {"none non-zero", {7, 0, 0}, {0, 0, 3, 1}},  // point 0 reads as 0
      {"equal and below 1", {5, -4, -4}, {0, 0, 3, -4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Points points;
    for (std::size_t i = 0; i < c.pressures.size(); ++i) {
      points.push_back(P(10, static_cast<std::int32_t>(i) + 1, c.pressures[i],
                         4 * static_cast<std::uint32_t>(i)));
    }
    CRawData record;
    ASSERT_TRUE(record.SetPoints(points));
    Rect32 r;
    EXPECT_TRUE(record.GetPressureRect(r));
    EXPECT_EQ(r, c.expected);
  }
}

TEST(Rectangles, VelocityRectangle) {
  struct Case {
    const char* what;
    Points points;
    Rect32 expected;
    bool closed;
    double distanceSum;
  };
  const Case cases[] = {
      // r = 5 + 10 = 15 over dt = 12 ms: speed 12.5.
      {"distances from the window's anchor",
       {P(10, 10, 9, 0), P(13, 14, 9, 5), P(16, 18, 9, 12)},
       {0, 0, 12, 12},
       true,
       0 + 5 + 15},
      {"no window longer than 10 ms",
       {P(10, 10, 9, 0), P(13, 14, 9, 5), P(16, 18, 9, 10)},
       {0, 0, 10, 0},
       false,
       20},
      // The window that ends at a pen-up point after more than 10 ms gives speed 0.
      {"pen-up restarts before the speed",
       {P(0, 1, 9, 0), P(30, 41, 9, 5), P(60, 81, 0, 20)},
       {0, 0, 20, 0},
       true,
       50 + 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRawData record;
    ASSERT_TRUE(record.SetPoints(c.points));
    Rect32 r;
    EXPECT_EQ(record.GetVelocityRect(&r), c.closed);
    EXPECT_EQ(r, c.expected);
    EXPECT_DOUBLE_EQ(record.GetDistanceSum(), c.distanceSum);
  }
}

TEST(Rectangles, WideCoordinatesDoNotOverflow) {
  const Points points = {P(INT32_MIN, INT32_MIN, 5, 0), P(INT32_MAX, INT32_MAX, 5, 20),
                         P(INT32_MIN, 0, 0, 40), P(INT32_MAX, 7, 5, 60)};
  CRawData record;
  ASSERT_TRUE(record.SetPoints(points));
  Rect32 r;
  EXPECT_TRUE(record.GetVelocityRect(&r));
  EXPECT_EQ(r.bottom, INT32_MAX);  // the speed is clamped
  EXPECT_TRUE(record.GetXRect(r, true));
  EXPECT_TRUE(record.GetBoundingRect(r));
  EXPECT_EQ(r, (Rect32{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
}

}  // namespace
