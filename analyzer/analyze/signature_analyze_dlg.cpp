#include "analyzer/analyze/signature_analyze_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <chrono>

#include "analyzer/analyze/anchor_layout_widgets.h"
#include "analyzer/analyze/core/analyze_dialog_template.h"
#include "analyzer/analyze/sign_data_image_static.h"
#include "analyzer/analyze/toggle_button.h"
#include "graph/dialog_units.h"
#include "platform/controls/qt_colorref.h"
#include "platform/controls/ui_text.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"

namespace {

using analyze::SideIds;

QString Qs(const std::string& text) {
  return QString::fromStdString(text);
}

// Places a control at its template position and names it by its id. The template's pixels are
// those of the original's dialog font; they grow with the window's font.
template <class W>
W* Placed(W* control, int id) {
  control->setObjectName(QString::number(id));
  if (const std::optional<Rect32> r = analyze::TemplateRect(id)) {
    control->setGeometry(graph::DesignPixelsToPixels(
        control->parentWidget(),
        QRect(r->left, r->top, static_cast<int>(r->Width()), static_cast<int>(r->Height()))));
  }
  if (analyze::TemplateClipsSiblings(id)) control->setProperty(kClipSiblingsProperty, true);
  return control;
}

// The Qt slider action as the scroll-bar request it stands for.
int ScrollCodeOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      return SB_LINELEFT;
    case QAbstractSlider::SliderSingleStepAdd:
      return SB_LINERIGHT;
    case QAbstractSlider::SliderPageStepSub:
      return SB_PAGELEFT;
    case QAbstractSlider::SliderPageStepAdd:
      return SB_PAGERIGHT;
    case QAbstractSlider::SliderMove:
      return SB_THUMBTRACK;
    case QAbstractSlider::SliderToMinimum:
      return SB_LEFT;
    case QAbstractSlider::SliderToMaximum:
      return SB_RIGHT;
    default:
      return SB_ENDSCROLL;
  }
}

std::uint32_t SteadyTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

