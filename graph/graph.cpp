#include "graph/graph.h"

#include <algorithm>
#include <cmath>

#include "graph/safe_convert.h"
#include "platform/winapi/string_table.h"

using graph::TruncToInt;

CGraph::CGraph(int side, IRawDataOwner* owner, QWidget* parent, int left, int top, int width,
               int height, int scheme, const graph::IChartFontMetrics* metrics)
    : form_(ChartForm::kAnalyser),
      rawData_(side, owner),
      fontMetrics_(metrics ? metrics : &graph::DefaultChartFontMetrics()) {
  Init();
  parent_ = parent;
  SetColorScheme(scheme, false);
  ApplyConstructorPosition(parent, left, top, width, height);
}

CGraph::CGraph(int side, IRawDataOwner* owner, const graph::IChartFontMetrics* metrics)
    : form_(ChartForm::kAnalyser),
      rawData_(side, owner),
      fontMetrics_(metrics ? metrics : &graph::DefaultChartFontMetrics()) {
  Init();
}

CGraph::CGraph(QWidget* parent, int left, int top, int width, int height,
               const graph::IChartFontMetrics* metrics)
    : form_(ChartForm::kVerifier),
      rawData_(),
      fontMetrics_(metrics ? metrics : &graph::DefaultChartFontMetrics()) {
  Init();
  parent_ = parent;
  SetColorScheme(0, false);
  ApplyConstructorPosition(parent, left, top, width, height);
}

CGraph::~CGraph() = default;

void CGraph::ApplyConstructorPosition(QWidget* parent, int left, int top, int width, int height) {
  parent_ = parent;
  // The constructor stores the rectangle without recomputing the scales; the first SetFont,
  // SetPosition or range call does.
  left_ = std::max(left, 0);
  top_ = std::max(top, 0);
  width_ = std::max(width, kMinWidth);
  height_ = std::max(height, kMinHeight);
  distanceScale_ = 1.0;
}

void CGraph::Init() {
  settings_ = nullptr;
  parent_ = nullptr;
  SetFont(kDefaultFace, kDefaultFontPoints);
  SetColorScheme(0, false);
  xAutoScale_ = true;
  yAutoScale_ = true;
  gridShown_ = true;
  ticksShown_ = true;
  yAxisAtLeft_ = false;
  left_ = 0;
  top_ = 0;
  SetPosition(0, 0, kMinWidth, kMinHeight);
  SetXRange(-100.0, 100.0);
  SetYRange(-100.0, 100.0);
  distanceScale_ = 1.0;
  if (form_ == ChartForm::kVerifier) {
    title_ = "Graph Title goes here";
    xLegend_ = "X Axis Legend Text here";
    yLegend_ = "Y Axis Legend text  here";
    typeTitle_ = "Function Name (or extra text)";
  }
}

void CGraph::SetColorScheme(int scheme, bool redraw) {
  colors_ = graph::ColorScheme(scheme);
  if (redraw) Invalidate();
}

void CGraph::SetFont(std::string_view face, int points) {
  metrics_ = fontMetrics_->Measure(face, points);
  fontPoints_ = points;
  fontFace_ = std::string(face);
  ApplyXRange();
  ApplyYRange();
  RefreshPlotRanges();
}

void CGraph::SetPosition(int left, int top, int width, int height) {
  if (left >= 0) left_ = left;
  if (top >= 0) top_ = top;
  if (width > 0) width_ = std::max(width, kMinWidth);
  if (height > 0) height_ = std::max(height, kMinHeight);
  ApplyXRange();
  ApplyYRange();
  RefreshPlotRanges();
}

namespace {

void NormaliseRange(double& minimum, double& maximum) {
  if (minimum > maximum) std::swap(minimum, maximum);
  if (minimum == maximum) maximum += 0.1;
}

// Distance from the chart's near edge to the axis of the other direction: inside the plot when
// the range spans 0, else on the plot's far edge (all values negative) or near edge.
int Origin(double minimum, double maximum, double scale, int nearMargin, int farEdge) {
  if (minimum < 0 && 0 < maximum) {
    return static_cast<int>(
        std::min<long long>(static_cast<long long>(nearMargin) +
                                std::llabs(static_cast<long long>(TruncToInt(minimum * scale))),
                            2147483647LL));
  }
  if (minimum < 0 && maximum <= 0) return farEdge;
  return nearMargin;
}

}  // namespace

