#include "verifier/verify_contant_signing_dlg.h"

#include <QByteArray>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>

#include "graph/dialog_units.h"
#include "platform/controls/document_view.h"
#include "platform/controls/names_kept_whole.h"
#include "platform/controls/window_beside.h"
#include "platform/winapi/prompts.h"
#include "verifier/app_icon.h"
#include "verifier/revision_saving.h"
#include "verifier/template_controls.h"
#include "verifier/ui_text.h"
#include "verifier/verdict_bitmaps.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kSerialNumber = 2069;
constexpr std::uint32_t kRsaScheme = 2083;
constexpr std::uint32_t kHashAlgorithm = 2096;
constexpr std::uint32_t kNoImage = 2440;

// The template's size, in dialog units.
constexpr int kWidth = 680;
constexpr int kHeight = 330;

QLabel* BitmapStatic(QWidget* parent, const char* id, VerdictBitmap which) {
  auto* label = new QLabel(parent);
  label->setObjectName(id);
  label->setPixmap(DrawVerdictBitmap(which));
  label->setGeometry(graph::DialogUnitsToPixelsX(parent, 322),
                     graph::DialogUnitsToPixelsY(parent, 18), kVerdictBitmapSize,
                     kVerdictBitmapSize);
  label->hide();
  return label;
}

QLabel* TextStatic(QWidget* parent, const char* id, int x, int y, int w, int h) {
  QLabel* label = TemplateStatic(parent, QString(), x, y, w, h);
  label->setObjectName(id);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QGroupBox* Group(QWidget* parent, const QString& title, int x, int y, int w, int h) {
  auto* box = new QGroupBox(title, parent);
  box->setGeometry(graph::DialogUnitsRect(parent, x, y, w, h));
  box->lower();
  return box;
}

// The platform's line breaks of a checksum show as plain line breaks.
QString Shown(QString text) {
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

CVerifyContantSigningDlg::CVerifyContantSigningDlg(IPrompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setWindowTitle(QStringLiteral("ondrevik CRC Check"));
  CreateControls();
}

CVerifyContantSigningDlg::~CVerifyContantSigningDlg() = default;

void CVerifyContantSigningDlg::CreateControls() {
  view_ = new CKvimgctlctrl1(this);
  view_->setObjectName(kIdCrcView);
  view_->setGeometry(graph::DialogUnitsRect(this, 7, 7, 300, 316));
  noImage_ = new QLabel(Qs(LoadString(kNoImage)), this);
  noImage_->setObjectName(kIdCrcNoImage);
  noImage_->setAlignment(Qt::AlignCenter);
  noImage_->setWordWrap(true);
  noImage_->setGeometry(graph::DialogUnitsRect(this, 7, 7, 300, 316));
  noImage_->hide();

  Group(this, UiText("Security check", "Security Prüfung"), 314, 4, 359, 216);
  bitmaps_[0] = BitmapStatic(this, kIdCrcCheckMark, VerdictBitmap::kCheckMark);
  bitmaps_[1] = BitmapStatic(this, kIdCrcCross, VerdictBitmap::kCross);
  bitmaps_[2] = BitmapStatic(this, kIdCrcWarning, VerdictBitmap::kWarning);
  scheme_ = TextStatic(this, kIdCrcScheme, 368, 22, 300, 10);
  algorithm_ = TextStatic(this, kIdCrcAlgorithm, 368, 34, 300, 10);
  // The verdict text can run long (checksum, coverage, revision, trust): it scrolls.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setGeometry(graph::DialogUnitsRect(this, 320, 60, 348, 156));
  result_ = new QLabel;
  result_->setObjectName(kIdCrcResult);
  result_->setWordWrap(true);
  result_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  scroll->setWidget(result_);

  Group(this, UiText("Properties of the signature device", "Eigenschaften des Signatur-Geräts"),
        314, 224, 359, 42);
  serial_ = TextStatic(this, kIdCrcSerial, 322, 237, 345, 10);
  model_ = TextStatic(this, kIdCrcModel, 322, 250, 345, 10);
  Group(this, UiText("Timestamp start of signature", "Zeitpunkt Beginn der Unterschrift"), 314, 270,
        359, 30);
  time_ = TextStatic(this, kIdCrcTime, 322, 284, 345, 10);

  saveRevision_ =
      TemplateButton(this, kIdCrcSaveRevision, UiText("Save revision...", "Revision speichern..."),
                     314, 309, 96, 14);
  auto* next = TemplateButton(this, kIdCrcNext, UiText("Next", "Weiter"), 568, 309, 50, 14);
  next->setDefault(true);
  auto* cancel =
      TemplateButton(this, kIdCrcCancel, UiText("Cancel", "Abbrechen"), 623, 309, 50, 14);
  connect(saveRevision_, &QPushButton::clicked, this, [this] { OnBnClickedSaveRevision(); });
  connect(next, &QPushButton::clicked, this, [this] { done(IDOK_RESULT); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL_RESULT); });
  setFixedSize(graph::DialogUnitsToPixelsX(this, kWidth),
               graph::DialogUnitsToPixelsY(this, kHeight));
}

void CVerifyContantSigningDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The user compares the verdict with the marked field: the dialog does not cover it.
  if (keepInSight && !event->spontaneous()) controls::MoveBesideArea(*this, *keepInSight);
}

