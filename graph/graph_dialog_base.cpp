#include "graph/graph_dialog_base.h"

#include <QButtonGroup>
#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QString>

#include "graph/dialog_units.h"
#include "graph/print/print_job.h"
#include "graph/print/qt_print_platform.h"
#include "platform/controls/ui_text.h"
#include "platform/winapi/prompts.h"
#include "platform/winapi/string_table.h"

namespace {

constexpr std::array<std::uint32_t, 7> kRadioTypes = {
    kGraphPressure,         kGraphVelocityPoints, kGraphVelocityTime, kGraphAccelerationPoints,
    kGraphAccelerationTime, kGraphMotionX,        kGraphMotionY};

// The radio buttons of both templates: texts, and column and row in dialog units.
struct RadioLayout {
  const char* germanText;
  const char* englishText;
  int x;
  int row;  // 0 or 1
  int width;
};
constexpr std::array<RadioLayout, 7> kRadioLayout = {{
    {"Druckverlauf P(t)", "Pressure P(t)", 7, 0, 65},
    {"Geschwindigkeit V(pts)", "Velocity V(pts)", 81, 0, 85},
    {"Geschwindigkeit V(t)", "Velocity V(t)", 81, 1, 87},
    {"Beschleunigung A(pts)", "Acceleration A(pts)", 173, 0, 83},
    {"Beschleunigung A(t)", "Acceleration A(t)", 173, 1, 87},
    {"Bewegung X(t)", "Motion X(t)", 265, 0, 69},
    {"Bewegung Y(t)", "Motion Y(t)", 265, 1, 64},
}};
constexpr int kRadioRowStep = 15;
constexpr int kRadioHeight = 12;

// Offsets of the radio buttons from the anchor frame's bottom-left corner, in pixels of the
// original's dialog font; they grow with this dialog's font as its template units do.
constexpr std::array<QPoint, 7> kRadioOffsets = {QPoint(0, 4),   QPoint(120, 4),  QPoint(120, 30),
                                                 QPoint(260, 4), QPoint(260, 30), QPoint(400, 4),
                                                 QPoint(400, 30)};

}  // namespace

GraphDialogBase::GraphDialogBase(QWidget* parent, const ControlIds& ids)
    : QDialog(parent), ids_(ids) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setModal(false);
  // The template's font, "MS Sans Serif" 8, on a 96-dpi screen.
  QFont dialogFont(QStringLiteral("DejaVu Sans"));
  dialogFont.setPixelSize(11);
  setFont(dialogFont);
}

std::uint32_t GraphDialogBase::CurrentChartType() const {
  std::vector<CGraph*> charts = Charts();
  if (charts.empty() || charts.front()->GetSettings() == nullptr) return 0;
  return charts.front()->GetSettings()->type;
}

void GraphDialogBase::ShowChartType(std::uint32_t type) {
  if (type < kGraphPressure || type > kGraphMotionY) return;
  if (Charts().empty()) return;
  ApplyChartType(type);
}

int GraphDialogBase::OnPrintGraphs() {
  if (printPlatform_ == nullptr) {
    if (!ownPrintPlatform_) ownPrintPlatform_ = std::make_unique<QtPrintPlatform>(this);
    printPlatform_ = ownPrintPlatform_.get();
  }
  int result = PrintCharts(*printPlatform_);
  if (result == GPrintJob::kFailed) {
    ShowStringMessage(printPlatform_->Prompts(), PrintFailedTextId(), MB_ICONEXCLAMATION);
  }
  return result;
}

QFrame* GraphDialogBase::CreateFrame(int id, const QRect& units) {
  auto* frame = new QFrame(this);
  frame->setObjectName(QString::number(id));
  frame->setFrameStyle(QFrame::Box | QFrame::Plain);
  frame->setLineWidth(1);
  QPalette palette = frame->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  frame->setPalette(palette);
  // The charts are painted by the dialog underneath; the frame only draws its border.
  frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  frame->setGeometry(
      graph::DialogUnitsRect(this, units.x(), units.y(), units.width(), units.height()));
  return frame;
}

