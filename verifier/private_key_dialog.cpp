#include "verifier/private_key_dialog.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "graph/dialog_units.h"
#include "platform/crypto/cert_names.h"
#include "platform/winapi/prompts.h"
#include "verifier/certificate_lookup.h"
#include "verifier/select_certificate_dlg.h"
#include "verifier/template_controls.h"
#include "verifier/ui_text.h"
#include "verifier/wait_cursor.h"
#include "verify/error_reporting.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kNoPrivateKey = 2035;
constexpr std::uint32_t kStoreFolderText = 2330;
constexpr std::uint32_t kStoreEmptyText = 2331;
constexpr std::uint32_t kStoreFolderUnusable = 2332;

}  // namespace

CPrivateKeyAndPassword::CPrivateKeyAndPassword(IPrompts& prompts, std::filesystem::path storeFolder,
                                               QWidget* parent)
    : QDialog(parent), prompts_(prompts), storeFolder_(std::move(storeFolder)) {
  setWindowTitle(UiText("Certificate or Path and password for private key",
                        "Zertifikat oder Pfad und Passwort für privaten Schlüssel"));
  TemplateStatic(
      this,
      UiText("Please specify the certificate or key file containing your private key to "
             "decrypt the stored biometric signature data.The key file should be stored in "
             "P12/PFX or PEM format (Privacy Enhanced Mail).",
             "Bitte geben Sie das Zertifikat oder die Schlüsseldatei an, in der ihr privater "
             "Schlüssel zur Entschlüsselung der biometrischen Signaturdaten gespeichert ist. "
             "Der Schlüssel sollte im P12/PFX oder im PEM-Format (Privacy Enhanced Mail) "
             "gespeichert sein."),
      7, 7, 286, 34);
  TemplateStatic(this,
                 UiText("Certificate from Windows Keystore:",
                        "Zertifikat aus dem Windows Zertifikatsspeicher"),
                 7, 46, 230, 9);
  certificateEdit_ = TemplateEdit(this, kIdCertificateEdit, 7, 56, 226, 14);
  auto* certificateButton = TemplateButton(
      this, kIdCertificateButton, UiText("&Certificate...", "&Zertifikat..."), 238, 55, 55, 16);
  TemplateStatic(this, UiText("or Key file:", "oder Schlüsseldatei:"), 7, 76, 230, 9);
  keyFileEdit_ = TemplateEdit(this, kIdKeyFileEdit, 7, 86, 226, 14);
  auto* fileButton =
      TemplateButton(this, kIdKeyFileButton, UiText("&File...", "&Datei..."), 238, 85, 55, 16);
  TemplateStatic(
      this,
      UiText("Please enter the password for the key file of the private key.\nIf the file "
             "do not need a password, leave this field empty.",
             "Bitte geben Sie zusätzlich das Passwort für die Schlüsseldatei des privaten "
             "Schlüssels an.\nSollte die Datei kein Passwort benötigen, so lassen Sie das "
             "Feld bitte leer."),
      7, 107, 286, 26);
  TemplateStatic(this, UiText("Password:", "Passwort:"), 7, 140, 50, 9);
  passwordEdit_ = TemplateEdit(this, kIdPasswordEdit, 60, 138, 173, 14);
  passwordEdit_->setEchoMode(QLineEdit::Password);
  auto* ok = TemplateButton(this, kIdOk, UiText("OK", "OK"), 188, 162, 50, 16);
  ok->setDefault(true);
  auto* cancel = TemplateButton(this, kIdCancel, UiText("Cancel", "Abbrechen"), 243, 162, 50, 16);
  setFixedSize(graph::DialogUnitsToPixelsX(this, 300), graph::DialogUnitsToPixelsY(this, 185));

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(fileButton, &QPushButton::clicked, this, [this] { OnBrowseKeyFile(); });
  connect(certificateButton, &QPushButton::clicked, this, [this] { OnSelectCertificate(); });
  setTabOrder(certificateEdit_, certificateButton);
  setTabOrder(certificateButton, keyFileEdit_);
  setTabOrder(keyFileEdit_, fileButton);
  setTabOrder(fileButton, passwordEdit_);
  setTabOrder(passwordEdit_, ok);
  setTabOrder(ok, cancel);
}

