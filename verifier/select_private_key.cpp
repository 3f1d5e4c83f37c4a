// The key choice of the main dialog: the key dialog, then the check of what the user named.

#include <QSettings>

#include "platform/winapi/prompts.h"
#include "verifier/certificate_lookup.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/private_key_dialog.h"
#include "verifier/secret_text.h"
#include "verifier/wait_cursor.h"
#include "verify/keys/private_key_file.h"
#include "verify/signature_field_info.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kNoPrivateKey = 2035;
constexpr std::uint32_t kNoValidKey = 2042;
constexpr std::uint32_t kWrongPassword = 2044;

}  // namespace

bool CDokmoraDlg::SelectPrivateKey(QString& keyFile, QString& password, QString& certificate) {
  CPrivateKeyAndPassword dialog(prompts_, certificateStoreFolder_, this);
  dialog.SetKeyFile(keyFile);
  dialog.SetPassword(password);
  dialog.SetCertificate(certificate);
  // The key checks report through this record and show no boxes of their own.
  SignatureFieldInfo record(this);

  int answer = QDialog::Rejected;
  {
    LiftedWaitCursor lifted;
    answer = dialog.exec();
  }
  if (answer != QDialog::Accepted) {
    keyLoaded_ = false;
    return false;
  }
  keyFile = dialog.GetKeyFile();
  password = dialog.GetPassword();
  certificate = dialog.GetCertificate();
  // The password is never stored.
  const QString group = QString(kProfileGroup) + '/';
  profile_->setValue(group + "Keyfile", keyFile);
  profile_->setValue(group + "Certificate", certificate);
  profile_->sync();

  if (const auto found = FindStoreCertificateBySubject(certificateStoreFolder_, certificate)) {
    // A certificate typed into the field is checked as one chosen from the list is: without
    // its private key it cannot decrypt anything.
    if (!CertificateHasPrivateKey(*found)) {
      ShowStringMessage(prompts_, kNoPrivateKey, MB_ICONERROR);
      keyLoaded_ = false;
      return false;
    }
    keyLoaded_ = true;
    return true;
  }
  if (FAILED(LoadPrivateKeyFile(record, keyFile.toStdU16String()))) {
    ShowStringMessage(prompts_, kNoValidKey, MB_ICONERROR);
    keyLoaded_ = false;
    WipeText(password);
    return false;
  }
  keyLoaded_ = true;
  const HRESULT check =
      CheckPrivateKeyPassword(record, keyFile.toStdU16String(), password.toStdU16String());
  if (FAILED(check)) {
    ShowStringMessage(prompts_,
                      check == kNoPrivateKeyForCertificate ? kNoPrivateKey : kWrongPassword,
                      MB_ICONERROR);
    keyLoaded_ = false;
    WipeText(password);
    return false;
  }
  return true;
}

}  // namespace dokmora
