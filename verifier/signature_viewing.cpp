#include "verifier/signature_viewing.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <exception>
#include <memory>

#include "graph/dialog_units.h"
#include "platform/controls/signature_view.h"
#include "platform/winapi/prompts.h"
#include "verifier/core/pad_security_view.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/pad_security_dlg.h"
#include "verifier/template_controls.h"
#include "verifier/ui_text.h"
#include "verifier/wait_cursor.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kTitle = 2094;
constexpr std::uint32_t kViewFailed = 2005;
constexpr std::uint32_t kGraphFailed = 2006;
constexpr std::uint32_t kHash1Line = 2360;
constexpr std::uint32_t kHash2Line = 2361;
constexpr std::uint32_t kValid = 2362;
constexpr std::uint32_t kInvalid = 2363;
constexpr std::uint32_t kNotComputed = 2364;
constexpr std::uint32_t kNotCoveredByPad = 2368;
constexpr std::uint32_t kDataUnreadable = 2400;

// The template's size and places, in dialog units.
constexpr int kWidth = 480;
constexpr int kHeight = 236;

std::string VerdictWord(HashVerdict verdict) {
  switch (verdict) {
    case HashVerdict::kValid:
      return LoadString(kValid);
    case HashVerdict::kInvalid:
      return LoadString(kInvalid);
    case HashVerdict::kNotCoveredByPad:
      return LoadString(kNotCoveredByPad);
    default:
      return LoadString(kNotComputed);
  }
}

}  // namespace

CSignatureViewing::CSignatureViewing(IPrompts& prompts, QWidget* parent,
                                     const std::vector<std::uint8_t>& signData)
    : QDialog(parent), prompts_(prompts), signData_(signData) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setWindowTitle(UiText("Signature viewing", "Signaturanzeige"));
  CreateControls();
  replayTimer_.setSingleShot(true);
  replayTimer_.setInterval(kAutoReplayDelayMs);
  connect(&replayTimer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

CSignatureViewing::~CSignatureViewing() {
  replayTimer_.stop();
  // A graph dialog that is still open goes with this dialog.
  delete graphDlg_;
  graphDlg_ = nullptr;
}

void CSignatureViewing::CreateControls() {
  view_ = new CScrivane(this);
  view_->setObjectName(kIdSignatureView);
  view_->setGeometry(graph::DialogUnitsRect(this, 7, 7, 280, 160));

  notDecrypted_ = new QLabel(UiText("Can not be decrypted!\n\nNOT POSSIBLE TO DISPLAY!",
                                    "Kann nicht entschlüsselt werden!\n\nKEIN ANZEIGE MÖGLICH!"),
                             this);
  notDecrypted_->setObjectName(kIdNotDecrypted);
  notDecrypted_->setAlignment(Qt::AlignCenter);
  notDecrypted_->setGeometry(graph::DialogUnitsRect(this, 7, 7, 280, 160));
  notDecrypted_->hide();

  struct TextSpec {
    const char* id;
    const char* english;
    const char* german;
  };
  const TextSpec specs[6] = {
      {kIdVersionText, "Version:", "Version:"},
      {kIdTimestampText, "Timestamp:", "Zeitstempel:"},
      {kIdPadTypeText, "Pad type:", "Pad Typ:"},
      {kIdUserText, "User:", "Benutzer:"},
      {kIdMachineText, "PC:", "PC:"},
      {kIdPadIdText, "PadID:", "PadID:"},
  };
  for (int i = 0; i < 6; ++i) {
    auto* label = new QLabel(UiText(specs[i].english, specs[i].german), this);
    label->setGeometry(graph::DialogUnitsRect(this, 294, 9 + 18 * i, 52, 10));
    QLineEdit* edit = TemplateEdit(this, specs[i].id, 348, 7 + 18 * i, 125, 13);
    edit->setReadOnly(true);
    label->setBuddy(edit);
    edits_[i] = edit;
  }

  verdictLabel_ = new QLabel(this);
  verdictLabel_->setObjectName(kIdHashVerdicts);
  verdictLabel_->setWordWrap(true);
  verdictLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  verdictLabel_->setGeometry(graph::DialogUnitsRect(this, 294, 118, 179, 50));

  auto* replay = TemplateButton(this, kIdReplay, QStringLiteral(">"), 7, 174, 20, 14);
  graphButton_ = TemplateButton(this, kIdShowGraph,
                                UiText("Show the biometry graph\nfor the signature",
                                       "Biometriegrafik für diese \nUnterschrift anzeigen"),
                                32, 174, 110, 24);
  padSecurityButton_ =
      TemplateButton(this, kIdPadSecurity, QStringLiteral("RSA Pad Security"), 147, 174, 80, 14);
  padSecurityButton_->hide();
  auto* next = TemplateButton(this, kIdViewNext, UiText("Next", "Weiter"), 368, 215, 50, 14);
  next->setDefault(true);
  auto* cancel =
      TemplateButton(this, kIdViewCancel, UiText("Cancel", "Abbrechen"), 423, 215, 50, 14);

  connect(replay, &QPushButton::clicked, this, [this] { OnBnClickedReplay(); });
  connect(graphButton_, &QPushButton::clicked, this, [this] { OnBnClickedShowGraph(); });
  connect(padSecurityButton_, &QPushButton::clicked, this, [this] { OnBnClickedPadSecurity(); });
  connect(next, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { OnBnClickedCancel(); });
  setFixedSize(graph::DialogUnitsToPixelsX(this, kWidth),
               graph::DialogUnitsToPixelsY(this, kHeight));
}

int CSignatureViewing::DoModal() {
  OnInitDialog();
  const int result = exec();
  return result == IDOK ? IDOK : IDCANCEL;
}

void CSignatureViewing::OnInitDialog() {
  setWindowTitle(Qs(FormatString(kTitle, {ShownQString(titleName).toStdString()})));
  WaitCursor wait;
  const QString values[6] = {texts.version, texts.timestamp, texts.padType,
                             texts.user,    texts.machine,   texts.padId};
  for (int i = 0; i < 6; ++i) {
    edits_[i]->setText(ShownQString(values[i]));
    edits_[i]->setCursorPosition(0);
  }
  try {
    // Bytes that the control cannot read as sign data (a decrypted record without its sign
    // data, a damaged blob) are no signature either: a blank box and an empty graph would
    // pass them off as one.
    if (signData_.empty() || !view_->SetSignData(signData_)) {
      view_->setEnabled(false);
      graphButton_->setEnabled(false);
      view_->hide();
      QString reason = problem;
      if (reason.isEmpty() && !signData_.empty()) reason = Qs(LoadString(kDataUnreadable));
      if (!reason.isEmpty()) {
        notDecrypted_->setWordWrap(true);
        notDecrypted_->setText(UiText("Can not be decrypted!", "Kann nicht entschlüsselt werden!") +
                               QStringLiteral("\n\n") + reason);
      }
      notDecrypted_->show();
    }
  } catch (const std::exception&) {
    ShowStringMessage(prompts_, kViewFailed, MB_ICONERROR);
  }
  padSecurityButton_->setVisible(padSecurity != nullptr && padSecurity->present);
  const QString verdict = VerdictText();
  verdictLabel_->setText(verdict);
  verdictLabel_->setVisible(!verdict.isEmpty());
  // A hash that does not hold stands out.
  const bool invalid =
      verdicts.hash1 == HashVerdict::kInvalid || verdicts.hash2 == HashVerdict::kInvalid;
  verdictLabel_->setStyleSheet(invalid ? QStringLiteral("color: #b00000;") : QString());
}

QString CSignatureViewing::VerdictText() const {
  QStringList lines;
  if (verdicts.hash1 != HashVerdict::kNotApplicable) {
    lines << Qs(FormatString(kHash1Line, {VerdictWord(verdicts.hash1)}));
  }
  if (verdicts.hash2 != HashVerdict::kNotApplicable) {
    lines << Qs(FormatString(kHash2Line, {VerdictWord(verdicts.hash2)}));
    if (padSecurity != nullptr) {
      if (const std::string line = PadCertificateLine(*padSecurity, false); !line.empty()) {
        lines << Qs(line);
      }
    }
  }
  return lines.join('\n');
}

void CSignatureViewing::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The replay starts by itself once the dialog is up, as the user expects of a viewer.
  if (!event->spontaneous() && view_->HasSignature()) replayTimer_.start();
}

