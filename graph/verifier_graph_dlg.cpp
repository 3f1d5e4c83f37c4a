#include "graph/verifier_graph_dlg.h"

#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

#include "graph/dialog_units.h"
#include "graph/my_print_job.h"
#include "platform/winapi/string_table.h"
#include "signdata/verifier_points.h"

namespace {

const char* YLegend(std::uint32_t type) {
  switch (type) {
    case kGraphPressure:
      return "Druck(p)";
    case kGraphVelocityPoints:
    case kGraphVelocityTime:
      return "Geschwin- digkeit (v)";
    case kGraphAccelerationPoints:
    case kGraphAccelerationTime:
      return "Beschleu- nigung (a)";
    case kGraphMotionX:
      return "X-Richtung (Points)";
    default:
      return "Y-Richtung (Points)";
  }
}

}  // namespace

CVerifierGraphDlg::CVerifierGraphDlg(QWidget* ownerWindow, IVerifierGraphOwner* owner,
                                     const graph::IChartFontMetrics* metrics)
    : GraphDialogBase(ownerWindow, {{kPressureT, kVelocityPts, kVelocityT, kAccelerationPts,
                                     kAccelerationT, kMotionX, kMotionY},
                                    kPrint}),
      owner_(owner),
      metrics_(metrics) {
  bool german = CurrentLanguage() == Language::German;
  setWindowTitle(
      QString::fromUtf8(german ? "Grafische Darstellungen" : "Graphical representations"));
  resize(graph::DialogUnitsToPixelsX(this, 455), graph::DialogUnitsToPixelsY(this, 228));
  setMinimumSize(kMinTrackWidth, kMinTrackHeight);
  frame_ = CreateFrame(kFrame, QRect(7, 7, 440, 179));
  CreateButtons(192, QRect(345, 206, 50, 14), QRect(400, 206, 50, 14));
}

CVerifierGraphDlg::~CVerifierGraphDlg() = default;

bool CVerifierGraphDlg::Create() {
  if (chart_) return false;
  if (owner_ != nullptr && owner_->HoldsGraphDialog(this)) owner_->EnableGraphButton(false);
  QRect r = frame_->geometry();
  chart_ = std::make_unique<CGraph>(this, r.left(), r.top(), r.width(), r.height(), metrics_);
  SetChartFont(*chart_);
  OnPressureT();
  QFrame* anchor = LayoutFrames(width(), height());
  LayoutControls(width(), height(), anchor);
  return true;
}

void CVerifierGraphDlg::SetSignData(const std::vector<std::uint8_t>& signData) {
  if (!chart_) return;
  // Every readable blob plots, its payload compressed or stored as it stands, as the export
  // lists its points.
  std::optional<CRawData::Points> points = VerifierBlobPoints(chart_->RawData(), signData);
  deviceType_ = chart_->RawData().GetDeviceType();
  if (points) points_ = std::move(*points);
}

void CVerifierGraphDlg::UpdateGraphs() {
  if (!chart_) return;
  chart_->RawData().LoadPoints(points_, true);
  points_.clear();
  points_.shrink_to_fit();
  ShowChartType(CurrentChartType());
}

std::vector<CGraph*> CVerifierGraphDlg::Charts() const {
  if (!chart_) return {};
  return {chart_.get()};
}

QFrame* CVerifierGraphDlg::LayoutFrames(int cx, int cy) {
  if (frame_ == nullptr) return nullptr;
  frame_->resize(cx - 24, cy - 75);
  if (chart_) chart_->SetPosition(frame_->x(), frame_->y(), cx - 24, cy - 75);
  return frame_;
}

void CVerifierGraphDlg::ApplyChartType(std::uint32_t type) {
  chart_->SetPosition(-1, -1, frame_->contentsRect().width(), 0);
  tagGraphSettings& s = settings_;
  s.Clear();
  s.type = type;
  s.title = ChartTitle(name, "signatur 1 ");
  s.xLegend = IsTimeType(type) ? "Zeit(t) in msec" : "Anzahl Punkte(Points)";
  s.yLegend = YLegend(type);
  const CRawData& record = chart_->RawData();
  s.xMin = 0.0;
  s.xMax = XAxisMaximum(record, type);
  s.yMin = 0.0;
  switch (type) {
    case kGraphPressure:
      s.yMax = deviceType_ == kDeviceType256 ? 256.0 : 1024.0;
      break;
    case kGraphVelocityPoints:
    case kGraphVelocityTime:
      s.yMax = chart_->ComputeMaxVelocity();
      break;
    case kGraphAccelerationPoints:
    case kGraphAccelerationTime: {
      graph::ValueRange range = chart_->ComputeAccelerationRange();
      s.yMin = range.minimum;
      s.yMax = range.maximum;
      break;
    }
    default:
      s.yMax = 1024.0;
      break;
  }
  chart_->SetGraph(&s);
}

void CVerifierGraphDlg::done(int result) {
  QDialog::done(result);
  if (closing_) return;
  closing_ = true;
  if (owner_ != nullptr && owner_->HoldsGraphDialog(this)) {
    owner_->ReleaseGraphDialog();
    owner_->EnableGraphButton(true);
  }
  deleteLater();
}

CVerifierGraphDlg* ShowVerifierGraph(CVerifierGraphDlg*& slot, QWidget* ownerWindow,
                                     IVerifierGraphOwner& owner, const std::string& name,
                                     const std::vector<std::uint8_t>& signData) {
  if (slot == nullptr) {
    slot = new CVerifierGraphDlg(ownerWindow, &owner);
    slot->Create();
  }
  slot->name = name;
  slot->SetSignData(signData);
  slot->UpdateGraphs();
  if (!slot->isVisible()) slot->show();
  slot->raise();
  slot->activateWindow();
  return slot;
}

int CVerifierGraphDlg::PrintCharts(IPrintPlatform& platform) {
  MyPrintJob job(platform, chart_.get());
  return job.Print();
}
