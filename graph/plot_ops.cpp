#include "graph/plot_ops.h"

#include <algorithm>
#include <cmath>

#include "graph/color_schemes.h"
#include "graph/graph_settings.h"
#include "graph/safe_convert.h"

namespace graph {
namespace {

// No device is wider than this; it bounds the function plots' column walk, whose length the
// ranges and scales decide.
constexpr int kMaxColumns = 1 << 16;
constexpr int kBarWidth = 5;

void Line(PlotOps& ops, COLORREF color, int x1, int y1, int x2, int y2) {
  ops.push_back({PlotOp::Kind::kLine, color, x1, y1, x2, y2});
}

// GDI's Rectangle between two corners, outlined and filled in one colour.
void Bar(PlotOps& ops, COLORREF color, int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  ops.push_back({PlotOp::Kind::kBar, color, left, top, right, bottom});
}

void DrawBar(const PlotFrame& frame, COLORREF color, int x, int y, PlotOps& ops) {
  int width = kBarWidth;
  if (frame.type == kGraphXY || frame.type == kGraphDeviationPercent ||
      frame.type == kGraphDeviationAbsolute) {
    width = std::max(1, TruncToInt(frame.xs));
  }
  long long right = std::min<long long>(static_cast<long long>(x) + width, frame.plot.right);
  Bar(ops, color, x, y, static_cast<int>(right), frame.xAxisY);
}

// One data point in the frame's plot style: a bar, a line from the previous point, or a pixel.
void PlotPoint(const PlotFrame& frame, COLORREF color, int x, int y, int previousX, int previousY,
               PlotOps& ops) {
  switch (frame.plotStyle) {
    case kPlotBars:
      DrawBar(frame, color, x, y, ops);
      break;
    case kPlotLines:
      Line(ops, color, previousX, previousY, x, y);
      break;
    default:
      ops.push_back({PlotOp::Kind::kPixel, color, x, y, x, y});
      break;
  }
}

int PixelY(const PlotFrame& frame, double value) {
  return TruncToInt(frame.yb - (frame.ClampY(value) - frame.yMin) * frame.ys);
}

// Stroke start of the pressure and motion charts: a horizontal piece at the level of value 1
// and, from the second stroke on, two red marks up to the plot's top edge.
void StrokeStartAtLevelOne(const PlotFrame& frame, std::size_t index, int x, int& previousX,
                           int& previousY, PlotOps& ops) {
  int level = TruncToInt(frame.yb - 1.0 * frame.ys);
  Line(ops, frame.plotColor, previousX, level, x, level);
  if (index > 1) {
    Line(ops, kMarkerRed, previousX + 1, level, previousX + 1, frame.plot.top);
    Line(ops, kMarkerRed, x - 1, level, x - 1, frame.plot.top);
  }
  previousX = x;
  previousY = level;
}

// The pressure and motion charts: lines from point to point, each stroke starting at the level
// of value 1; with `dropAtPenUp` a pen-up sample draws a line down to the base.
void AppendLevelOnePlot(const std::vector<SeriesPoint>& series, bool dropAtPenUp,
                        const PlotFrame& frame, PlotOps& ops) {
  int previousX = frame.x0;
  int previousY = frame.yb;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const SeriesPoint& p = series[i];
    int x = TruncToInt(frame.x0 + p.x * frame.xs);
    int y = TruncToInt(frame.yb - p.value * frame.ys);
    switch (p.mark) {
      case SeriesMark::kPenUp:
        if (dropAtPenUp) Line(ops, frame.plotColor, previousX, previousY, x, frame.yb);
        previousX = x;
        previousY = y;
        break;
      case SeriesMark::kStrokeStart:
        StrokeStartAtLevelOne(frame, i, x, previousX, previousY, ops);
        break;
      case SeriesMark::kPoint:
        Line(ops, frame.plotColor, previousX, previousY, x, y);
        previousX = x;
        previousY = y;
        break;
    }
  }
}

}  // namespace

double PlotFrame::ClampY(double value) const {
  if (std::isnan(value)) return yMin;
  if (value < yMin) return yMin;
  if (value > yMax) return yMax;
  return value;
}

std::size_t AvailablePairs(std::span<const double> data, int count) {
  if (count <= 0) return 0;
  return std::min(static_cast<std::size_t>(count), data.size() / 2);
}