void CGraph::SetXRange(double minimum, double maximum) {
  NormaliseRange(minimum, maximum);
  xMin_ = minimum;
  xMax_ = maximum;
  ApplyXRange();
}

void CGraph::SetYRange(double minimum, double maximum) {
  NormaliseRange(minimum, maximum);
  yMin_ = minimum;
  yMax_ = maximum;
  ApplyYRange();
}

void CGraph::ApplyXRange() {
  int plotWidth = width_ - GetLeftMargin() - GetRightMargin();
  xScale_ = xAutoScale_ ? plotWidth / (xMax_ - xMin_) : 1.0;
  xOrigin_ = Origin(xMin_, xMax_, xScale_, GetLeftMargin(), width_ - GetRightMargin());
}

void CGraph::ApplyYRange() {
  int plotHeight = height_ - GetBottomMargin() - GetTopMargin();
  yScale_ = yAutoScale_ ? plotHeight / (yMax_ - yMin_) : 1.0;
  yOrigin_ = Origin(yMin_, yMax_, yScale_, GetBottomMargin(), plotHeight + GetBottomMargin());
}

void CGraph::SetXAutoScale(bool on) {
  xAutoScale_ = on;
  ApplyXRange();
}

void CGraph::SetYAutoScale(bool on) {
  yAutoScale_ = on;
  ApplyYRange();
}

Rect32 CGraph::GetPlotRect() const {
  return {left_ + GetLeftMargin(), top_ + GetTopMargin(), left_ + width_ - GetRightMargin(),
          top_ + height_ - GetBottomMargin()};
}

double CGraph::GetGridStepX() const {
  Rect32 plot = GetPlotRect();
  return static_cast<double>(plot.Width()) / 10.0;
}

double CGraph::GetGridStepY() const {
  Rect32 plot = GetPlotRect();
  return static_cast<double>(plot.Height()) / 10.0;
}

std::optional<PixelPoint> CGraph::ValueToPixel(double x, double y) const {
  if (std::isnan(x) || std::isnan(y)) return std::nullopt;
  if (x < xMin_ || x > xMax_ || y < yMin_ || y > yMax_) return std::nullopt;
  Rect32 plot = GetPlotRect();
  return PixelPoint{TruncToInt(plot.left + std::fabs(xMin_ - x) * xScale_),
                    TruncToInt(plot.bottom - std::fabs(yMin_ - y) * yScale_)};
}

int CGraph::SetGraph(const tagGraphSettings* settings) {
  if (settings == nullptr) return 0;
  std::uint32_t type = settings->type;
  if (type > kGraphTypeLast || settings->plotStyle > kPlotStyleLast) return 0;
  bool dataMissing = settings->data.data() == nullptr;
  if (dataMissing &&
      (type == kGraphXY || type == kGraphDeviationPercent || type == kGraphDeviationAbsolute)) {
    return 0;
  }
  // The series and histograms read the pairs as well; without data they would have nothing to
  // read what their count promises.
  if (dataMissing && settings->count != 0 &&
      (type == kGraphSeries || type == kGraphHistogramPercent || type == kGraphHistogramAbsolute)) {
    return 0;
  }

  settings_ = settings;
  SetTitle(settings->title);
  SetXLegend(settings->xLegend);
  SetYLegend(settings->yLegend);
  if (form_ == ChartForm::kVerifier) {
    SetTypeTitle(VerifierGraphTypeTitle(type));
  } else {
    std::uint32_t id = GraphTypeTitleId(type);
    SetTypeTitle(id != 0 ? LoadString(id) : std::string());
  }
  double xMinimum =
      (type == kGraphDeviationPercent || type == kGraphDeviationAbsolute) ? 0.0 : settings->xMin;
  SetXRange(xMinimum, settings->xMax);
  SetYRange(settings->yMin, settings->yMax);
  RefreshPlotRanges();
  Invalidate();
  return 1;
}

