// The plot routines' drawing operations: pixels, stroke markers, data types and histograms.

#include "graph/plot_ops.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graph/color_schemes.h"
#include "graph/graph_settings.h"
#include "tests/graph/graph_test_support.h"

namespace {

using graph::PlotOp;
using graph::PlotOps;
using graph::SampleView;
using graph::SeriesAxis;
using graphtest::P;

constexpr graph::COLORREF kBlack = 0;

// Plot rectangle (100, 50) - (500, 300), base point (100, 300).
graph::PlotFrame Frame(std::uint32_t type, double xs = 1.0, double ys = 1.0) {
  graph::PlotFrame f;
  f.x0 = 100;
  f.yb = 300;
  f.xs = xs;
  f.ys = ys;
  f.plot = {100, 50, 500, 300};
  f.xMin = 0;
  f.xMax = 400 / xs;
  f.yMin = 0;
  f.yMax = 250 / ys;
  f.xAxisY = 300;
  f.plotColor = kBlack;
  f.type = type;
  f.plotStyle = kPlotLines;
  return f;
}

std::vector<PlotOp> Red(const PlotOps& ops) {
  std::vector<PlotOp> red;
  std::copy_if(ops.begin(), ops.end(), std::back_inserter(red),
               [](const PlotOp& op) { return op.color == graph::kMarkerRed; });
  return red;
}

PlotOp L(int x1, int y1, int x2, int y2, graph::COLORREF color = kBlack) {
  return {PlotOp::Kind::kLine, color, x1, y1, x2, y2};
}

TEST(BiometricPlots, VelocityLinesAndStrokeMarksFromTheSecondStrokeOn) {
  // Two strokes: samples 1-2 and 4-5, 4 ms apart, 8 points per step (velocity 2).
  std::vector<_tagSIGPOINTDATA> points = {P(100, 0, 0, 0),  P(108, 0, 9, 4),  P(116, 0, 9, 8),
                                          P(116, 0, 0, 12), P(124, 0, 9, 16), P(132, 0, 9, 20)};
  graph::PlotFrame frame = Frame(kGraphVelocityPoints, 10.0, 10.0);
  PlotOps byIndex;
  graph::AppendVelocityPlot(
      graph::VelocitySeries(SampleView(points), 1.0, SeriesAxis::kSampleIndex),
      SeriesAxis::kSampleIndex, frame, byIndex);
  EXPECT_EQ(byIndex, (PlotOps{L(101, 300, 111, 280), L(111, 280, 121, 280),
                              // pen-up at sample 3: no line, the next stroke starts at the base
                              L(131, 300, 141, 280), L(132, 280, 132, 50, graph::kMarkerRed),
                              L(141, 280, 151, 280)}));

  PlotOps byTime;
  frame = Frame(kGraphVelocityTime, 10.0, 10.0);
  graph::AppendVelocityPlot(graph::VelocitySeries(SampleView(points), 1.0, SeriesAxis::kTime),
                            SeriesAxis::kTime, frame, byTime);
  std::vector<PlotOp> red = Red(byTime);
  // By time a pen-up sample after the first stroke marks the previous x as well.
  ASSERT_EQ(red.size(), 2u);
  EXPECT_EQ(red[0], L(182, 300, 182, 50, graph::kMarkerRed));
  EXPECT_EQ(red[1], L(222, 280, 222, 50, graph::kMarkerRed));

  // One stroke only: no marks at all.
  std::vector<_tagSIGPOINTDATA> single(points.begin(), points.begin() + 3);
  PlotOps one;
  graph::AppendVelocityPlot(graph::VelocitySeries(SampleView(single), 1.0, SeriesAxis::kTime),
                            SeriesAxis::kTime, frame, one);
  EXPECT_TRUE(Red(one).empty());
  EXPECT_EQ(one.size(), 2u);
}

TEST(BiometricPlots, AccelerationMarksAStrokeStartWithAFullHeightLine) {
  std::vector<_tagSIGPOINTDATA> points = graphtest::Strokes(2, 4);
  graph::PlotFrame frame = Frame(kGraphAccelerationPoints, 10.0, 10.0);
  SampleView samples(points);
  graph::ValueRange range = graph::ComputeAccelerationRange(samples, 1.0);
  PlotOps ops;
  graph::AppendAccelerationPlot(graph::AccelerationSeries(samples, 1.0, SeriesAxis::kSampleIndex),
                                SeriesAxis::kSampleIndex, std::min(range.minimum, 0.0), frame, ops);
  std::vector<PlotOp> red = Red(ops);
  ASSERT_EQ(red.size(), 1u);
  // The second stroke starts at sample 6; the previous x is sample 5's: 100 + 1 + 5 * 10.
  EXPECT_EQ(red[0], L(151, 300, 151, 50, graph::kMarkerRed));
}

TEST(BiometricPlots, PressureStrokesStartAtLevelOneAndDropOnlyForTwoLevelRecordings) {
  std::vector<_tagSIGPOINTDATA> points = {P(1, 1, 0, 0), P(2, 1, 200, 10), P(3, 1, 220, 20),
                                          P(4, 1, 0, 30), P(5, 1, 180, 40)};
  graph::PlotFrame frame = Frame(kGraphPressure);
  PlotOps ops;
  SampleView samples(points);
  graph::AppendPressurePlot(graph::PressureSeries(samples), graph::LargestPressure(samples), frame,
                            ops);
  EXPECT_EQ(ops, (PlotOps{L(100, 299, 110, 299), L(110, 299, 120, 80),
                          // pen-up at 30 ms: nothing drawn with real pressures
                          L(130, 299, 140, 299), L(131, 299, 131, 50, graph::kMarkerRed),
                          L(139, 299, 139, 50, graph::kMarkerRed)}));

  // Pressures of only 0 and 1: the curve drops to the base at every pen-up sample.
  std::vector<_tagSIGPOINTDATA> binary = {P(1, 1, 0, 0), P(2, 1, 1, 10), P(3, 1, 1, 20),
                                          P(4, 1, 0, 30), P(5, 1, 1, 40)};
  PlotOps drops;
  SampleView binarySamples(binary);
  graph::AppendPressurePlot(graph::PressureSeries(binarySamples), 1, frame, drops);
  EXPECT_EQ(drops[0], L(100, 300, 100, 300));  // sample 0: from the start point to the base
  EXPECT_EQ(drops[3], L(120, 299, 130, 300));  // the pen lift at 30 ms
}

TEST(BiometricPlots, MotionYDropsAtPenUpsAndMotionXDoesNot) {
  std::vector<_tagSIGPOINTDATA> points = {P(10, 20, 0, 0), P(20, 30, 9, 10), P(30, 40, 0, 20),
                                          P(40, 50, 9, 30)};
  graph::PlotFrame frame = Frame(kGraphMotionY);
  PlotOps y;
  graph::AppendMotionPlot(graph::MotionSeries(SampleView(points), graph::Coordinate::kY),
                          graph::Coordinate::kY, frame, y);
  EXPECT_EQ(y, (PlotOps{L(100, 300, 100, 300), L(100, 299, 110, 299), L(110, 299, 120, 300),
                        L(120, 299, 130, 299), L(121, 299, 121, 50, graph::kMarkerRed),
                        L(129, 299, 129, 50, graph::kMarkerRed)}));
  PlotOps x;
  graph::AppendMotionPlot(graph::MotionSeries(SampleView(points), graph::Coordinate::kX),
                          graph::Coordinate::kX, frame, x);
  EXPECT_EQ(x.size(), 4u);  // two stroke starts and their marks only: nothing at pen-ups
  EXPECT_EQ(Red(x).size(), 2u);
}

TEST(DataPlots, SeriesColoursPairsInsideTheRangeAndBoundedData) {
  // Two series of three pairs each.
  const double data[] = {0, 0, 10, 10, 20, 20, 0, 5, 10, 5, 20, 5};
  graph::PlotFrame frame = Frame(kGraphSeries);
  PlotOps ops;
  graph::AppendSeriesPlot(data, 3, 2, frame, ops);
  ASSERT_EQ(ops.size(), 6u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ops[i].color, graph::Rgb(192, 255, 255));
  for (int i = 3; i < 6; ++i) EXPECT_EQ(ops[i].color, graph::Rgb(0, 0, 255));
  EXPECT_EQ(ops[3], L(100, 295, 100, 295, graph::Rgb(0, 0, 255)));  // each series starts anew

  // A series count larger than the data reads only what the data holds.
  PlotOps bounded;
  graph::AppendSeriesPlot(std::span<const double>(data, 7), 3, 1000, frame, bounded);
  EXPECT_EQ(bounded.size(), 3u);

  // Pairs outside the x range are skipped; y values are clamped.
  const double pairs[] = {-5, 1, 10, 1000, 20, -3, 900, 1};
  PlotOps xy;
  frame = Frame(kGraphXY);
  graph::AppendXYPlot(pairs, 4, frame, xy);
  EXPECT_EQ(xy, (PlotOps{L(110, 50, 110, 50), L(110, 50, 120, 300)}));
  // A count beyond the data reads only the pairs there are.
  PlotOps shortData;
  graph::AppendXYPlot(std::span<const double>(pairs, 3), 1'000'000, frame, shortData);
  EXPECT_TRUE(shortData.empty());
}

TEST(DataPlots, BarsReachTheAxisAndStopAtThePlotsRightEdge) {
  graph::PlotFrame frame = Frame(kGraphDeviationAbsolute, 3.0, 1.0);
  frame.plotStyle = kPlotBars;
  const double pairs[] = {10, 20, 10, 5};  // deviations 10 and -5 (clamped to 0)
  PlotOps ops;
  graph::AppendDeviationPlot(pairs, 2, frame, ops);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0], (PlotOp{PlotOp::Kind::kBar, kBlack, 100, 290, 103, 300}));
  EXPECT_EQ(ops[1], (PlotOp{PlotOp::Kind::kBar, kBlack, 103, 300, 106, 300}));
  // The walk stops at the first point right of the plot.
  std::vector<double> many(2 * 1000, 1.0);
  PlotOps bars;
  graph::AppendDeviationPlot(many, 1000, frame, bars);
  EXPECT_EQ(bars.size(), 134u);  // k * 3 + 100 <= 500
  EXPECT_EQ(bars.back().x2, 500);
}