int CVerifyContantSigningDlg::DoModal() {
  OnInitDialog();
  return exec() == IDOK_RESULT ? IDOK_RESULT : IDCANCEL_RESULT;
}

void CVerifyContantSigningDlg::OnInitDialog() {
  setWindowIcon(DokmoraIcon());
  const bool haveImage = imagePdf != nullptr && !imagePdf->empty();
  if (haveImage) {
    view_->LoadDocumentFromMemory(QByteArray(reinterpret_cast<const char*>(imagePdf->data()),
                                             static_cast<qsizetype>(imagePdf->size())));
    view_->SetOption16(CKvimgctlctrl1::kContinuousPages);
    view_->SetOption17(CKvimgctlctrl1::kFitWidth);
  }
  view_->setVisible(haveImage);
  noImage_->setVisible(!haveImage);

  // "Courier New", 12 units high, semi-bold; any fixed-pitch face where it is missing.
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  for (QLabel* label : {result_, serial_, model_, time_, scheme_, algorithm_}) {
    label->setFont(font);
  }
  serial_->setText(Qs(FormatString(kSerialNumber, {padId.toStdString()})));
  model_->setText(padModel);
  scheme_->setText(Qs(FormatString(kRsaScheme, {rsaScheme.toStdString()})));
  algorithm_->setText(Qs(FormatString(kHashAlgorithm, {docAlgorithm.toStdString()})));
  time_->setText(signTime);
  result_->setText(controls::NamesKeptWhole(Shown(resultText)));

  // Green only for a valid signature whose pad a trusted maker vouches for; yellow for a valid
  // signature of an unverified pad or a document changed after signing; red otherwise.
  int shown = 1;
  if (verdict == ContentSigningVerdict::kValid && hash2Status == 0) {
    shown = padCertificate == PadCertificateCheck::kTrusted ? 0 : 2;
  } else if (verdict == ContentSigningVerdict::kChangedAfterSigning && hash2Status == 0) {
    shown = 2;
  }
  for (int i = 0; i < 3; ++i) bitmaps_[i]->setVisible(i == shown);
  // Without the length of the signed revision there is nothing to save.
  saveRevision_->setEnabled(revisionLength != 0);
}

void CVerifyContantSigningDlg::OnBnClickedSaveRevision() {
  AskAndSaveSignedRevision(prompts_, documentPath, fieldTitle, Lengths());
}

void CVerifyContantSigningDlg::SavePdfForContentlength(const QString& target) {
  SaveSignedRevisionTo(prompts_, documentPath, target, Lengths());
}

RevisionLengths CVerifyContantSigningDlg::Lengths() const {
  // The revision the signature covers and, whenever it is known, the document before signing.
  return {revisionLength, contentLength, false};
}

}  // namespace dokmora
