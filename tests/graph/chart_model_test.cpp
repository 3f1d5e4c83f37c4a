// The chart model without a display: ranges, scales, origins, positions, fonts and settings.

#include <gtest/gtest.h>

#include <cmath>

#include "graph/graph.h"
#include "graph/safe_convert.h"
#include "tests/graph/graph_test_support.h"

namespace {

using graphtest::FakeMetrics;

// Charts in these tests measure text through the fake metrics, so the expected pixel numbers do
// not depend on installed fonts. A chart gets pointers to both members, which outlive it because
// it is a local of the test body.
class ChartModel : public ::testing::Test {
 protected:
  // The strings must be in place before a test applies a graph, since the analyser's type titles
  // are looked up in them.
  void SetUp() override { graphtest::InstallAnalyserStrings(); }
  FakeMetrics metrics;
  graphtest::FakeOwner owner;
};

// The expected margins are multiples of the fake character cell, 7 x 14 pixels at 8 points: 13
// widths on the left (91), 1 on the right (7), 3 heights at the top and bottom (42).
TEST_F(ChartModel, DefaultsAndMarginsFollowTheFont) {
  CGraph chart(1, &owner, &metrics);
  EXPECT_EQ(chart.GetPosition(), (ChartPosition{0, 0, 350, 200}));
  EXPECT_EQ(chart.FontFace(), "Courier");
  EXPECT_EQ(chart.FontPoints(), 8);
  EXPECT_EQ(chart.GetTopMargin(), 42);
  EXPECT_EQ(chart.GetBottomMargin(), 42);
  EXPECT_EQ(chart.GetLeftMargin(), 91);
  EXPECT_EQ(chart.GetRightMargin(), 7);
  // The right and bottom edges are the chart size less the margins: 350 - 7 = 343 and 200 - 42 =
  // 158.
  EXPECT_EQ(chart.GetPlotRect(), (Rect32{91, 42, 343, 158}));
  // A grid step is a tenth of the plot: 252 / 10 across and 116 / 10 down.
  EXPECT_DOUBLE_EQ(chart.GetGridStepX(), 25.2);
  EXPECT_DOUBLE_EQ(chart.GetGridStepY(), 11.6);
  EXPECT_EQ(chart.GetXMin(), -100.0);
  EXPECT_EQ(chart.GetYMax(), 100.0);
  EXPECT_EQ(chart.Colors(), graph::ColorScheme(0));
  EXPECT_EQ(chart.GetDistanceScale(), 1.0);

  // A larger font widens the margins and shrinks the scales.
  chart.SetXRange(-50, 50);
  chart.SetYRange(0, 100);
  double xScale = chart.GetXScale();
  double yScale = chart.GetYScale();
  chart.SetFont("Comic Sans MS", 16);
  EXPECT_EQ(chart.GetLeftMargin(), 13 * 14);
  EXPECT_EQ(chart.GetTopMargin(), 3 * 28);
  EXPECT_LT(chart.GetXScale(), xScale);
  EXPECT_LT(chart.GetYScale(), yScale);
  // At 16 points the cell is twice as wide, so 350 - 182 - 14 = 154 pixels remain for 100 units,
  // and the scale falls from 2.52 to 1.54. The font change must recompute the scale without
  // another SetXRange.
  EXPECT_DOUBLE_EQ(chart.GetXScale(), (350.0 - 13 * 14 - 14) / 100.0);
}

// Each case gives the limits passed in, the limits the chart should store, the resulting pixels
// per unit and the origin in pixels. The origin is where the other axis crosses: inside the plot
// when the range spans zero, otherwise on one of its edges.
TEST_F(ChartModel, RangeRulesSwapWidenScaleAndPlaceTheAxes) {
  struct Case {
    double min, max;
    double storedMin, storedMax;
    double scale;
    int origin;
  };
  // x: 350 wide, left margin 91, right margin 7, plot width 252.
  const Case xCases[] = {
      {-50, 50, -50, 50, 2.52, 91 + 126},      // axis inside: margin + |min * scale|
      {5, 5, 5, 5.1, 252 / (5.1 - 5), 91},     // equal limits widened by 0.1; min >= 0: near edge
      {10, 2, 2, 10, 252 / 8.0, 91},           // reversed limits swapped
      {-10, -2, -10, -2, 252 / 8.0, 350 - 7},  // all negative: far edge
      {0, 100, 0, 100, 2.52, 91},
      {-0.3, 0.7, -0.3, 0.7, 252.0, 91 + graph::TruncToInt(-0.3 * 252.0) * -1},
  };
  // A new chart for each case keeps one range from influencing the next. In the last case -0.3 *
  // 252 = -75.6 truncates to -75, so the origin is 91 + 75 = 166; rounding would give 167.
  for (const Case& c : xCases) {
    CGraph chart(1, &owner, &metrics);
    chart.SetXRange(c.min, c.max);
    SCOPED_TRACE(testing::Message() << "x " << c.min << " .. " << c.max);
    EXPECT_DOUBLE_EQ(chart.GetXMin(), c.storedMin);
    EXPECT_DOUBLE_EQ(chart.GetXMax(), c.storedMax);
    // The scale is compared with a tolerance because 5.1 - 5 is not exactly 0.1 in binary.
    EXPECT_NEAR(chart.GetXScale(), c.scale, 1e-9);
    EXPECT_EQ(chart.GetXOrigin(), c.origin);
  }

  // y: 200 high, margins 42 and 42, plot height 116.
  const Case yCases[] = {
      {-10, -2, -10, -2, 116 / 8.0, 116 + 42},  // the x axis on the plot's top edge
      {0, 100, 0, 100, 1.16, 42},               // on its bottom edge
      {-100, 100, -100, 100, 0.58, 42 + std::abs(graph::TruncToInt(-100 * (116 / 200.0)))},
  };
  for (const Case& c : yCases) {
    CGraph chart(1, &owner, &metrics);
    chart.SetYRange(c.min, c.max);
    SCOPED_TRACE(testing::Message() << "y " << c.min << " .. " << c.max);
    EXPECT_NEAR(chart.GetYScale(), c.scale, 1e-9);
    // The y origin counts upwards from the chart's bottom edge, unlike the plot rectangle, which
    // counts downwards. For -100 to 100 it is 42 + 58 = 100.
    EXPECT_EQ(chart.GetYOrigin(), c.origin);
  }
  CGraph top(1, &owner, &metrics);
  top.SetYRange(-10, -2);
  // Subtracting the origin from the height converts it to a top-down coordinate: 200 - 158 = 42,
  // the plot's top.
  EXPECT_EQ(top.GetPosition().height - top.GetYOrigin(), top.GetPlotRect().top);
  CGraph bottom(1, &owner, &metrics);
  bottom.SetYRange(0, 100);
  EXPECT_EQ(bottom.GetPosition().height - bottom.GetYOrigin(), bottom.GetPlotRect().bottom);

  // Without auto-scale one pixel per unit.
  CGraph manual(1, &owner, &metrics);
  // Auto-scale is switched off before the range is set; with it on, 0 to 1000 would give 252 /
  // 1000 = 0.252 instead of 1.
  manual.SetXAutoScale(false);
  manual.SetXRange(0, 1000);
  EXPECT_EQ(manual.GetXScale(), 1.0);
}

// The ranges equal the plot size in pixels, so one unit is one pixel and only the rounding and the
// limits are tested. Both limits belong to the range, and a value outside it or NaN gives no point
// at all.
TEST_F(ChartModel, ValueToPixelMapsInsideTheRangesOnly) {
  CGraph chart(1, &owner, &metrics);
  chart.SetXRange(0, 252);
  chart.SetYRange(0, 116);
  Rect32 plot = chart.GetPlotRect();
  EXPECT_EQ(chart.ValueToPixel(0, 0), (PixelPoint{plot.left, plot.bottom}));
  EXPECT_EQ(chart.ValueToPixel(252, 116), (PixelPoint{plot.right, plot.top}));
  // Both fractions are cut towards the top left: x is 91 + 10.9, cut to 101, and y is 158 - 20.5 =
  // 137.5, cut to 137, which is 21 above the bottom.
  EXPECT_EQ(chart.ValueToPixel(10.9, 20.5), (PixelPoint{plot.left + 10, plot.bottom - 21}));
  EXPECT_FALSE(chart.ValueToPixel(0, 117));
  EXPECT_FALSE(chart.ValueToPixel(-0.5, 0));
  EXPECT_FALSE(chart.ValueToPixel(std::nan(""), 1));
}

TEST_F(ChartModel, PositionKeepsWhatIsNotGivenAndEnforcesTheMinimumSize) {
  CGraph chart(1, &owner, nullptr, 10, 20, 400, 300, 0, &metrics);
  // Negative coordinates and a zero height mean "keep the current value", while a width of 100 is
  // given but too small and is raised to 350.
  chart.SetPosition(-1, -1, 100, 0);
  EXPECT_EQ(chart.GetPosition(), (ChartPosition{10, 20, 350, 300}));
  chart.SetXRange(0, 100);
  chart.SetPosition(5, 6, 1000, 50);
  EXPECT_EQ(chart.GetPosition(), (ChartPosition{5, 6, 1000, 200}));
  // The range was set at the old width of 400, so this shows that resizing recomputes the scale:
  // 902 / 100 = 9.02.
  EXPECT_DOUBLE_EQ(chart.GetXScale(), (1000 - 91 - 7) / 100.0);
  // The constructor clamps as well.
  CGraph clamped(1, &owner, nullptr, -5, -5, 10, 10, 0, &metrics);
  EXPECT_EQ(clamped.GetPosition(), (ChartPosition{0, 0, 350, 200}));
}

// A refused record must leave no trace. The bad one differs from the good one in title and x
// minimum, so a chart that copied fields before checking them would fail the last expectations.
TEST_F(ChartModel, SetGraphRefusesBadRecordsAndKeepsTheChart) {
  CGraph chart(1, &owner, &metrics);
  tagGraphSettings good;
  good.type = kGraphSquare;
  good.plotStyle = kPlotLines;
  good.xMin = -2;
  good.xMax = 2;
  good.yMin = 0;
  good.yMax = 4;
  good.title = "Title";
  ASSERT_EQ(chart.SetGraph(&good), 1);
  EXPECT_EQ(chart.GetTypeTitle(), "Function: y = X^2");

  tagGraphSettings bad = good;
  bad.title = "changed";
  bad.xMin = -50;
  const double data[] = {1, 2};
  struct Case {
    std::uint32_t type;
    std::uint32_t style;
    std::span<const double> data;
    int count;
  };
  // The refusals cover an unknown type (19), plot styles that do not go with the type (12 with 4,
  // 8 with 1), and types that need data but get none. Types 9 and 10 state a count while the span
  // is empty, so the count alone must not be believed.
  const Case refused[] = {{19, 0, {}, 0}, {12, 4, {}, 0}, {6, 0, {}, 0}, {7, 0, {}, 0},
                          {8, 1, {}, 0},  {9, 1, {}, 3},  {10, 1, {}, 1}};
  for (const Case& c : refused) {
    bad.type = c.type;
    bad.plotStyle = c.style;
    bad.data = c.data;
    bad.count = c.count;
    EXPECT_EQ(chart.SetGraph(&bad), 0) << "type " << c.type << " style " << c.style;
  }
  // The chart returns the address of the caller's record, not of a copy, so an accepted record has
  // to outlive its use by the chart.
  EXPECT_EQ(chart.GetSettings(), &good);
  EXPECT_EQ(chart.GetTitle(), "Title");
  EXPECT_EQ(chart.GetXMin(), -2);

  // Type 9 is drawn with an empty type title; types 7 and 8 start their x range at 0.
  tagGraphSettings series = good;
  series.type = kGraphSeries;
  series.data = data;
  series.count = 1;
  series.parameter1 = 1;
  EXPECT_EQ(chart.SetGraph(&series), 1);
  EXPECT_EQ(chart.GetTypeTitle(), "");
  tagGraphSettings deviation = good;
  deviation.type = kGraphDeviationAbsolute;
  deviation.data = data;
  deviation.count = 1;
  EXPECT_EQ(chart.SetGraph(&deviation), 1);
  EXPECT_EQ(chart.GetXMin(), 0.0);
  EXPECT_EQ(chart.GetTypeTitle(), "Deviation absolute");
}

// The two constructors select the source of the titles: the one taking an owner uses the string
// table, the other the built-in German texts. The same record goes to both charts, so only the
// constructor can cause a difference.
TEST_F(ChartModel, TypeTitlesComeFromTheStringTableOrTheVerifiersBuiltInTexts) {
  CGraph analyser(1, &owner, &metrics);
  CGraph verifier(nullptr, 0, 0, 350, 200, &metrics);
  EXPECT_EQ(verifier.GetTitle(), "Graph Title goes here");
  EXPECT_EQ(verifier.GetYLegend(), "Y Axis Legend text  here");
  EXPECT_EQ(verifier.GetTypeTitle(), "Function Name (or extra text)");
  struct Case {
    std::uint32_t type;
    const char* analyser;
    const char* verifier;
  } cases[] = {{12, "Pressure profile", "Druckverlauf"},
               {14, "Velocity", "Geschwindigkeit"},
               {15, "Acceleration", "Beschleunigung"},
               {18, "Y-Direction", "Y-Richtung"},
               {10, "Histogram (percent)", "Histogram (%)"}};
  const double data[] = {0, 1};
  for (const Case& c : cases) {
    tagGraphSettings s;
    s.type = c.type;
    s.xMax = 10;
    // The count is in pairs of doubles, so the two values in the data array make one entry.
    s.yMax = 10;
    s.data = data;
    s.count = 1;
    ASSERT_EQ(analyser.SetGraph(&s), 1);
    ASSERT_EQ(verifier.SetGraph(&s), 1);
    EXPECT_EQ(analyser.GetTypeTitle(), c.analyser);
    EXPECT_EQ(verifier.GetTypeTitle(), c.verifier);
  }
  // The verifier's chart has no distance scale.
  verifier.SetDistanceScale(3.0);
  EXPECT_EQ(verifier.GetDistanceScale(), 1.0);
  analyser.SetDistanceScale(3.0);
  EXPECT_EQ(analyser.GetDistanceScale(), 3.0);
}

// The samples must be in the chart before SetGraph, which derives the ranges from them and
// overrides the record's xMax of 1. Pressure keeps the record's y limits, whereas the motion types
// replace yMax with the largest coordinate.
TEST_F(ChartModel, BiometricTypesTakeTheirRangesFromTheSamplesWhenApplied) {
  CGraph chart(1, &owner, &metrics);
  // Times 0, 4, ..., 28, a largest x of 160 and a largest y of 210.
  auto points = graphtest::Strokes(2, 3);
  chart.RawData().SetPoints(points);
  tagGraphSettings s;
  s.xMax = 1;
  s.yMin = 0;
  s.yMax = 500;

  s.type = kGraphPressure;
  ASSERT_EQ(chart.SetGraph(&s), 1);
  EXPECT_EQ(chart.GetXMax(), 28.0);  // 8 samples, 4 ms apart
  EXPECT_EQ(chart.GetYMax(), 500.0);

  s.type = kGraphVelocityPoints;
  ASSERT_EQ(chart.SetGraph(&s), 1);
  // Plotted by sample, the axis ends at the number of samples, 8, and not at the last time, 28.
  EXPECT_EQ(chart.GetXMax(), 8.0);

  s.type = kGraphMotionX;
  ASSERT_EQ(chart.SetGraph(&s), 1);
  EXPECT_EQ(chart.GetXMax(), 28.0);
  EXPECT_EQ(chart.GetYMin(), 0.0);
  EXPECT_EQ(chart.GetYMax(), 160.0);

  s.type = kGraphMotionY;
  ASSERT_EQ(chart.SetGraph(&s), 1);
  EXPECT_EQ(chart.GetYMax(), 210.0);

  // The ranges stay when the chart is moved or its font changes (as for printing).
  chart.SetPosition(0, 0, 4800, 3000);
  chart.SetFont("Comic Sans MS", 80);
  EXPECT_EQ(chart.GetXMax(), 28.0);
  EXPECT_EQ(chart.GetYMax(), 210.0);
  chart.SetFont("Comic Sans MS", 8);
}

// Only the second value of each pair is binned; counting the running index as well would stretch
// the x range to 0 ... 99. The 50 bins over 10 ... 19 are 0.18 wide, so no two of the ten values
// share a bin and the largest bin holds 10.
TEST_F(ChartModel, HistogramRangesFollowTheBinsOfThePlotWidth) {
  CGraph chart(1, &owner, &metrics);  // plot width 252: 50 bins
  std::vector<double> data;
  for (int i = 0; i < 100; ++i) {
    data.push_back(i);
    data.push_back(10.0 + (i % 10));  // values 10 ... 19, ten of each
  }
  tagGraphSettings s;
  s.type = kGraphHistogramAbsolute;
  s.plotStyle = kPlotBars;
  s.data = data;
  s.count = 100;
  ASSERT_EQ(chart.SetGraph(&s), 1);
  EXPECT_EQ(chart.GetXMin(), 10.0);
  EXPECT_EQ(chart.GetXMax(), 19.0);
  EXPECT_EQ(chart.GetYMax(), 11.0);  // (int) largest bin (10) + 1
  s.type = kGraphHistogramPercent;
  ASSERT_EQ(chart.SetGraph(&s), 1);
  EXPECT_EQ(chart.GetYMax(), 11.0);  // 10 of 100 pairs: 10 percent
}

// Converting a double outside the int range, or NaN, with a plain cast is undefined behaviour in
// C++, so the results for such input are fixed here.
TEST(SafeConvert, TruncatesTowardZeroSaturatesAndMapsNaNToZero) {
  using graph::TruncToInt;
  EXPECT_EQ(TruncToInt(2.9), 2);
  EXPECT_EQ(TruncToInt(-2.9), -2);
  EXPECT_EQ(TruncToInt(1e300), INT_MAX);
  EXPECT_EQ(TruncToInt(-1e300), INT_MIN);
  EXPECT_EQ(TruncToInt(INFINITY), INT_MAX);
  EXPECT_EQ(TruncToInt(-INFINITY), INT_MIN);
  EXPECT_EQ(TruncToInt(std::nan("")), 0);
  // This value is just below the upper limit and must be truncated, not saturated to 2147483647.
  EXPECT_EQ(TruncToInt(2147483646.5), 2147483646);
}

TEST(ColorSchemes, DefaultRowForUnknownSchemesAndSeriesColoursByModulo) {
  EXPECT_EQ(graph::ColorScheme(1), graph::ColorScheme(0));
  EXPECT_EQ(graph::ColorScheme(8), graph::ColorScheme(0));
  EXPECT_EQ(graph::ColorScheme(-3), graph::ColorScheme(0));
  EXPECT_EQ(graph::ColorScheme(0).background, graph::Rgb(192, 192, 192));
  EXPECT_EQ(graph::ColorScheme(0).grid, graph::Rgb(220, 220, 220));
  EXPECT_EQ(graph::ColorScheme(5).axes, graph::Rgb(100, 100, 255));
  EXPECT_EQ(graph::ColorScheme(7).typeTitle, graph::Rgb(255, 255, 255));
  // Red sits in the lowest byte and blue in the third, so the hexadecimal form reads in reverse
  // order of the arguments.
  EXPECT_EQ(graph::Rgb(1, 2, 3), 0x00030201u);
  EXPECT_EQ(graph::PlotColor(0), graph::Rgb(192, 255, 255));
  EXPECT_EQ(graph::PlotColor(9), graph::Rgb(0, 0, 255));
  EXPECT_EQ(graph::PlotColor(7), graph::Rgb(255, 0, 255));
}

}  // namespace