TEST(DataPlots, FunctionsWalkThePlotWidthAndClampToTheYRange) {
  graph::PlotFrame frame = Frame(kGraphLog, 1.0, 1.0);
  frame.xMin = -10;
  frame.xMax = 390;
  frame.plotStyle = kPlotPixels;
  PlotOps ops;
  graph::AppendFunctionPlot(0, 0, frame, ops);
  ASSERT_EQ(ops.size(), 400u);
  // ln of 0 and of negative values clamps to the y minimum: the base line.
  EXPECT_EQ(ops[0].y1, 300);
  EXPECT_EQ(ops[10].y1, 300);
  EXPECT_EQ(ops[11].y1, 300);   // ln 1 = 0
  EXPECT_EQ(ops[399].y1, 294);  // ln 389 = 5.96, 300 - 5.96 truncated
  frame.plotStyle = kPlotBars;
  PlotOps bars;
  graph::AppendFunctionPlot(0, 0, frame, bars);
  EXPECT_EQ(bars.size(), 80u);  // every fifth column
  // Huge ranges cannot make the walk endless.
  frame.xMax = 1e300;
  PlotOps bounded;
  graph::AppendFunctionPlot(0, 0, frame, bounded);
  EXPECT_LE(bounded.size(), 65536u / 5 + 1);
}

TEST(Histogram, BinsSizedByThePlotWidthAndEdgeValues) {
  struct Case {
    const char* name;
    std::vector<double> values;
    int plotWidth;
    std::vector<double> bins;
  };
  const Case cases[] = {
      {"ten bins", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 50, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"largest value in the last bin", {0, 0.3, 1}, 15, {2, 0, 1}},
      {"all equal", {4, 4, 4}, 25, {3, 0, 0, 0, 0}},
      {"narrower than one bin", {1, 2}, 4, {}},
      {"no pairs", {}, 50, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> data;
    for (double v : c.values) {
      data.push_back(0);
      data.push_back(v);
    }
    graph::Histogram h =
        graph::ComputeHistogram(data, static_cast<int>(c.values.size()), c.plotWidth, false);
    EXPECT_EQ(h.bins, c.bins);
  }
  const double data[] = {0, 1, 0, 2, 0, 2, 0, 3};
  graph::Histogram percent = graph::ComputeHistogram(data, 4, 15, true);
  EXPECT_EQ(percent.bins, (std::vector<double>{25, 50, 25}));
}

}  // namespace
