// The measures behind the biometric charts, as tables over small synthetic signatures.

#include "graph/biometric_series.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/graph/graph_test_support.h"

namespace {

using graph::SampleView;
using graph::SeriesAxis;
using graph::SeriesMark;
using graph::SeriesPoint;
using graphtest::P;

constexpr SeriesMark kUp = SeriesMark::kPenUp;
constexpr SeriesMark kStart = SeriesMark::kStrokeStart;
constexpr SeriesMark kPt = SeriesMark::kPoint;

void ExpectSeries(const std::vector<SeriesPoint>& actual,
                  const std::vector<SeriesPoint>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "sample " << i);
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9);
    EXPECT_NEAR(actual[i].value, expected[i].value, 1e-9);
    EXPECT_EQ(actual[i].mark, expected[i].mark);
  }
}

TEST(VelocitySeries, SegmentsCloseAtEverySampleFurtherApartThanOneMillisecond) {
  // Samples at 0, 4, 8 ms, 10 points apart on a line; sample 0 is pen-up whatever it stores.
  std::vector<_tagSIGPOINTDATA> points = {P(100, 100, 50, 0), P(110, 100, 50, 4),
                                          P(120, 100, 50, 8)};
  SampleView samples(points);
  EXPECT_DOUBLE_EQ(graph::ComputeMaxVelocity(samples, 1.0), 2.5);
  EXPECT_DOUBLE_EQ(graph::ComputeMaxVelocity(samples, 2.0), 5.0);
  ExpectSeries(graph::VelocitySeries(samples, 1.0, SeriesAxis::kSampleIndex),
               {{0, 0, kUp}, {1, 2.5, kStart}, {2, 2.5, kPt}});
  ExpectSeries(graph::VelocitySeries(samples, 1.0, SeriesAxis::kTime),
               {{0, 0, kUp}, {4, 2.5, kStart}, {8, 2.5, kPt}});
}