void GraphDialogBase::CreateButtons(int radioTop, const QRect& printUnits,
                                    const QRect& closeUnits) {
  radioGroup_ = new QButtonGroup(this);
  radioGroup_->setExclusive(true);
  for (std::size_t i = 0; i < kRadioLayout.size(); ++i) {
    const RadioLayout& r = kRadioLayout[i];
    auto* button = new QRadioButton(UiText(r.englishText, r.germanText), this);
    button->setObjectName(QString::number(ids_.radios[i]));
    QRect rect =
        graph::DialogUnitsRect(this, r.x, radioTop + r.row * kRadioRowStep, r.width, kRadioHeight);
    rect.setWidth(std::max(rect.width(), button->sizeHint().width()));
    rect.setHeight(std::max(rect.height(), button->sizeHint().height()));
    button->setGeometry(rect);
    radioGroup_->addButton(button, static_cast<int>(i));
    radios_[i] = button;
    std::uint32_t type = kRadioTypes[i];
    connect(button, &QRadioButton::clicked, this, [this, type] { ShowChartType(type); });
  }
  radios_[0]->setChecked(true);  // the group's index starts at 0: pressure over time

  printButton_ = new QPushButton(UiText("Print...", "Drucken..."), this);
  printButton_->setObjectName(QString::number(ids_.print));
  printButton_->setGeometry(graph::DialogUnitsRect(this, printUnits.x(), printUnits.y(),
                                                   printUnits.width(), printUnits.height()));
  printButton_->setAutoDefault(false);
  connect(printButton_, &QPushButton::clicked, this, [this] { OnPrintGraphs(); });

  closeButton_ = new QPushButton(UiText("Close", "Schließen"), this);
  closeButton_->setObjectName(QString::number(IDOK));
  closeButton_->setGeometry(graph::DialogUnitsRect(this, closeUnits.x(), closeUnits.y(),
                                                   closeUnits.width(), closeUnits.height()));
  closeButton_->setDefault(true);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void GraphDialogBase::LayoutControls(int cx, int cy, const QFrame* anchor) {
  QSize closeSize = closeButton_->size();
  closeButton_->move(cx - closeSize.width() - 7, cy - closeSize.height() - 7);
  printButton_->move(cx - printButton_->width() - closeSize.width() - 14,
                     cy - closeSize.height() - 7);
  QPoint corner(anchor->geometry().left(), anchor->geometry().top() + anchor->height());
  for (std::size_t i = 0; i < radios_.size(); ++i) {
    radios_[i]->move(corner + graph::DesignPixelsToPixels(this, kRadioOffsets[i]));
  }
  ShowChartType(CurrentChartType());
}

void GraphDialogBase::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Sizes only matter restored or maximized; a minimized dialog keeps its layout.
  if (!(windowState() & Qt::WindowMinimized)) {
    int cx = event->size().width();
    int cy = event->size().height();
    if (QFrame* anchor = LayoutFrames(cx, cy)) LayoutControls(cx, cy, anchor);
  }
  update();
}

void GraphDialogBase::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (windowState() & Qt::WindowMinimized) return;
  QPainter painter(this);
  for (CGraph* chart : Charts()) chart->Draw(painter);
}

std::string GraphDialogBase::ChartTitle(const std::string& name, const std::string& fallback) {
  // Counted in characters, not bytes, so a short name with umlauts is judged as the user sees it.
  return QString::fromStdString(name).size() >= 4 ? name : fallback;
}

void GraphDialogBase::SetChartFont(CGraph& chart) {
  chart.SetFont(graph::kDialogChartFace, graph::kDialogChartPoints);
}

bool GraphDialogBase::IsTimeType(std::uint32_t type) {
  return type == kGraphPressure || type == kGraphVelocityTime || type == kGraphAccelerationTime ||
         type == kGraphMotionX || type == kGraphMotionY;
}

double GraphDialogBase::XAxisMaximum(const CRawData& record, std::uint32_t type) {
  return IsTimeType(type) ? static_cast<double>(record.GetTotalTime())
                          : static_cast<double>(record.GetPenUpCount()) + record.GetPenDownCount();
}