CSignatureAnalyzeDlg::CSignatureAnalyzeDlg(int* renderMode1, int* renderMode2,
                                           IGLViewOwner* mainDialog, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(UiText("Signature Analyze", "Unterschrift Analyse"));
  setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  side1_.number = 1;
  side2_.number = 2;
  side1_.renderMode = renderMode1;
  side2_.renderMode = renderMode2;
  resize(
      graph::DesignPixelsToPixels(this, QSize(analyze::kTemplateWidth, analyze::kTemplateHeight)));
  setMinimumSize(graph::DesignPixelsToPixels(this, QSize(kMinTrackWidth, kMinTrackHeight)));
  CreateControls(mainDialog);
  for (Side* side : {&side1_, &side2_}) {
    side->timer.setInterval(kReplayTimerMs);
    const int id = side->number == 1 ? kReplayTimer1 : kReplayTimer2;
    connect(&side->timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
  }
}

CSignatureAnalyzeDlg::~CSignatureAnalyzeDlg() {
  side1_.timer.stop();
  side2_.timer.stop();
}

void CSignatureAnalyzeDlg::CreateControls(IGLViewOwner* mainDialog) {
  CreateSide(side1_, mainDialog);
  CreateSide(side2_, mainDialog);

  auto frame = [this](int id) {
    auto* f = Placed(new QFrame(this), id);
    f->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette p = f->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    f->setPalette(p);
    f->lower();  // behind the controls it surrounds
    return f;
  };
  frame(analyze::kPanelFrame);
  frame(analyze::kSeparator);
  frame(analyze::kSide1.frame);
  frame(analyze::kSide2.frame);

  speedTrackbar_ = Placed(new QSlider(Qt::Vertical, this), analyze::kSpeedTrackbar);
  speedTrackbar_->setTickPosition(QSlider::TicksBothSides);
  speedTrackbar_->setTickInterval(1);
  speedTrackbar_->setPageStep(1);
  // The slowest speed at the bottom, as a vertical trackbar counts downward.
  speedTrackbar_->setInvertedAppearance(true);
  speedTrackbar_->setInvertedControls(true);
  connect(speedTrackbar_, &QSlider::valueChanged, this,
          [this](int value) { OnSpeedChanging(value); });

  Placed(new QLabel(UiText("Speed:", "Geschwindigkeit:"), this), analyze::kSpeedCaption);
  speedLabel_ = Placed(new QLabel(this), analyze::kSpeedLabel);
  speedLabel_->setAutoFillBackground(true);

  replayBoth_ = Placed(new CToggleButton(UiText("Replay both", "Beide abspielen"), this),
                       analyze::kReplayBoth);
  connect(replayBoth_, &QPushButton::clicked, this, [this] { OnBnClickedReplayBoth(); });

  auto* close = Placed(new QPushButton(UiText("Close",
                                              "Schlie\xC3\x9F"
                                              "en"),
                                       this),
                       analyze::kClose);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
}

void CSignatureAnalyzeDlg::CreateSide(Side& side, IGLViewOwner* mainDialog) {
  const SideIds& ids = side.number == 1 ? analyze::kSide1 : analyze::kSide2;
  side.image = Placed(
      new CSignDataImageStatic(side.number, side.renderMode, mainDialog, this, this), ids.image);

  side.scrollBar = Placed(new QScrollBar(Qt::Horizontal, this), ids.scrollBar);
  side.scrollBar->setRange(0, 0);
  side.scrollBar->setSingleStep(1);
  side.scrollBar->setPageStep(10);
  side.scrollBar->setFocusPolicy(Qt::StrongFocus);
  // Qt's scroll bars invert the arrow keys by default, which would make Left step forward.
  side.scrollBar->setInvertedControls(false);
  QScrollBar* bar = side.scrollBar;
  connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
    OnHScroll(ScrollCodeOf(action), bar->sliderPosition(), bar);
    // The handler decides where the thumb goes: where the selected point is, or back where
    // it was when nothing was selected.
    bar->setSliderPosition(bar->value());
  });

  side.replay = Placed(new CToggleButton(UiText("Replay", "Abspielen"), this), ids.replay);
  const int number = side.number;
  connect(side.replay, &QPushButton::clicked, this, [this, number] { OnReplayClicked(number); });

  struct Row {
    int label;
    int value;
    const char* german;
    const char* english;
  };
  const Row rows[6] = {{ids.segmentLabel, ids.segment, "Segment:", "Segment:"},
                       {ids.pointLabel, ids.point, "Punkt:", "Point:"},
                       {ids.xLabel, ids.x, "X:", "X:"},
                       {ids.yLabel, ids.y, "Y:", "Y:"},
                       {ids.pressureLabel, ids.pressure, "Druckkraft:", "Pressure:"},
                       {ids.timeLabel, ids.time, "Zeit in ms:", "Time in ms:"}};
  for (std::size_t i = 0; i < 6; ++i) {
    Placed(new QLabel(UiText(rows[i].english, rows[i].german), this), rows[i].label);
    side.readoutLabels[i] = Placed(new QLabel(this), rows[i].value);
  }

  side.modeBox = Placed(new QComboBox(this), ids.mode);
  connect(side.modeBox, &QComboBox::activated, this, [this, number] { OnModeChanged(number); });
}

bool CSignatureAnalyzeDlg::OnInitDialog() {
  if (initialised_) return false;
  initialised_ = true;
  if (parentWidget()) setWindowIcon(parentWidget()->windowIcon());

  AnchorTableError error;
  const bool laidOut = InitAnchorLayout(layout_, this, analyze::AnalyzeRuleTable(), &error);

  FillRenderModeCombo(side1_.modeBox, side1_.renderMode ? *side1_.renderMode : -1);
  FillRenderModeCombo(side2_.modeBox, side2_.renderMode ? *side2_.renderMode : -1);
  ResetSelection();

  if (QWidget* owner = parentWidget()) {
    move(owner->pos());
    resize(owner->size());
    // The window is not shown yet, so its resize is only pending: lay the controls out now.
    ApplyAnchorLayout(layout_, this);
  }

  speedTrackbar_->blockSignals(true);
  speedTrackbar_->setRange(kSpeedMin, kSpeedMax);
  speedTrackbar_->blockSignals(false);
  speed_ = speedTrackbar_->minimum();
  maxSpeed_ = speedTrackbar_->maximum();
  UpdateSpeedLabel();
  return laidOut;
}