void AppendPressurePlot(const std::vector<SeriesPoint>& series, std::int32_t largestPressure,
                        const PlotFrame& frame, PlotOps& ops) {
  // A recording whose pressure is only 0 or 1 shows its pen lifts as drops to the base.
  AppendLevelOnePlot(series, largestPressure == 1, frame, ops);
}

void AppendMotionPlot(const std::vector<SeriesPoint>& series, Coordinate coordinate,
                      const PlotFrame& frame, PlotOps& ops) {
  AppendLevelOnePlot(series, coordinate == Coordinate::kY, frame, ops);
}

namespace {

// Velocity and acceleration share their walk; they differ in the value's pixel row and in the
// red mark at a stroke start.
template <typename RowOf, typename StrokeMark>
void AppendSegmentPlot(const std::vector<SeriesPoint>& series, SeriesAxis axis,
                       const PlotFrame& frame, RowOf&& rowOf, StrokeMark&& strokeMark,
                       PlotOps& ops) {
  int previousX = frame.x0 + 1;
  int previousY = frame.yb;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const SeriesPoint& p = series[i];
    int x = TruncToInt(frame.x0 + 1 + p.x * frame.xs);
    if (p.mark == SeriesMark::kPenUp) {
      previousY = frame.yb;
      if (i > 1 && axis == SeriesAxis::kTime) {
        Line(ops, kMarkerRed, previousX + 1, frame.yb, previousX + 1, frame.plot.top);
      }
      previousX = x;
      continue;
    }
    int y = rowOf(p.value);
    Line(ops, frame.plotColor, previousX, previousY, x, y);
    if (p.mark == SeriesMark::kStrokeStart && i > 1) strokeMark(previousX, y);
    previousX = x;
    previousY = y;
  }
}

}  // namespace

void AppendVelocityPlot(const std::vector<SeriesPoint>& series, SeriesAxis axis,
                        const PlotFrame& frame, PlotOps& ops) {
  AppendSegmentPlot(
      series, axis, frame, [&](double v) { return TruncToInt(frame.yb - v * frame.ys); },
      [&](int previousX, int y) {
        Line(ops, kMarkerRed, previousX + 1, y, previousX + 1, frame.plot.top);
      },
      ops);
}

void AppendAccelerationPlot(const std::vector<SeriesPoint>& series, SeriesAxis axis, double base,
                            const PlotFrame& frame, PlotOps& ops) {
  AppendSegmentPlot(
      series, axis, frame, [&](double a) { return TruncToInt(frame.yb - (a - base) * frame.ys); },
      [&](int previousX, int) {
        Line(ops, kMarkerRed, previousX, frame.plot.bottom, previousX, frame.plot.top);
      },
      ops);
}

void AppendFunctionPlot(double parameter1, double parameter2, const PlotFrame& frame,
                        PlotOps& ops) {
  int step = frame.plotStyle == kPlotBars ? kBarWidth : 1;
  int limit = std::min(TruncToInt((frame.xMax - frame.xMin) * frame.xs), kMaxColumns);
  bool first = true;
  int previousX = 0;
  int previousY = 0;
  for (int u = 0; u < limit; u += step) {
    double x = frame.xMin + u / frame.xs;
    double value = 0.0;
    switch (frame.type) {
      case kGraphSquare:
        value = x * x;
        break;
      case kGraphCube:
        value = x * x * x;
        break;
      case kGraphLinear:
        value = parameter1 * x + parameter2;
        break;
      case kGraphSin:
        value = parameter1 * std::sin(x);
        break;
      case kGraphCos:
        value = parameter1 * std::cos(x);
        break;
      default:
        value = std::log(x);  // NaN or -inf below 0 and at 0: ClampY gives the y minimum
        break;
    }
    int px = frame.x0 + u;
    int py = PixelY(frame, value);
    if (first) {
      previousX = px;
      previousY = py;
      first = false;
    }
    PlotPoint(frame, frame.plotColor, px, py, previousX, previousY, ops);
    previousX = px;
    previousY = py;
  }
}

namespace {

void AppendPairs(std::span<const double> pairs, std::size_t count, COLORREF color,
                 const PlotFrame& frame, PlotOps& ops) {
  bool first = true;
  int previousX = 0;
  int previousY = 0;
  for (std::size_t k = 0; k < count; ++k) {
    double x = pairs[2 * k];
    double y = pairs[2 * k + 1];
    if (!(x >= frame.xMin && x <= frame.xMax)) continue;
    int px = TruncToInt(frame.x0 + (x - frame.xMin) * frame.xs);
    int py = PixelY(frame, y);
    if (first) {
      previousX = px;
      previousY = py;
      first = false;
    }
    PlotPoint(frame, color, px, py, previousX, previousY, ops);
    previousX = px;
    previousY = py;
  }
}

}  // namespace

