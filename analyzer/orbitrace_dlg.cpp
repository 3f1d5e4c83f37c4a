// COrbitraceDlg: construction, controls, start-up, the owner interface, the settings commands
// (thickness, background, reset, full dynamic, full scaling), the graph command and the ways
// out of the dialog. Sides and import: orbitrace_dlg_sides.cpp; comparison:
// orbitrace_dlg_compare.cpp.

#include "analyzer/orbitrace_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

#include "analyzer/analyze/analyze_command.h"
#include "analyzer/app_icon.h"
#include "analyzer/background_button.h"
#include "analyzer/dialog_texts.h"
#include "analyzer/dynamic_dlg.h"
#include "analyzer/sign_data_file.h"
#include "glview/gl_availability.h"
#include "glview/gl_failure_panel.h"
#include "glview/selectable_scatter_graph.h"
#include "graph/analyser_graph_command.h"
#include "graph/graph_dlg.h"
#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "platform/winapi/string_table.h"

namespace {

constexpr int kInitialWidth = 1040;
constexpr int kInitialHeight = 640;
constexpr int kViewMinWidth = 320;
constexpr int kViewMinHeight = 240;

QString Caption(int id) {
  return QString::fromStdString(orbitrace::ControlCaption(id));
}

QString IdName(int id) {
  return QString::number(id);
}

QPushButton* MakeButton(QWidget* parent, int id) {
  auto* button = new QPushButton(Caption(id), parent);
  button->setObjectName(IdName(id));
  // No button is a default button: Enter does nothing in this dialog.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QLabel* MakeLabel(QWidget* parent, int labelId, QWidget* buddy) {
  auto* label = new QLabel(Caption(labelId), parent);
  label->setObjectName(QStringLiteral("label") + QString::number(-labelId));
  label->setBuddy(buddy);
  return label;
}

// A blob or nothing as a writable copy (the analyser's parse may write into it).
std::vector<std::uint8_t> WorkingCopy(const SignDataSlot& slot) {
  return slot ? *slot : std::vector<std::uint8_t>();
}

}  // namespace

COrbitraceDlg::COrbitraceDlg(QWidget* parent, std::string* commandLineFile, IPrompts& prompts)
    : QDialog(parent), prompts_(prompts), commandLineFile_(commandLineFile) {
  setObjectName(IdName(kTemplateId));
  const std::string title = LoadString(kProductNameStringId);
  setWindowTitle(QString::fromStdString(title.empty() ? "ondrevik Brenmoth" : title));
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  // Where the platform offers no OpenGL, a window holding a view could not even be drawn: the
  // views then keep the sides' points, scales and settings without a window of their own, and a
  // panel with the failure text takes each one's place.
  QWidget* viewParent = PlatformOffersOpenGL() ? this : nullptr;
  view1_ = new CGLSelectableScatterGraph(1, this, viewParent);
  view2_ = new CGLSelectableScatterGraph(2, this, viewParent);
  CreateControls();
  compareTimer_.setInterval(kCompareTimerMs);
  connect(&compareTimer_, &QTimer::timeout, this, [this] { OnTimer(kCompareTimerId); });
}

COrbitraceDlg::~COrbitraceDlg() {
  // The worker first: nothing it reads or writes may go before it has ended.
  StopComparison();
  compareTimer_.stop();
  dynamicDlg_.reset();
  graphDlg_.reset();
  analyzeDlg_.reset();
  // The views read the sides' point arrays; they go before the arrays do.
  delete view1_;
  delete view2_;
  view1_ = view2_ = nullptr;
  tiff_.reset();
}