// ---- Sides and selection ----------------------------------------------------------------------

void CSignatureAnalyzeDlg::SetSignature(Side& side, const _tagSIGPOINTDATA* points,
                                        std::size_t count) {
  static constexpr _tagSIGPOINTDATA kNoPoints{};
  if (count == 0) points = &kNoPoints;  // the image empties itself for a count of 0
  float scale = 0.0f;
  side.image->SetPoints(points, count, &scale);
  side.scale = scale;
}

void CSignatureAnalyzeDlg::SetSignature1(const _tagSIGPOINTDATA* points, std::size_t count) {
  SetSignature(side1_, points, count);
}

void CSignatureAnalyzeDlg::SetSignature2(const _tagSIGPOINTDATA* points, std::size_t count) {
  SetSignature(side2_, points, count);
}

void CSignatureAnalyzeDlg::ResetSelection() {
  for (Side* side : {&side1_, &side2_}) {
    const int count = side->image->GetPointCount();
    if (count <= 0) {
      EmptySide(*side);
      continue;
    }
    side->scrollBar->setRange(0, count - 1);
    side->position = 0;
    SelectPoint(side->number, 0);
  }
}

void CSignatureAnalyzeDlg::EmptySide(Side& side) {
  if (side.replay->GetCheck()) {
    side.replay->SetCheck(false);
    OnReplayClicked(side.number);
  }
  side.scrollBar->setRange(0, 0);
  side.position = -1;
  side.readouts = {};
  UpdateData();
  side.image->Redraw();
}

void CSignatureAnalyzeDlg::FillRenderModeCombo(QComboBox* box, int mode) {
  box->clear();
  // A sorted list: each text goes before the first that sorts after it.
  for (int item = 0; item < kRenderModeCount; ++item) {
    const QString text = Qs(LoadString(kFirstModeString + static_cast<std::uint32_t>(item)));
    int at = 0;
    while (at < box->count() &&
           QString::compare(box->itemText(at), text, Qt::CaseInsensitive) <= 0) {
      ++at;
    }
    box->insertItem(at, text, item);
  }
  box->setCurrentIndex(box->findData(mode));
}

void CSignatureAnalyzeDlg::SelectPoint(int number, int index) {
  Side& side = SideOf(number);
  side.scrollBar->setValue(index);
  _tagSIGPOINTDATA record;
  int segmentNumber = 0;
  side.image->SelectPoint(index, &record, &segmentNumber);
  UpdateReadouts(side, record, segmentNumber, index);
}

void CSignatureAnalyzeDlg::UpdateReadouts(Side& side, const _tagSIGPOINTDATA& record,
                                          int segmentNumber, int index) {
  const CSignDataImageStatic& image = *side.image;
  side.readouts[0] = FormatText("%d(%d)", {segmentNumber, image.GetSegmentCount()});
  side.readouts[1] = FormatText("%d(%d)", {index + 1, image.GetPointCount()});
  side.readouts[2] = FormatText("%d", {record.x});
  side.readouts[3] = FormatText("%d", {record.y});
  side.readouts[4] = FormatText("%d", {record.pressure});
  side.readouts[5] = FormatText("%lu(%lu)", {record.time, image.GetTotalTime()});
  UpdateData();
}

void CSignatureAnalyzeDlg::UpdateData() {
  for (const Side* side : {&side1_, &side2_}) {
    for (std::size_t i = 0; i < side->readouts.size(); ++i) {
      side->readoutLabels[i]->setText(Qs(side->readouts[i]));
    }
  }
}

