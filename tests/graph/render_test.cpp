// Charts rendered into images: background on screen only, grid columns, plot pixels and the
// stroke markers. Coarse pixel checks only; no glyph is compared.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "graph/graph.h"
#include "graph/safe_convert.h"
#include "platform/controls/qt_colorref.h"
#include "tests/graph/graph_test_support.h"
#include "tests/graph/gui_app.h"

namespace {

using graph::Rgb;

class ChartRendering : public ::testing::Test {
 protected:
  void SetUp() override {
    graphtest::GuiApp();
    graphtest::InstallAnalyserStrings();
  }

  QImage Render(const CGraph& chart, DrawMode mode) {
    QImage image(chart.GetPosition().width + 20, chart.GetPosition().height + 20,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (mode == DrawMode::kScreen) {
      chart.Draw(painter);
    } else {
      chart.DrawTo(&painter);
    }
    return image;
  }

  static bool Is(const QImage& image, int x, int y, graph::COLORREF color) {
    return image.pixelColor(x, y) == ColorRefToQColor(color);
  }

  static int Count(const QImage& image, graph::COLORREF color, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += Is(image, x, y, color) ? 1 : 0;
    return n;
  }

  QApplication& app = graphtest::GuiApp();  // before any widget
  QWidget parent;
  graphtest::FakeOwner owner;
};

TEST_F(ChartRendering, BackgroundOnScreenOnlyAndNothingWithoutParent) {
  CGraph chart(1, &owner, &parent, 5, 5, 420, 260, 0);
  chart.SetXRange(0, 10);
  chart.SetYRange(0, 10);
  Rect32 p = chart.GetPlotRect();
  int x = p.left + static_cast<int>(chart.GetGridStepX() / 2);
  int y = p.top + static_cast<int>(chart.GetGridStepY() / 2);

  QImage screen = Render(chart, DrawMode::kScreen);
  EXPECT_TRUE(Is(screen, x, y, Rgb(192, 192, 192)));
  EXPECT_TRUE(Is(screen, 6, 6, Rgb(192, 192, 192)));
  EXPECT_TRUE(Is(screen, 4, 4, Rgb(255, 255, 255)));  // outside the chart

  QImage print = Render(chart, DrawMode::kPrint);
  EXPECT_TRUE(Is(print, x, y, Rgb(255, 255, 255)));
  EXPECT_TRUE(Is(print, 6, 6, Rgb(255, 255, 255)));
  // The frame of the plot is still printed.
  EXPECT_TRUE(Is(print, p.right, y, Rgb(220, 220, 220)));

  CGraph orphan(1, &owner, nullptr, 5, 5, 420, 260, 0);
  QImage none = Render(orphan, DrawMode::kScreen);
  EXPECT_EQ(Count(none, Rgb(255, 255, 255), none.rect()), none.width() * none.height());
  none = Render(orphan, DrawMode::kPrint);
  EXPECT_EQ(Count(none, Rgb(255, 255, 255), none.rect()), none.width() * none.height());
}

TEST_F(ChartRendering, GridAtTheComputedColumns) {
  CGraph chart(1, &owner, &parent, 0, 0, 500, 300, 0);
  chart.SetXRange(0, 10);
  chart.SetYRange(0, 10);
  Rect32 p = chart.GetPlotRect();
  int row = p.top + static_cast<int>(chart.GetGridStepY() / 2);
  QImage image = Render(chart, DrawMode::kScreen);
  for (int i = 1; i <= 9; ++i) {
    int column = graph::TruncToInt(i * chart.GetGridStepX()) + p.left;
    EXPECT_TRUE(Is(image, column, row, Rgb(220, 220, 220))) << "grid line " << i;
    EXPECT_TRUE(Is(image, column + 2, row, Rgb(192, 192, 192))) << "beside grid line " << i;
  }
  chart.SetGrid(false);
  image = Render(chart, DrawMode::kScreen);
  int column = graph::TruncToInt(5 * chart.GetGridStepX()) + p.left;
  EXPECT_TRUE(Is(image, column, row, Rgb(192, 192, 192)));
  EXPECT_TRUE(Is(image, p.left, row, Rgb(0, 0, 0)));  // the y axis on the plot's left edge
}

TEST_F(ChartRendering, PlotPixelsStayInsideThePlotRectangle) {
  CGraph chart(1, &owner, &parent, 0, 0, 600, 300, 3);  // scheme 3: the plot alone is cyan
  chart.RawData().SetPoints(graphtest::Strokes(3, 12, 300));
  tagGraphSettings s;
  s.type = kGraphPressure;
  s.yMax = 400;
  ASSERT_EQ(chart.SetGraph(&s), 1);
  QImage image = Render(chart, DrawMode::kScreen);
  Rect32 p = chart.GetPlotRect();
  QRect plot(QPoint(p.left, p.top), QPoint(p.right, p.bottom));
  int inside = Count(image, Rgb(0, 255, 255), plot);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(Count(image, Rgb(0, 255, 255), image.rect()), inside);
}

TEST_F(ChartRendering, RedStrokeMarkersOnlyFromTheSecondStrokeOn) {
  tagGraphSettings s;
  s.type = kGraphVelocityPoints;
  s.yMax = 20;
  CGraph single(1, &owner, &parent, 0, 0, 600, 300, 0);
  single.RawData().SetPoints(graphtest::Strokes(1, 10));
  ASSERT_EQ(single.SetGraph(&s), 1);
  QImage one = Render(single, DrawMode::kScreen);
  EXPECT_EQ(Count(one, Rgb(255, 0, 0), one.rect()), 0);

  CGraph two(1, &owner, &parent, 0, 0, 600, 300, 0);
  two.RawData().SetPoints(graphtest::Strokes(2, 10));
  ASSERT_EQ(two.SetGraph(&s), 1);
  QImage image = Render(two, DrawMode::kScreen);
  EXPECT_GT(Count(image, Rgb(255, 0, 0), image.rect()), 0);
  // The second stroke starts at sample 12; its mark stands one pixel right of sample 11.
  std::optional<PixelPoint> base = two.ValueToPixel(two.GetXMin(), two.GetYMin());
  ASSERT_TRUE(base);
  int previousX = graph::TruncToInt(base->x + 1 + 11 * two.GetXScale());
  Rect32 p = two.GetPlotRect();
  EXPECT_TRUE(Is(image, previousX + 1, p.top + 2, Rgb(255, 0, 0)));
  EXPECT_EQ(
      Count(image, Rgb(255, 0, 0), QRect(p.left, p.top, previousX - p.left, p.bottom - p.top)), 0);
}

TEST_F(ChartRendering, AFontTooLargeForTheChartDrawsNoTurnedBoxes) {
  CGraph chart(1, &owner, &parent, 0, 0, 400, 220, 0);
  chart.SetYLegend("Geschwin- digkeit (v)");
  chart.SetFont("Comic Sans MS", 30);
  ASSERT_LT(chart.YLegendBox().Height(), 0);
  QImage image = Render(chart, DrawMode::kScreen);  // must neither crash nor paint outside
  EXPECT_TRUE(Is(image, 410, 230, Rgb(255, 255, 255)));
}

}  // namespace