void COrbitraceDlg::CreateControls() {
  auto* main = new QVBoxLayout(this);

  auto makeSide = [this](int staticId, int descriptionId, int importId, int captureId, int rateId,
                         int rateLabelId, QWidget*& placeholder, QLineEdit*& description,
                         QComboBox*& rate) {
    auto* column = new QVBoxLayout;
    // The placeholder fixes the place and size of the side's view, which lies over it.
    placeholder = new QWidget(this);
    placeholder->setObjectName(IdName(staticId));
    placeholder->setMinimumSize(kViewMinWidth, kViewMinHeight);
    placeholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    placeholder->installEventFilter(this);
    column->addWidget(placeholder, 1);

    description = new QLineEdit(this);
    description->setObjectName(IdName(descriptionId));
    description->setReadOnly(true);
    column->addWidget(description);

    auto* row = new QHBoxLayout;
    QPushButton* import = MakeButton(this, importId);
    QPushButton* capture = MakeButton(this, captureId);
    connect(capture, &QPushButton::clicked, this,
            [this, captureId] { CapturePadSignature(captureId == kCapture1 ? 1 : 2); });
    rate = new QComboBox(this);
    rate->setObjectName(IdName(rateId));
    for (int k = 0; k < 4; ++k) {
      rate->addItem(QString::fromStdString(LoadString(kRatePadSetting + k)), k - 1);
    }
    rate->setCurrentIndex(0);
    row->addWidget(import);
    row->addWidget(capture);
    row->addStretch(1);
    row->addWidget(MakeLabel(this, rateLabelId, rate));
    row->addWidget(rate);
    column->addLayout(row);
    return std::make_pair(column, import);
  };

  auto* sides = new QHBoxLayout;
  auto [column1, import1] = makeSide(kView1Static, kDescription1, kImport1, kCapture1, kRate1,
                                     orbitrace::kLabelRate1, placeholder1_, description1_, rate1_);
  auto [column2, import2] = makeSide(kView2Static, kDescription2, kImport2, kCapture2, kRate2,
                                     orbitrace::kLabelRate2, placeholder2_, description2_, rate2_);
  sides->addLayout(column1, 1);
  sides->addLayout(column2, 1);
  main->addLayout(sides, 1);
  connect(import1, &QPushButton::clicked, this, [this] { OnBnClickedImport1(); });
  connect(import2, &QPushButton::clicked, this, [this] { OnBnClickedImport2(); });

  auto* settings = new QHBoxLayout;
  thicknessEdit_ = new QLineEdit(QString::number(thickness_), this);
  thicknessEdit_->setObjectName(IdName(kThickness));
  thicknessEdit_->setMaximumWidth(48);
  // A number field: digits only, as the edit's number style allows.
  thicknessEdit_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  connect(thicknessEdit_, &QLineEdit::textChanged, this, [this] { OnEnChangeThickness(); });
  settings->addWidget(MakeLabel(this, orbitrace::kLabelThickness, thicknessEdit_));
  settings->addWidget(thicknessEdit_);
  settings->addSpacing(12);

  backgroundButton_ = new orbitrace::BackgroundButton(this);
  backgroundButton_->setObjectName(IdName(kBackground));
  backgroundButton_->setFixedSize(48, 22);
  backgroundButton_->SetColor(background_);
  connect(backgroundButton_, &QPushButton::clicked, this, [this] { OnBnClickedBackground(); });
  settings->addWidget(MakeLabel(this, orbitrace::kLabelBackground, backgroundButton_));
  settings->addWidget(backgroundButton_);
  settings->addSpacing(12);

  QPushButton* reset = MakeButton(this, kReset3D);
  connect(reset, &QPushButton::clicked, this, [this] { OnBnClickedReset3D(); });
  settings->addWidget(reset);
  settings->addSpacing(12);

  fullDynamicCheck_ = new QCheckBox(Caption(kFullDynamic), this);
  fullDynamicCheck_->setObjectName(IdName(kFullDynamic));
  fullDynamicCheck_->setChecked(fullDynamic_ != 0);
  connect(fullDynamicCheck_, &QCheckBox::clicked, this, [this] { OnBnClickedFullDynamic(); });
  fullScalingCheck_ = new QCheckBox(Caption(kFullScaling), this);
  fullScalingCheck_->setObjectName(IdName(kFullScaling));
  fullScalingCheck_->setChecked(fullScaling_ != 0);
  connect(fullScalingCheck_, &QCheckBox::clicked, this, [this] { OnBnClickedFullScaling(); });
  settings->addWidget(fullDynamicCheck_);
  settings->addWidget(fullScalingCheck_);
  settings->addStretch(1);
  main->addLayout(settings);

  auto* commands = new QHBoxLayout;
  QPushButton* analyze = MakeButton(this, kAnalyze);
  connect(analyze, &QPushButton::clicked, this, [this] { OnBnClickedAnalyze(); });
  QPushButton* graph = MakeButton(this, kVelocityPressure);
  connect(graph, &QPushButton::clicked, this, [this] { OnBnClickedVelocityPressure(); });
  QPushButton* visualize = MakeButton(this, kVisualize);
  connect(visualize, &QPushButton::clicked, this, [this] { OnBnClickedVisualize(); });
  QPushButton* compare = MakeButton(this, kCompare);
  connect(compare, &QPushButton::clicked, this, [this] { OnBnClickedCompare(); });
  QPushButton* exit = MakeButton(this, kExit);
  connect(exit, &QPushButton::clicked, this, [this] { OnCancel(); });
  commands->addWidget(analyze);
  commands->addWidget(graph);
  commands->addWidget(visualize);
  commands->addWidget(compare);
  commands->addStretch(1);
  commands->addWidget(exit);
  main->addLayout(commands);

  // The views (or the panels in their place) lie over the placeholders, raised so they are drawn
  // on top.
  view1_->setObjectName(QStringLiteral("view1"));
  view2_->setObjectName(QStringLiteral("view2"));
  if (!PlatformOffersOpenGL()) {
    const QString failure = QString::fromStdString(LoadString(kNoOpenGL)) +
                            QStringLiteral("\nChoosePixelFormat failed");
    glFailure1_ = new GLFailurePanel(failure, this);
    glFailure2_ = new GLFailurePanel(failure, this);
    glFailure1_->setObjectName(QStringLiteral("view1"));
    glFailure2_->setObjectName(QStringLiteral("view2"));
  }
  for (QWidget* onTop : {ViewArea(1), ViewArea(2)}) onTop->raise();
  resize(kInitialWidth, kInitialHeight);
}

