#pragma once
// CVerifyContantSigningDlg: the result of the integrity check of one content-signing field
// (template 143, "ondrevik CRC Check"). Its own document view shows the signed image as the pad
// library rendered it, with the image's digest below; beside it the verdict bitmap and text, the
// RSA scheme and hash algorithm, the pad's serial number and model and the time signing started.
// "Save revision..." writes the revision the signature covers; "Next" goes on with the next
// field, "Cancel" ends the check.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/winapi/hresult.h"
#include "platform/winapi/sight_area.h"
#include "signdata/rect32.h"
#include "verifier/core/signed_revision.h"
#include "verify/content_signing/content_signing_check.h"
#include "verify/signature_field_info.h"

class CKvimgctlctrl1;
class IPrompts;
class QLabel;
class QPushButton;

namespace dokmora {

// Object names of the template's controls.
inline constexpr const char* kIdCrcView = "1043";
inline constexpr const char* kIdCrcResult = "1032";
inline constexpr const char* kIdCrcCheckMark = "1033";
inline constexpr const char* kIdCrcCross = "1034";
inline constexpr const char* kIdCrcWarning = "1044";
inline constexpr const char* kIdCrcSerial = "1036";
inline constexpr const char* kIdCrcModel = "1037";
inline constexpr const char* kIdCrcTime = "1039";
inline constexpr const char* kIdCrcScheme = "1040";
inline constexpr const char* kIdCrcAlgorithm = "1041";
inline constexpr const char* kIdCrcSaveRevision = "1042";
inline constexpr const char* kIdCrcNext = "1";
inline constexpr const char* kIdCrcCancel = "2";
inline constexpr const char* kIdCrcNoImage = "noImage";

class CVerifyContantSigningDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CVerifyContantSigningDlg(IPrompts& prompts, QWidget* parent = nullptr);
  ~CVerifyContantSigningDlg() override;

  QString resultText;
  QString padId, padModel, signTime, rsaScheme, docAlgorithm;
  HRESULT hash2Status = -1;  // the pad signature's verdict, 0 valid
  // What the check found as a whole, and whether a trusted pad maker vouches for the pad; they
  // choose the bitmap (the pad signature alone never makes a green mark).
  ContentSigningVerdict verdict = ContentSigningVerdict::kInvalid;
  PadCertificateCheck padCertificate = PadCertificateCheck::kNotChecked;
  std::uint32_t revisionLength = 0;
  std::uint32_t contentLength = 0;
  QString documentPath;
  QString fieldTitle;
  // The PDF of the rendered image; null or empty when no image was made. It outlives the dialog.
  const std::vector<std::uint8_t>* imagePdf = nullptr;
  // The part of the screen that shows the field's marks in the main window (global pixels), with
  // the main window's view that shows them, which the dialog leaves in sight where the screen has
  // room beside them, off the main window's buttons (controls::MoveBesideArea).
  std::optional<SightArea> keepInSight;

  // OnInitDialog, then the modal loop: IDOK for Next, IDCANCEL for Cancel or the close box.
  int DoModal();
  void OnInitDialog();
  // Button 1042: asks for a file name and saves the signed revision there, with the document
  // before signing as a second file whenever its length is known.
  void OnBnClickedSaveRevision();
  void SavePdfForContentlength(const QString& target);

  CKvimgctlctrl1* DocumentView() const { return view_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void accept() override { done(IDOK_RESULT); }
  void reject() override { done(IDCANCEL_RESULT); }

 private:
  static constexpr int IDOK_RESULT = 1;
  static constexpr int IDCANCEL_RESULT = 2;

  void CreateControls();
  RevisionLengths Lengths() const;

  IPrompts& prompts_;
  CKvimgctlctrl1* view_ = nullptr;
  QLabel* noImage_ = nullptr;
  QLabel* bitmaps_[3] = {};
  QLabel* result_ = nullptr;
  QLabel* serial_ = nullptr;
  QLabel* model_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* scheme_ = nullptr;
  QLabel* algorithm_ = nullptr;
  QPushButton* saveRevision_ = nullptr;
};

}  // namespace dokmora
