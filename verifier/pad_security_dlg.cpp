#include "verifier/pad_security_dlg.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "graph/dialog_units.h"
#include "platform/winapi/last_error.h"
#include "platform/winapi/prompts.h"
#include "verifier/core/pad_security_view.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/hscroll_list_box.h"
#include "verifier/revision_saving.h"
#include "verifier/template_controls.h"
#include "verifier/ui_text.h"
#include "verifier/verdict_bitmaps.h"
#include "verify/error_reporting.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kTitle = 2093;
constexpr std::uint32_t kSerial = 2069;
constexpr std::uint32_t kFirmware = 2070;
constexpr std::uint32_t kRsaScheme = 2083;
constexpr std::uint32_t kHashAlgorithm = 2096;

// The template's size, in dialog units.
constexpr int kWidth = 320;
constexpr int kHeight = 306;
constexpr int kPictureSize = 32;

QString Q16(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

// Bitmaps 140 (green check mark), 141 (red cross) and 142 (yellow warning triangle).
QPixmap Picture(PadSecurityPicture picture) {
  return DrawVerdictBitmap(static_cast<VerdictBitmap>(picture), kPictureSize);
}

QGroupBox* Group(QWidget* parent, const QString& title, int x, int y, int w, int h) {
  auto* group = new QGroupBox(title, parent);
  group->setGeometry(graph::DialogUnitsRect(parent, x, y, w, h));
  return group;
}

QLabel* Static(QWidget* parent, const char* id, int x, int y, int w, int h) {
  QLabel* label = TemplateStatic(parent, QString(), x, y, w, h);
  label->setObjectName(id);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

CRSAPadSecurityDlg::CRSAPadSecurityDlg(IPrompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setWindowTitle(QStringLiteral("RSA Pad Security"));
  CreateControls();
}

CRSAPadSecurityDlg::~CRSAPadSecurityDlg() = default;

void CRSAPadSecurityDlg::CreateControls() {
  Group(this, UiText("Security check", "Security Prüfung"), 7, 4, 306, 122);
  const char* pictureIds[3] = {kIdPadValidPicture, kIdPadInvalidPicture, kIdPadWarningPicture};
  const PadSecurityPicture kinds[3] = {PadSecurityPicture::kValid, PadSecurityPicture::kInvalid,
                                       PadSecurityPicture::kWarning};
  for (int i = 0; i < 3; ++i) {
    pictures_[i] = new QLabel(this);
    pictures_[i]->setObjectName(pictureIds[i]);
    pictures_[i]->setPixmap(Picture(kinds[i]));
    pictures_[i]->setGeometry(graph::DialogUnitsToPixelsX(this, 14),
                              graph::DialogUnitsToPixelsY(this, 17), kPictureSize, kPictureSize);
    pictures_[i]->hide();
  }
  verdictText_ = Static(this, kIdPadVerdictText, 42, 16, 264, 80);
  rsaScheme_ = Static(this, kIdPadRsaScheme, 14, 98, 130, 10);
  hashAlgorithm_ = Static(this, kIdPadHashAlgorithm, 14, 110, 130, 10);
  saveRevision_ = TemplateButton(
      this, kIdSaveRevision, UiText("Save revision...", "Revision speichern..."), 226, 104, 80, 14);

  Group(this, UiText("Properties of the signature device", "Eigenschaften des Signatur-Geräts"), 7,
        130, 306, 124);
  serial_ = Static(this, kIdPadSerial, 14, 144, 292, 10);
  firmware_ = Static(this, kIdPadFirmware, 14, 155, 292, 10);
  // The key origin runs to two lines in the fixed-pitch font (German above all).
  keySource_ = Static(this, kIdPadKeySource, 14, 166, 292, 20);
  TemplateStatic(this, UiText("Device options:", "Geräteoptionen:"), 14, 189, 100, 10);
  deviceOptions_ = new CHScrollListBox(this);
  deviceOptions_->setObjectName(kIdPadDeviceOptions);
  deviceOptions_->setGeometry(graph::DialogUnitsRect(this, 14, 200, 292, 48));

  Group(this, UiText("Timestamp start of signature", "Zeitpunkt Beginn der Unterschrift"), 7, 258,
        306, 26);
  timestamp_ = Static(this, kIdPadTimestamp, 14, 270, 292, 10);

  auto* close = TemplateButton(this, kIdPadClose, UiText("Close", "Schließen"), 263, 288, 50, 14);
  close->setDefault(true);
  close->setAutoDefault(true);
  connect(close, &QPushButton::clicked, this, [this] { done(IDOK); });
  connect(saveRevision_, &QPushButton::clicked, this, [this] { OnBnClickedSaveRevision(); });
  setFixedSize(graph::DialogUnitsToPixelsX(this, kWidth),
               graph::DialogUnitsToPixelsY(this, kHeight) + 8);
}

int CRSAPadSecurityDlg::DoModal() {
  OnInitDialog();
  return exec() == IDOK ? IDOK : IDCANCEL;
}

void CRSAPadSecurityDlg::OnInitDialog() {
  setWindowTitle(Qs(FormatString(kTitle, {ShownQString(fieldName).toStdString()})));
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  for (QWidget* w :
       std::initializer_list<QWidget*>{verdictText_, keySource_, serial_, firmware_, deviceOptions_,
                                       timestamp_, rsaScheme_, hashAlgorithm_}) {
    w->setFont(font);
  }
  if (!padSecurity) return;
  const PadSecurityInfo& info = *padSecurity;

  const PadSecurityVerdict verdict = JudgePadSecurity(info);
  for (QLabel* picture : pictures_) picture->hide();
  switch (verdict.picture) {
    case PadSecurityPicture::kValid:
      pictures_[0]->show();
      break;
    case PadSecurityPicture::kInvalid:
      pictures_[1]->show();
      break;
    case PadSecurityPicture::kWarning:
      pictures_[2]->show();
      break;
  }
  verdictText_->setText(Qs(PadSecurityText(info)));
  serial_->setText(Qs(FormatString(kSerial, {Utf16ToUtf8(ShownText(info.serial))})));
  firmware_->setText(Qs(FormatString(kFirmware, {Utf16ToUtf8(ShownText(info.firmware))})));
  keySource_->setText(Q16(ShownText(info.keySource)));
  rsaScheme_->setText(Qs(FormatString(kRsaScheme, {Utf16ToUtf8(ShownText(info.rsaScheme))})));
  hashAlgorithm_->setText(
      Qs(FormatString(kHashAlgorithm, {Utf16ToUtf8(ShownText(info.hash1Algorithm))})));

  deviceOptions_->ResetContent();
  for (const std::string& line : DeviceOptionLines(info.deviceOptions)) {
    deviceOptions_->AddString(Qs(line));
  }
  timestamp_->setText(Q16(ShownText(info.timestamp)));
  saveRevision_->setVisible(info.contentLength != 0);
}

void CRSAPadSecurityDlg::OnBnClickedSaveRevision() {
  if (!padSecurity) return;
  AskAndSaveSignedRevision(prompts_, documentPath, fieldName,
                           {padSecurity->contentLength, padSecurity->originalLength, true});
}

void CRSAPadSecurityDlg::SavePdfForContentlength(const QString& target) {
  if (!padSecurity) return;
  SaveSignedRevisionTo(prompts_, documentPath, target,
                       {padSecurity->contentLength, padSecurity->originalLength, true});
}

}  // namespace dokmora