bool COrbitraceDlg::OnInitDialog() {
  setAcceptDrops(true);
  setWindowIcon(orbitrace::OrbitraceIcon());
  if (!view1_ || !view2_) return false;

  HRESULT hr = components::CreateInstance(components::kClsidGrennix, tiff_);
  if (FAILED(hr)) {
    ShowStringMessage(prompts_, kGrennixFailed, MB_ICONERROR);
    OnCancel();
    return false;
  }

  // Lay the controls out now, so the placeholders (and with them the views) have their size
  // before the window is first shown.
  layout()->activate();
  PlaceViews();
  for (int side = 1; side <= 2; ++side) {
    CGLSelectableScatterGraph* view = View(side);
    view->SetPointSize(static_cast<float>(thickness_));
    view->SetBackgroundColor(background_);
    view->SetPoints(0, kTraceColour, nullptr, nullptr, nullptr);
    const QWidget* placeholder = side == 1 ? placeholder1_ : placeholder2_;
    view->SetReferenceSize(placeholder->width(), placeholder->height());
  }

  if (!rejectedCommandLineFile_.empty()) {
    ShowProductMessage(prompts_,
                       orbitrace::ImportProblemText(orbitrace::ImportProblem::kNotSdbName,
                                                    rejectedCommandLineFile_),
                       MB_ICONWARNING);
    rejectedCommandLineFile_.clear();
  }
  ImportIntoBothSides();
  if (commandLineFile_) commandLineFile_->clear();
  return true;
}

int COrbitraceDlg::DoModal() {
  if (!OnInitDialog()) return result();
  return exec();
}

// ---- Owner interface ------------------------------------------------------------------------

std::int32_t COrbitraceDlg::GetSideMaxPressure(int side) const {
  return side == 1 ? maxPressure1_ : side == 2 ? maxPressure2_ : 0;
}

void COrbitraceDlg::SetSideMaxPressure(int side, std::int32_t value) {
  if (side == 1) maxPressure1_ = value;
  if (side == 2) maxPressure2_ = value;
}

CGLSelectableScatterGraph* COrbitraceDlg::View(int side) const {
  return side == 1 ? view1_ : side == 2 ? view2_ : nullptr;
}

// ---- Layout -----------------------------------------------------------------------------------

QWidget* COrbitraceDlg::ViewArea(int side) const {
  if (side == 1) return glFailure1_ ? static_cast<QWidget*>(glFailure1_) : view1_;
  return glFailure2_ ? static_cast<QWidget*>(glFailure2_) : view2_;
}

void COrbitraceDlg::PlaceViews() {
  if (placeholder1_ && ViewArea(1)) ViewArea(1)->setGeometry(placeholder1_->geometry());
  if (placeholder2_ && ViewArea(2)) ViewArea(2)->setGeometry(placeholder2_->geometry());
}

bool COrbitraceDlg::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == placeholder1_ || watched == placeholder2_) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    PlaceViews();
  }
  return QDialog::eventFilter(watched, event);
}

// ---- Data exchange ----------------------------------------------------------------------------