TEST(VelocitySeries, TablesOfOpenSegmentsPenUpsAndTimeJumps) {
  struct Case {
    const char* name;
    std::vector<_tagSIGPOINTDATA> points;
    SeriesAxis axis;
    std::vector<SeriesPoint> expected;
    double maxVelocity;
  };
  const Case cases[] = {
      // A repeated time stamp leaves the segment open: the sample keeps the previous velocity
      // and, by time, the previous x. The next sample sums both distances from the reference.
      {"repeated time stamp",
       {P(100, 0, 0, 0), P(110, 0, 9, 4), P(120, 0, 9, 4), P(130, 0, 9, 8)},
       SeriesAxis::kTime,
       {{0, 0, kUp}, {4, 2.5, kStart}, {4, 2.5, kPt}, {8, (10.0 + 20.0) / 4.0, kPt}},
       7.5},
      // A pen-up sample resets the velocity: the next stroke's open first segment shows 0.
      {"pen-up resets",
       {P(100, 0, 0, 0), P(110, 0, 9, 4), P(120, 0, 0, 8), P(130, 0, 9, 9), P(140, 0, 9, 12)},
       SeriesAxis::kSampleIndex,
       {{0, 0, kUp},
        {1, 2.5, kStart},
        {2, 0, kUp},
        {3, 0, kStart},
        {4, 20.0 / 4.0 + 10.0 / 4.0, kPt}},
       7.5},
      // A decreasing time stamp makes the unsigned difference huge.
      {"decreasing time",
       {P(100, 0, 0, 0), P(110, 0, 9, 4), P(120, 0, 9, 2)},
       SeriesAxis::kTime,
       {{0, 0, kUp}, {4, 2.5, kStart}, {4.0 + 4294967294.0, 10.0 / 4294967294.0, kPt}},
       2.5},
      {"empty", {}, SeriesAxis::kTime, {}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleView samples(c.points);
    ExpectSeries(graph::VelocitySeries(samples, 1.0, c.axis), c.expected);
    EXPECT_DOUBLE_EQ(graph::ComputeMaxVelocity(samples, 1.0), c.maxVelocity);
  }
}

TEST(AccelerationSeries, SegmentsCloseOnlyAfterTenMilliseconds) {
  // Samples every 4 ms, 10 points apart: the segment closes at the third following sample
  // (12 ms), its sum holding the distances 10, 20 and 30 from the reference. A path-length
  // measure would give 30 points in 12 ms; this one gives 60.
  std::vector<_tagSIGPOINTDATA> points;
  for (int i = 0; i < 7; ++i) points.push_back(P(100 + 10 * i, 50, 9, 4u * i));
  SampleView samples(points);
  double v1 = 60.0 / 12.0;
  double a1 = v1 / 12.0;
  double a2 = (v1 - v1) / 24.0;
  ExpectSeries(graph::AccelerationSeries(samples, 1.0, SeriesAxis::kSampleIndex), {{0, 0, kUp},
                                                                                   {1, 0, kStart},
                                                                                   {2, 0, kPt},
                                                                                   {3, a1, kPt},
                                                                                   {4, a1, kPt},
                                                                                   {5, a1, kPt},
                                                                                   {6, a2, kPt}});
  ExpectSeries(graph::AccelerationSeries(samples, 1.0, SeriesAxis::kTime), {{0, 0, kUp},
                                                                            {0, 0, kStart},
                                                                            {0, 0, kPt},
                                                                            {12, a1, kPt},
                                                                            {12, a1, kPt},
                                                                            {12, a1, kPt},
                                                                            {24, a2, kPt}});
  graph::ValueRange range = graph::ComputeAccelerationRange(samples, 1.0);
  EXPECT_DOUBLE_EQ(range.minimum, 0.0);
  EXPECT_DOUBLE_EQ(range.maximum, a1);

  // The previous velocity and duration survive a pen-up sample: slowing down after a pen lift
  // gives a negative acceleration against the previous stroke's last segment.
  std::vector<_tagSIGPOINTDATA> lifted = {P(100, 0, 0, 0), P(220, 0, 9, 12), P(220, 0, 0, 16),
                                          P(230, 0, 9, 28)};
  graph::ValueRange liftedRange = graph::ComputeAccelerationRange(SampleView(lifted), 1.0);
  EXPECT_DOUBLE_EQ(liftedRange.maximum, (120.0 / 12.0) / 12.0);
  EXPECT_DOUBLE_EQ(liftedRange.minimum, (10.0 / 12.0 - 10.0) / 24.0);
  auto series = graph::AccelerationSeries(SampleView(lifted), 1.0, SeriesAxis::kSampleIndex);
  EXPECT_DOUBLE_EQ(series[3].value, liftedRange.minimum);
}

TEST(ElapsedSeries, PressureAndMotionOverTimeWithStrokeMarks) {
  std::vector<_tagSIGPOINTDATA> points = {P(100, 40, 77, 10), P(110, 45, 300, 14),
                                          P(120, 50, 310, 18), P(120, 50, 0, 22),
                                          P(130, 60, 320, 30)};
  SampleView samples(points);
  ExpectSeries(graph::PressureSeries(samples),
               {{0, 0, kUp}, {4, 300, kStart}, {8, 310, kPt}, {12, 0, kUp}, {20, 320, kStart}});
  ExpectSeries(graph::MotionSeries(samples, graph::Coordinate::kY),
               {{0, 40, kUp}, {4, 45, kStart}, {8, 50, kPt}, {12, 50, kUp}, {20, 60, kStart}});
  EXPECT_EQ(graph::LargestPressure(samples), 320);
  EXPECT_EQ(graph::LargestCoordinate(samples, graph::Coordinate::kX), 130);
  EXPECT_EQ(graph::LargestCoordinate(samples, graph::Coordinate::kY), 60);
  EXPECT_DOUBLE_EQ(graph::TotalElapsedTime(samples), 20.0);
  // Sample 0's stored pressure never counts.
  std::vector<_tagSIGPOINTDATA> first = {P(1, 1, 900, 0), P(2, 2, 5, 4)};
  EXPECT_EQ(graph::LargestPressure(SampleView(first)), 5);
  // Coordinates and sizes far apart do not overflow: distances are computed in double.
  std::vector<_tagSIGPOINTDATA> far = {P(INT32_MIN, INT32_MIN, 0, 0),
                                       P(INT32_MAX, INT32_MAX, 9, 2)};
  double expected = std::sqrt(2.0) * 4294967295.0 / 2.0;
  EXPECT_DOUBLE_EQ(graph::ComputeMaxVelocity(SampleView(far), 1.0), expected);
}

}  // namespace
