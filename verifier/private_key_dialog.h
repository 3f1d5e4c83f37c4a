#pragma once
// CPrivateKeyAndPassword: the key dialog. The user names a certificate of the certificate
// store, or a key file (PKCS #12, PEM or KEY) with its password. The three texts go in before
// the dialog runs and come out after OK; the dialog itself checks nothing (the main dialog's
// SelectPrivateKey does).

#include <QDialog>
#include <QString>
#include <filesystem>

class IPrompts;
class QLineEdit;

namespace dokmora {

// Object names of the controls (the template's control ids).
inline constexpr const char* kIdCertificateEdit = "2114";
inline constexpr const char* kIdCertificateButton = "2115";
inline constexpr const char* kIdKeyFileEdit = "1006";
inline constexpr const char* kIdKeyFileButton = "3";
inline constexpr const char* kIdPasswordEdit = "1005";
inline constexpr const char* kIdOk = "1";
inline constexpr const char* kIdCancel = "2";

class CPrivateKeyAndPassword : public QDialog {
  Q_OBJECT

 public:
  // `storeFolder` is the certificate-store folder the certificate button lists.
  CPrivateKeyAndPassword(IPrompts& prompts, std::filesystem::path storeFolder,
                         QWidget* parent = nullptr);

  void SetKeyFile(const QString& text) { keyFile_ = text; }
  void SetPassword(const QString& text) { password_ = text; }
  void SetCertificate(const QString& text) { certificate_ = text; }
  QString GetKeyFile() const { return keyFile_; }
  QString GetPassword() const { return password_; }
  QString GetCertificate() const { return certificate_; }

  // Puts the texts into the edits, sets the focus, then runs the dialog.
  int exec() override;

  // Button 3: a key file chosen with the open-file chooser.
  void OnBrowseKeyFile();
  // Button 2115: a certificate chosen from the certificate store.
  void OnSelectCertificate();

 protected:
  void accept() override;

 private:
  void OnInitDialog();
  // Edits to members (true) or members to edits (false).
  void UpdateData(bool fromControls);

  IPrompts& prompts_;
  std::filesystem::path storeFolder_;
  QString keyFile_ = QStringLiteral("/");
  QString password_;
  QString certificate_;
  QLineEdit* keyFileEdit_ = nullptr;
  QLineEdit* passwordEdit_ = nullptr;
  QLineEdit* certificateEdit_ = nullptr;
};

}  // namespace dokmora