void CGraph::ClearGraph() {
  settings_ = nullptr;
  Invalidate();
}

graph::SampleView CGraph::Samples() const {
  return graph::SampleView(rawData_.GetPoints());
}

void CGraph::RefreshPlotRanges() {
  if (settings_ == nullptr) return;
  graph::SampleView samples = Samples();
  switch (settings_->type) {
    case kGraphHistogramPercent:
    case kGraphHistogramAbsolute: {
      if (graph::AvailablePairs(settings_->data, settings_->count) == 0) return;
      Rect32 plot = GetPlotRect();
      graph::Histogram histogram = graph::ComputeHistogram(
          settings_->data, settings_->count,
          static_cast<int>(std::clamp<std::int64_t>(plot.Width(), 0, 1 << 24)),
          settings_->type == kGraphHistogramPercent);
      SetXRange(histogram.smallest, histogram.largest);
      double largestBin = 0.0;
      for (double bin : histogram.bins) largestBin = std::max(largestBin, bin);
      SetYRange(0.0, static_cast<double>(TruncToInt(largestBin)) + 1.0);
      return;
    }
    case kGraphPressure:
      if (samples.empty()) return;
      SetXRange(0.0, graph::TotalElapsedTime(samples));
      SetYRange(0.0, yMax_);
      return;
    case kGraphVelocityPoints:
    case kGraphAccelerationPoints:
      if (samples.empty()) return;
      SetXRange(0.0, static_cast<double>(samples.size()));
      return;
    case kGraphVelocityTime:
    case kGraphAccelerationTime:
      if (samples.empty()) return;
      SetXRange(0.0, graph::TotalElapsedTime(samples));
      return;
    case kGraphMotionX:
    case kGraphMotionY:
      if (samples.empty()) return;
      SetXRange(0.0, graph::TotalElapsedTime(samples));
      SetYRange(0.0, static_cast<double>(graph::LargestCoordinate(
                         samples, settings_->type == kGraphMotionX ? graph::Coordinate::kX
                                                                   : graph::Coordinate::kY)));
      return;
    default:
      return;
  }
}

void CGraph::SetYAxisAtLeft(bool on) {
  if (yAxisAtLeft_ == on) return;
  yAxisAtLeft_ = on;
  Invalidate();
}

void CGraph::SetGrid(bool on) {
  if (gridShown_ == on) return;
  gridShown_ = on;
  Invalidate();
}

void CGraph::SetTicks(bool on) {
  if (ticksShown_ == on) return;
  ticksShown_ = on;
  Invalidate();
}

void CGraph::SetTitle(std::string_view text) {
  title_ = std::string(text);
  Invalidate();
}

void CGraph::SetXLegend(std::string_view text) {
  xLegend_ = std::string(text);
  Invalidate();
}

void CGraph::SetYLegend(std::string_view text) {
  yLegend_ = std::string(text);
  Invalidate();
}

void CGraph::SetTypeTitle(std::string_view text) {
  typeTitle_ = std::string(text);
  Invalidate();
}

void CGraph::SetDistanceScale(double scale) {
  if (form_ == ChartForm::kVerifier) return;
  distanceScale_ = scale;
}

double CGraph::ClampY(double value) const {
  if (std::isnan(value)) return yMin_;
  return std::clamp(value, yMin_, yMax_);
}

double CGraph::ComputeMaxVelocity() const {
  return graph::ComputeMaxVelocity(Samples(), distanceScale_);
}

graph::ValueRange CGraph::ComputeAccelerationRange() const {
  return graph::ComputeAccelerationRange(Samples(), distanceScale_);
}

void CGraph::Invalidate() const {
  if (parent_ == nullptr) return;
  parent_->update(left_, top_, width_ + 1, height_ + 1);
}