int CPrivateKeyAndPassword::exec() {
  OnInitDialog();
  const int result = QDialog::exec();
  // The password leaves the dialog only through GetPassword.
  passwordEdit_->clear();
  return result;
}

void CPrivateKeyAndPassword::OnInitDialog() {
  UpdateData(false);
  if (!keyFile_.isEmpty()) {
    passwordEdit_->setFocus();
  } else if (!certificate_.isEmpty()) {
    keyFileEdit_->setFocus();
  } else {
    certificateEdit_->setFocus();
  }
}

void CPrivateKeyAndPassword::UpdateData(bool fromControls) {
  if (fromControls) {
    keyFile_ = keyFileEdit_->text();
    password_ = passwordEdit_->text();
    certificate_ = certificateEdit_->text();
  } else {
    keyFileEdit_->setText(keyFile_);
    passwordEdit_->setText(password_);
    certificateEdit_->setText(certificate_);
  }
}

void CPrivateKeyAndPassword::accept() {
  WaitCursor wait;
  UpdateData(true);
  QDialog::accept();
}

void CPrivateKeyAndPassword::OnBrowseKeyFile() {
  UpdateData(true);
  FileDialogRequest request;
  request.title = "Private Key (Privater Schlüssel)";
  request.filters = {{"Private Key File (.p12;.pfx;.key;.pem;)", "*.P12;*.PFX;*.KEY;*.PEM;"},
                     {"All Files", "*"}};
  const QFileInfo current(keyFile_);
  request.initialDirectory = (current.isDir() ? keyFile_ : current.absolutePath()).toStdString();
  request.flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  request.defaultExtension = "P12";
  if (const auto chosen = prompts_.ChooseOpenFile(request)) keyFile_ = Qs(*chosen);
  if (!keyFile_.isEmpty()) certificate_.clear();
  UpdateData(false);
}

void CPrivateKeyAndPassword::OnSelectCertificate() {
  UpdateData(true);
  // The folder does not exist before the first use (a fresh installation): it is made then, and
  // the list shows where it is, so the user knows where certificates go.
  const QString folder = QString::fromStdString(storeFolder_.string());
  crypto::CreateStoreFolder(storeFolder_);
  const crypto::CertificateStore store = crypto::CertificateStore::Open(storeFolder_);
  if (!store.opened()) {
    ShowProductMessage(prompts_, FormatString(kStoreFolderUnusable, {folder.toStdString()}),
                       MB_ICONERROR);
    return;
  }
  CSelectCertificateDlg list(this, store);
  QString explanation = Qs(FormatString(kStoreFolderText, {folder.toStdString()}));
  if (store.certificates().empty()) explanation += "\n" + Qs(LoadString(kStoreEmptyText));
  list.SetExplanation(explanation);
  if (!certificate_.isEmpty()) {
    auto preselected = store.FindBySubject(certificate_.toStdU16String());
    OutputDebugText(preselected ? "The desired certificate was found in the store. \n"
                                : "Certificate not in the memory store.\n");
    list.SetPreselectedCertificate(std::move(preselected));
  }
  if (list.exec() != QDialog::Accepted) return;
  int index = 0;
  const auto chosen = list.GetSelectedCertificate(index);
  if (!chosen) {
    keyFile_.clear();
    password_.clear();
    certificate_.clear();
  } else if (!CertificateHasPrivateKey(*chosen)) {
    ShowStringMessage(prompts_, kNoPrivateKey, MB_ICONERROR);
    certificate_.clear();
  } else {
    certificate_ = QString::fromStdU16String(crypto::CertificateSubjectSimpleName(chosen->der));
    keyFile_.clear();
    password_.clear();
  }
  UpdateData(false);
}

}  // namespace dokmora