void CSignatureAnalyzeDlg::OnHScroll(int code, int track, QScrollBar* scrollBar) {
  Side* side = scrollBar == side1_.scrollBar   ? &side1_
               : scrollBar == side2_.scrollBar ? &side2_
                                               : nullptr;
  if (!side) return;
  const int count = side->image->GetPointCount();
  const std::optional<std::int64_t> change = ScrollChange(code, side->position, count, track);
  if (!change) return;
  if (const std::optional<int> next = SteppedPosition(side->position, *change, count)) {
    side->position = *next;
    SelectPoint(side->number, *next);
  }
}

void CSignatureAnalyzeDlg::OnModeChanged(int number) {
  Side& side = SideOf(number);
  const QVariant data = side.modeBox->currentData();
  if (side.renderMode && data.isValid()) *side.renderMode = data.toInt();
  side.image->Redraw();
}

// ---- Replay -----------------------------------------------------------------------------------

std::uint32_t CSignatureAnalyzeDlg::TickCount() const {
  return tickSource_ ? tickSource_() : SteadyTickCount();
}

void CSignatureAnalyzeDlg::OnReplayClicked(int number) {
  Side& side = SideOf(number);
  if (side.replay->GetCheck()) {
    side.image->SetReplayLimit(kReplayShowAll);
    side.image->Redraw();
    side.timer.start();
    side.clock.Start(TickCount());
  } else {
    side.timer.stop();
    if (!OtherSide(side).replay->GetCheck()) replayBoth_->SetCheck(false);
    side.clock.Stop();
    side.image->SetReplayLimit(kReplayShowAll);
    side.image->Redraw();
  }
}

void CSignatureAnalyzeDlg::OnBnClickedReplayBoth() {
  const bool start = !side1_.replay->GetCheck() && !side2_.replay->GetCheck();
  side1_.replay->SetCheck(start);
  OnReplayClicked(1);
  side2_.replay->SetCheck(start);
  OnReplayClicked(2);
}

void CSignatureAnalyzeDlg::OnTimer(int id) {
  if (id == kReplayTimer1) AdvanceReplay(1);
  if (id == kReplayTimer2) AdvanceReplay(2);
}

void CSignatureAnalyzeDlg::AdvanceReplay(int number) {
  Side& side = SideOf(number);
  const bool ended =
      AdvanceReplayClock(side.clock, TickCount(), speed_, maxSpeed_, side.image->GetTotalTime());
  if (ended) {
    side.timer.stop();
    side.replay->SetCheck(false);
    replayBoth_->SetCheck(false);
  }
  side.image->SetReplayLimit(side.clock.replayTime);
  side.image->Redraw();
}

// ---- Speed ------------------------------------------------------------------------------------

void CSignatureAnalyzeDlg::OnSpeedChanging(int position) {
  speed_ = ClampSpeed(position);
  UpdateSpeedLabel();
}

void CSignatureAnalyzeDlg::UpdateSpeedLabel() {
  speedLabel_->setText(Qs(SpeedLabelText(speed_)));
  QPalette p = speedLabel_->palette();
  p.setColor(QPalette::WindowText, ColorRefToQColor(SpeedLabelColour(speed_)));
  p.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
  speedLabel_->setPalette(p);
}

// ---- Window -----------------------------------------------------------------------------------

CSignDataImageStatic* CSignatureAnalyzeDlg::Image(int side) const {
  return SideOf(side).image;
}

int CSignatureAnalyzeDlg::Position(int side) const {
  return SideOf(side).position;
}

const ReplayClock& CSignatureAnalyzeDlg::Replay(int side) const {
  return SideOf(side).clock;
}

bool CSignatureAnalyzeDlg::IsReplayTimerActive(int side) const {
  return SideOf(side).timer.isActive();
}

void CSignatureAnalyzeDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ApplyAnchorLayout(layout_, this);
}

void CSignatureAnalyzeDlg::focusInEvent(QFocusEvent* event) {
  QDialog::focusInEvent(event);
  side1_.scrollBar->setFocus();
}

void CSignatureAnalyzeDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  side1_.scrollBar->setFocus();
}