bool COrbitraceDlg::UpdateData(bool saveAndValidate) {
  if (!saveAndValidate) {
    // Only a text that differs is set, so the edit does not report a change it did not have.
    const QString text = QString::number(thickness_);
    if (thicknessEdit_->text() != text) thicknessEdit_->setText(text);
    fullDynamicCheck_->setChecked(fullDynamic_ != 0);
    fullScalingCheck_->setChecked(fullScaling_ != 0);
    return true;
  }

  // The thickness: an integer (surrounding blanks allowed), then within 1 ... 20.
  const std::string text = thicknessEdit_->text().trimmed().toStdString();
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  std::string failure;
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    failure = orbitrace::EnterIntegerText();
  } else if (value < kThicknessMin || value > kThicknessMax) {
    failure = orbitrace::EnterIntegerInRangeText(kThicknessMin, kThicknessMax);
  }
  if (!failure.empty()) {
    if (!validating_) {
      validating_ = true;
      ShowProductMessage(prompts_, failure, MB_ICONEXCLAMATION);
      validating_ = false;
    }
    thicknessEdit_->setFocus();
    thicknessEdit_->selectAll();
    return false;
  }
  thickness_ = value;
  fullDynamic_ = fullDynamicCheck_->isChecked() ? 1 : 0;
  fullScaling_ = fullScalingCheck_->isChecked() ? 1 : 0;
  return true;
}

// ---- Settings commands --------------------------------------------------------------------

void COrbitraceDlg::OnEnChangeThickness() {
  if (!UpdateData(true)) return;
  view1_->SetPointSize(static_cast<float>(thickness_));
  view2_->SetPointSize(static_cast<float>(thickness_));
}

void COrbitraceDlg::OnBnClickedBackground() {
  const std::optional<std::uint32_t> colour = prompts_.ChooseColor(background_);
  if (!colour) return;
  background_ = *colour & 0x00FFFFFFu;
  backgroundButton_->SetColor(background_);
  view1_->SetBackgroundColor(background_);
  view2_->SetBackgroundColor(background_);
  view1_->update();
  view2_->update();
  for (GLFailurePanel* panel : {glFailure1_, glFailure2_}) {
    if (panel) panel->SetBackgroundColor(background_);
  }
}

void COrbitraceDlg::OnBnClickedReset3D() {
  for (CGLSelectableScatterGraph* view : {view1_, view2_}) {
    view->ApplySelection();
    view->SetRotation(0.0f, 0.0f);
    view->update();
  }
}

void COrbitraceDlg::OnBnClickedFullDynamic() {
  UpdateData(true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  double aspect = 0.0;
  LoadSideIntoGraph(1, 0, aspect);
  LoadSideIntoGraph(2, 0, aspect);
  QApplication::restoreOverrideCursor();
}

void COrbitraceDlg::OnBnClickedFullScaling() {
  OnBnClickedFullDynamic();
}

// ---- Commands that parse both sides ---------------------------------------------------------

void COrbitraceDlg::WithParsedCopies(
    const std::function<void(std::vector<std::uint8_t>& side1, std::vector<std::uint8_t>& side2)>&
        use) {
  SignDataSlot blob1, blob2;
  GetSlot(1, side1_.currentIndex, blob1);
  GetSlot(2, side2_.currentIndex, blob2);
  std::vector<std::uint8_t> work1 = WorkingCopy(blob1);
  std::vector<std::uint8_t> work2 = WorkingCopy(blob2);
  use(work1, work2);
  KeepParsedBlob(1, side1_.currentIndex, blob1, std::move(work1));
  KeepParsedBlob(2, side2_.currentIndex, blob2, std::move(work2));
}

// ---- Graph dialog ---------------------------------------------------------------------------

void COrbitraceDlg::OnBnClickedVelocityPressure() {
  WithParsedCopies([this](std::vector<std::uint8_t>& work1, std::vector<std::uint8_t>& work2) {
    RunGraphCommand(graphDlg_, this, *this, GraphSideInput{work1, side1_.fileName},
                    GraphSideInput{work2, side2_.fileName}, fullDynamic_ != 0);
  });
}

// ---- Analyze window --------------------------------------------------------------------------

void COrbitraceDlg::OnBnClickedAnalyze() {
  WithParsedCopies([this](std::vector<std::uint8_t>& work1, std::vector<std::uint8_t>& work2) {
    AnalyzeCommandInput input{&renderMode1_, &renderMode2_, work1, work2, fullDynamic_ != 0};
    RunAnalyzeCommand(analyzeDlg_, this, *this, *this, input);
  });
}

// ---- Keys and the ways out ------------------------------------------------------------------

void COrbitraceDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Cancel:
    case Qt::Key_Enter:
    case Qt::Key_Return:
      // Neither Escape nor Enter closes this dialog.
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void COrbitraceDlg::reject() {
  // The close box arrives here (QDialog's close handling); so does Exit, through OnCancel.
  OnCancel();
}

void COrbitraceDlg::OnCancel() {
  StopComparison();
  compareTimer_.stop();
  QDialog::reject();
}