void AppendXYPlot(std::span<const double> data, int count, const PlotFrame& frame, PlotOps& ops) {
  AppendPairs(data, AvailablePairs(data, count), frame.plotColor, frame, ops);
}

void AppendDeviationPlot(std::span<const double> data, int count, const PlotFrame& frame,
                         PlotOps& ops) {
  std::size_t pairs = AvailablePairs(data, count);
  bool percent = frame.type == kGraphDeviationPercent;
  int previousX = 0;
  int previousY = 0;
  for (std::size_t k = 0; k < pairs; ++k) {
    double reference = data[2 * k];
    double value = data[2 * k + 1];
    double deviation = percent ? (value - reference) / reference * 100.0 : value - reference;
    int px = TruncToInt(static_cast<double>(k) * frame.xs + frame.x0);
    if (px > frame.plot.right) break;
    int py = PixelY(frame, deviation);
    if (k == 0) {
      previousX = px;
      previousY = py;
    }
    PlotPoint(frame, frame.plotColor, px, py, previousX, previousY, ops);
    previousX = px;
    previousY = py;
  }
}

void AppendSeriesPlot(std::span<const double> data, int count, double parameter1,
                      const PlotFrame& frame, PlotOps& ops) {
  if (count <= 0) return;
  int seriesCount = TruncToInt(parameter1);
  std::size_t perSeries = static_cast<std::size_t>(count) * 2;
  for (int j = 0; j < seriesCount; ++j) {
    std::size_t offset = static_cast<std::size_t>(j) * perSeries;
    if (offset >= data.size()) break;
    std::span<const double> series = data.subspan(offset);
    AppendPairs(series, AvailablePairs(series, count), PlotColor(j), frame, ops);
  }
}

Histogram ComputeHistogram(std::span<const double> data, int count, int plotWidth, bool percent) {
  Histogram histogram;
  std::size_t pairs = AvailablePairs(data, count);
  bool any = false;
  for (std::size_t k = 0; k < pairs; ++k) {
    double value = data[2 * k + 1];
    if (std::isnan(value)) continue;
    if (!any) {
      histogram.smallest = histogram.largest = value;
      any = true;
    }
    histogram.smallest = std::min(histogram.smallest, value);
    histogram.largest = std::max(histogram.largest, value);
  }
  int binCount = plotWidth / kBarWidth;
  if (!any || binCount <= 0) return histogram;
  histogram.bins.assign(static_cast<std::size_t>(binCount), 0.0);
  double width = (histogram.largest - histogram.smallest) / binCount;
  double smallest = histogram.smallest;
  for (std::size_t k = 0; k < pairs; ++k) {
    double value = data[2 * k + 1];
    if (std::isnan(value)) continue;
    // The first bin j with smallest + j * width <= value <= smallest + (j + 1) * width; a value
    // that rounding puts above the last bin's upper edge counts in the last bin.
    int j = 0;
    if (width > 0.0 && std::isfinite(width)) {
      double estimate = std::floor((value - smallest) / width);
      j = estimate <= 0.0            ? 0
          : estimate >= binCount - 1 ? binCount - 1
                                     : static_cast<int>(estimate);
      while (j > 0 && value <= smallest + j * width) --j;
      while (j < binCount - 1 && value > smallest + (j + 1) * width) ++j;
    }
    histogram.bins[static_cast<std::size_t>(j)] += 1.0;
  }
  if (percent) {
    for (double& bin : histogram.bins) bin = bin / static_cast<double>(pairs) * 100.0;
  }
  return histogram;
}

void AppendHistogramPlot(const Histogram& histogram, const PlotFrame& frame, PlotOps& ops) {
  int previousX = 0;
  int previousY = 0;
  for (std::size_t j = 0; j < histogram.bins.size(); ++j) {
    int px = TruncToInt(frame.x0 + static_cast<double>(kBarWidth) * static_cast<double>(j));
    int py = TruncToInt(frame.yb - frame.ClampY(histogram.bins[j]) * frame.ys);
    if (j == 0) {
      previousX = px;
      previousY = py;
    }
    PlotPoint(frame, frame.plotColor, px, py, previousX, previousY, ops);
    previousX = px;
    previousY = py;
  }
}

}  // namespace graph
