#include "graph/graph_dlg.h"

#include <QFrame>
#include <QPushButton>
#include <algorithm>

#include "graph/dialog_units.h"
#include "graph/my_print_job.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"

namespace {

std::uint32_t YLegendId(std::uint32_t type) {
  switch (type) {
    case kGraphPressure:
      return 2057;
    case kGraphVelocityPoints:
    case kGraphVelocityTime:
      return 2055;
    case kGraphAccelerationPoints:
    case kGraphAccelerationTime:
      return 2058;
    case kGraphMotionX:
      return 2059;
    default:
      return 2060;
  }
}

}  // namespace

CGraphDlg::CGraphDlg(QWidget* ownerWindow, IRawDataOwner* owner,
                     const graph::IChartFontMetrics* metrics)
    : GraphDialogBase(ownerWindow, {{kPressureT, kVelocityPts, kVelocityT, kAccelerationPts,
                                     kAccelerationT, kMotionX, kMotionY},
                                    kPrint}),
      owner_(owner),
      metrics_(metrics) {
  bool german = CurrentLanguage() == Language::German;
  setWindowTitle(QString::fromUtf8(german ? "Biometrische Analyse" : "Biometric Analyze"));
  resize(graph::DialogUnitsToPixelsX(this, german ? 797 : 825),
         graph::DialogUnitsToPixelsY(this, 463));
  setMinimumSize(kMinTrackWidth, kMinTrackHeight);
  frame1_ = CreateFrame(kFrame1, QRect(7, 7, 808, 210));
  frame2_ = CreateFrame(kFrame2, QRect(7, 220, 808, 210));
  CreateButtons(433, QRect(694, 443, 59, 15), QRect(757, 443, 59, 15));
}

CGraphDlg::~CGraphDlg() = default;

bool CGraphDlg::Create() {
  if (chart1_) return false;
  QRect r1 = frame1_->geometry();
  QRect r2 = frame2_->geometry();
  chart1_ = std::make_unique<CGraph>(1, owner_, this, r1.left(), r1.top(), r1.width(), r1.height(),
                                     0, metrics_);
  chart2_ = std::make_unique<CGraph>(2, owner_, this, r2.left(), r2.top(), r2.width(), r2.height(),
                                     0, metrics_);
  SetChartFont(*chart1_);
  SetChartFont(*chart2_);
  OnPressureT();
  if (QWidget* owner = parentWidget()) {
    setGeometry(owner->geometry());
  } else {
    // Without an owner window the template's size stands; lay the controls out for it.
    QFrame* anchor = LayoutFrames(width(), height());
    LayoutControls(width(), height(), anchor);
  }
  update();
  return true;
}

int CGraphDlg::SetSignData1(std::span<const _tagSIGPOINTDATA> points) {
  points1_ = points;
  return 0;
}

int CGraphDlg::SetSignData2(std::span<const _tagSIGPOINTDATA> points) {
  points2_ = points;
  return 0;
}

void CGraphDlg::UpdateGraphs(bool fullDynamic) {
  if (chart1_ && !points1_.empty()) chart1_->RawData().LoadPoints(points1_, fullDynamic);
  if (chart2_ && !points2_.empty()) chart2_->RawData().LoadPoints(points2_, fullDynamic);
  // The owner frees its buffers after this call.
  points1_ = {};
  points2_ = {};
  ShowChartType(CurrentChartType());
}

std::vector<CGraph*> CGraphDlg::Charts() const {
  if (!chart1_ || !chart2_) return {};
  return {chart1_.get(), chart2_.get()};
}

QFrame* CGraphDlg::LayoutFrames(int cx, int cy) {
  if (frame1_ == nullptr || frame2_ == nullptr) return nullptr;
  int width = cx - 24;
  int height = cy / 2 - 35;
  frame1_->resize(width, height);
  frame2_->setGeometry(frame1_->x(), frame1_->y() + frame1_->height() + 3, width, height);
  if (chart1_ && chart2_) {
    chart1_->SetPosition(frame1_->x(), frame1_->y(), width, height);
    chart2_->SetPosition(frame2_->x(), frame2_->y(), width, height);
  }
  return frame2_;
}

void CGraphDlg::ApplyChartType(std::uint32_t type) {
  // Both charts take the frame's inner width; the scales follow when the records are applied.
  int innerWidth = frame1_->contentsRect().width();
  chart1_->SetPosition(-1, -1, innerWidth, 0);
  chart2_->SetPosition(-1, -1, innerWidth, 0);

  bool velocity = type == kGraphVelocityPoints || type == kGraphVelocityTime;
  bool acceleration = type == kGraphAccelerationPoints || type == kGraphAccelerationTime;
  if (velocity || acceleration) {
    chart1_->SetDistanceScale(distanceScale1);
    chart2_->SetDistanceScale(distanceScale2);
  }

  // Velocity and acceleration share one range, so the two signatures compare directly; the
  // pressure and motion charts are scaled per side.
  double sharedMin = 0.0;
  double sharedMax = 0.0;
  if (velocity) {
    sharedMax = std::max(chart1_->ComputeMaxVelocity(), chart2_->ComputeMaxVelocity());
  } else if (acceleration) {
    graph::ValueRange a1 = chart1_->ComputeAccelerationRange();
    graph::ValueRange a2 = chart2_->ComputeAccelerationRange();
    sharedMin = std::min(a1.minimum, a2.minimum);
    sharedMax = std::max(a1.maximum, a2.maximum);
  }

  struct Side {
    int number;
    tagGraphSettings& settings;
    CGraph& chart;
    const std::string& name;
  };
  for (Side side : {Side{1, settings1_, *chart1_, name1}, Side{2, settings2_, *chart2_, name2}}) {
    tagGraphSettings& s = side.settings;
    s.Clear();
    s.type = type;
    s.title = ChartTitle(side.name, FormatText(LoadString(2053), {side.number}));
    s.xLegend = LoadString(IsTimeType(type) ? 2054 : 2056);
    s.yLegend = LoadString(YLegendId(type));
    const CRawData& record = side.chart.RawData();
    s.xMin = 0.0;
    s.xMax = XAxisMaximum(record, type);
    if (velocity || acceleration) {
      s.yMin = sharedMin;
      s.yMax = sharedMax;
    } else {
      std::int32_t latched = owner_ ? owner_->GetSideMaxPressure(side.number) : 0;
      s.yMin = 0.0;
      s.yMax = static_cast<double>(latched) + 1.0;
    }
    side.chart.SetGraph(&s);
  }
  frame1_->update();
  frame2_->update();
}

int CGraphDlg::PrintCharts(IPrintPlatform& platform) {
  MyPrintJob job(platform, chart1_.get(), chart2_.get());
  return job.Print();
}