void CSignatureViewing::OnOK() {
  replayTimer_.stop();
  view_->StopDrawing();
  done(IDOK);
}

void CSignatureViewing::OnBnClickedCancel() {
  replayTimer_.stop();
  view_->StopDrawing();
  done(IDCANCEL);
}

void CSignatureViewing::OnBnClickedReplay() {
  view_->DrawSignature(CScrivane::kReplay);
}

void CSignatureViewing::OnTimer() {
  view_->DrawSignature(CScrivane::kReplay);
  replayTimer_.stop();
}

void CSignatureViewing::OnBnClickedShowGraph() {
  try {
    ShowVerifierGraph(graphDlg_, this, *this, titleName.toStdString(), signData_);
  } catch (const std::exception&) {
    ShowStringMessage(prompts_, kGraphFailed, MB_ICONERROR);
    if (graphDlg_ != nullptr) {
      graphDlg_->show();
      graphDlg_->raise();
    }
  }
}

void CSignatureViewing::OnBnClickedPadSecurity() {
  std::unique_ptr<CRSAPadSecurityDlg> dialog;
  {
    WaitCursor wait;
    dialog = std::make_unique<CRSAPadSecurityDlg>(prompts_, this);
    dialog->padSecurity = padSecurity;
    dialog->documentPath = documentPath;
    dialog->fieldName = titleName;
  }
  LiftedWaitCursor lifted;
  dialog->DoModal();
}

bool CSignatureViewing::HoldsGraphDialog(const CVerifierGraphDlg* dialog) const {
  return dialog != nullptr && dialog == graphDlg_;
}

void CSignatureViewing::ReleaseGraphDialog() {
  graphDlg_ = nullptr;
}

void CSignatureViewing::EnableGraphButton(bool enable) {
  graphButton_->setEnabled(enable);
}

int ShowSignatureViewingForRecord(std::span<const std::uint8_t> signData, CDokmoraDlg& mainWindow,
                                  const SignatureTexts& texts, const PadSecurityInfo* padSecurity,
                                  const QString& name, const SignatureVerdicts& verdicts) {
  SignatureViewRequest request;
  request.signData.assign(signData.begin(), signData.end());
  request.texts = texts;
  request.padSecurity = padSecurity;
  request.name = name;
  request.verdicts = verdicts;
  return mainWindow.ShowSignatureViewing(request);
}

}  // namespace dokmora
