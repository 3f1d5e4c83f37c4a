#pragma once
// CDokmoraDlg: Dokmora's only top-level window. It holds the state of the program run (the
// current document, the chosen key, the PDF library binding and the outside components), hosts
// the document view and dispatches the commands of its button row. Every message box and
// chooser goes through the prompts it is given, so each workflow also runs headless.
//
// The profile is an INI file (group "Settings"): "Keyfile", "Certificate" and "LastPDF" are
// read at construction and written at destruction (the key choice writes the first two as
// well); "CertificateStore" and "TrustFolder" name the certificate-store folder and the folder
// of extra trusted root certificates and are only read, as is "PadMakerCertificates", the folder
// of the certificates of trusted pad makers. The password is never written, and is wiped when
// the window goes.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/components/component.h"
#include "platform/crypto/block_readings.h"
#include "platform/crypto/cert_store.h"
#include "platform/winapi/hresult.h"
#include "signdata/rect32.h"
#include "verifier/field_decryption.h"
#include "verifier/signature_viewing.h"
#include "verifier/wait_cursor.h"
#include "verifier/x_constraint.h"
#include "verify/report_sink.h"

class CKvimgctlctrl1;
struct ContentSignature;
struct ContentSigningFieldRecord;
class IPrompts;
class QPushButton;
class QSettings;

namespace components {
class IFolvane;
class IGrennix;
class ISignatureUtilities;
}  // namespace components
namespace pdflib {
class PdfLibraryBinding;
}

namespace dokmora {

struct ContentSigningRun;
struct ExportRun;
class TiffWalk;

// Object names of the controls (the template's control ids).
inline constexpr const char* kIdOpenDocument = "1001";
inline constexpr const char* kIdShowSignatureData = "1002";
inline constexpr const char* kIdOpenKeyFile = "1003";
inline constexpr const char* kIdCheckIntegrity = "1004";
inline constexpr const char* kIdAbout = "1007";
inline constexpr const char* kIdExportSignatureData = "1016";
inline constexpr const char* kIdExit = "2";
inline constexpr const char* kIdDocumentView = "1000";

// The smallest size the window can be given.
inline constexpr int kMinimumWidth = 720;
inline constexpr int kMinimumHeight = 400;

// What the dialog reads from the profile besides the three texts above.
inline constexpr const char* kProfileGroup = "Settings";

class CDokmoraDlg : public QDialog, public ReportSink {
  Q_OBJECT

 public:
  // `prompts` shows every message and chooser; `profileFile` is the INI file of the profile;
  // `commandLinePath` the document named on the command line (empty when none).
  CDokmoraDlg(IPrompts& prompts, const QString& profileFile, const QString& commandLinePath,
              QWidget* parent = nullptr);
  ~CDokmoraDlg() override;

  // OnInitDialog, then the modal loop unless the initialisation ended the dialog.
  int DoModal();
  // Binds the PDF library, creates the components and opens the command-line document. False
  // when it stopped early (the dialog then stays open, or has ended: see ended()).
  bool OnInitDialog();
  // The initialisation ended the dialog (the PDF library is missing).
  bool ended() const { return ended_; }

  // The commands of the button row and of a drop.
  void OnOpenDocument();
  void OnOpenKeyFile();
  void OnCheckIntegrity();
  void OnAbout();
  void OnDropFiles(const QStringList& paths);
  // Command 1002: the signatures of the document, one after another (show_signature_data.cpp).
  void OnShowSignatureData();
  // Command 1016: every signature of the document as .sdb, CSV and ISO files in a folder the
  // user chooses (export_signature_data.cpp).
  void OnExportSignatureData();
  // The ISO file of a sign-data blob through the utilities component (WriteSignDataIso of
  // sign_data_writers.h).
  int WriteSignDataIso(const QString& path, std::span<const std::uint8_t> data);

  void UpdateReadyFlag();
  void UpdateButtons();

  // Integrity check helpers, also used by the other signature workflows.
  // Signature fields (type 6) of the document: the count; -2 path shorter than 4 characters,
  // -3 no PDF library, -4 the document cannot be loaded.
  int CountSignatureFields(const QString& path);
  // The same count on the document selected in the PDF library.
  int CountLoadedSignatureFields();
  // Verifies and shows each signed field placed on a page, and each whose signature the
  // document lost (damaged); `shown` counts the fields shown, `answeredNo` tells whether the
  // user ended the walk. The HRESULT of the last field verified, E_FAIL when none; -2, -3, -4
  // as above; 0 when the document has no form fields.
  HRESULT VerifySignatureFields(const QString& path, int& shown, bool* answeredNo = nullptr);
  // Shows what the fields shown now do not tell: each signature that an earlier revision held
  // and a later update removed or hid, fields past the PDF library's bound, earlier revisions
  // that cannot be read; `shown` counts the messages that stand for signatures (all but the
  // last kind), `answeredNo` tells whether the user ended the walk.
  void ShowSignatureHistory(const QString& path, int& shown, bool* answeredNo);
  // The field's rectangle in the document view's coordinates (points, top-left origin of the
  // page as shown; see FieldViewRect): S_OK, or E_FAIL without a PDF library and for a field
  // whose edges are no numbers.
  HRESULT GetFieldViewRect(int fieldIndex, Rect32& rect);

  // The key choice: runs the key dialog with the three texts; true when a key is ready.
  bool SelectPrivateKey(QString& keyFile, QString& password, QString& certificate);

  // ---- Showing the signature data ------------------------------------------------------------
  // The biometric data of every PDF signature field, field by field (signature_field_data.cpp):
  // the last status of the run, E_FAIL when it ended early.
  HRESULT ShowSignatureFieldData(const QString& path);
  // The same run on the document selected in the PDF library.
  HRESULT ShowLoadedSignatureFields();
  // One field's decryption (field_decryption.cpp), after ReadPdfSignatureBioData filled the
  // record and `field.encrypted`. PrepareFieldKey chooses the method and gets the key it needs:
  // the key dialog when none is loaded and the key texts call for one, then the key file
  // unless a store certificate is chosen; kEndRun after a cancelled key choice or with message
  // 2025 for a key file that cannot be read. DecryptFieldData decrypts by the method into
  // `field.decrypted` with its `status`; a pad-encrypted field refuses PEM and KEY files
  // (message 2055) and store certificates (2039) with kEndRun.
  FieldOutcome PrepareFieldKey(SignatureFieldInfo& record, FieldDecryption& field);
  FieldOutcome DecryptFieldData(SignatureFieldInfo& record, FieldDecryption& field,
                                HRESULT& status);
  // The field at `index` of the selected document when it is a signature field placed on a page
  // with a value of more than one character (a signed one), or whose value the document lost
  // (`damaged`, with no value).
  std::optional<SignedFieldRef> SignedSignatureField(int index);
  // Tells the user that the signature field `title` cannot be read: the document is damaged.
  void ReportDamagedField(const std::u16string& title);
  // A signed field's biometric data read from its value, its key prepared and the data
  // decrypted, `status` the decryption's: kPassedOver after message `unreadable` (with the
  // field's title) when the value cannot be read; kEndRun as PrepareFieldKey or DecryptFieldData
  // end the run. With `mark` the field is marked in the view before the decryption (and the mark
  // taken away again when the run ends there).
  FieldOutcome OpenSignatureField(const SignedFieldRef& ref, SignatureFieldInfo& record,
                                  FieldDecryption& field, HRESULT& status, std::uint32_t unreadable,
                                  bool mark);
  // Message 2026 (the key does not open the field `title`, encrypted for `certificate`) with
  // Yes and No, and the field's mark taken away: true when the user goes on with the next field.
  bool GoOnPastKeyMismatch(const std::string& title, const std::string& certificate);
  // Shows one signature and returns IDOK (go on) or IDCANCEL (stop): in the viewing dialog, or
  // through the viewer a test has set. The one viewing dialog lives for the length of the call.
  int ShowSignatureViewing(const SignatureViewRequest& request);
  // A viewer in place of the viewing dialog (null: the dialog); it must outlive its use.
  void SetSignatureViewer(ISignatureViewer* viewer) { viewer_ = viewer; }
  // The viewing dialog while it is shown, else null.
  CSignatureViewing* SignatureViewingDialog() const { return viewing_.get(); }

  // Signatures the PDF signing component keeps for the document, and those of a TIFF document
  // kept by the TIFF signing component (signature_sources.cpp). Counts, or negative codes;
  // fetches 1 when found.
  int CountPlainComponentSignatures(const QString& path);
  int CountEncryptedComponentSignatures(const QString& path);
  // All signatures of the TIFF document; `anyEncrypted` tells whether one of them is.
  int CollectTiffSignatures(bool& anyEncrypted, const std::vector<std::uint8_t>& tiff);
  // Place of the i-th TIFF signature (i from 1) and whether it is marked in the view.
  int GetTiffSignature(int i, int& page, Rect32& rect, bool& highlight,
                       const std::vector<std::uint8_t>& tiff);
  // Sign data (as stored) and texts of the i-th TIFF signature: time, machine, user, pad id and
  // the name of the pad type go into `texts`; `kind` (when given) tells a hex-text block.
  int GetTiffSignatureInfo(int i, std::vector<std::uint8_t>& signData, SignatureTexts& texts,
                           QString& padTypeCode, const std::vector<std::uint8_t>& tiff,
                           std::int32_t* kind = nullptr);
  // The key the user chose, for the decryption of component and TIFF signatures: the store
  // certificate when one is chosen, else the key file with its password.
  std::optional<crypto::StoreCertificate> ChosenStoreCertificate() const;

  // State, for the workflows of later commands and for tests.
  const QString& documentPath() const { return documentPath_; }
  const QString& keyFilePath() const { return keyFilePath_; }
  const QString& keyPassword() const { return keyPassword_; }
  const QString& certificateSubject() const { return certificateSubject_; }
  bool documentLoaded() const { return documentLoaded_; }
  bool keyLoaded() const { return keyLoaded_; }
  bool ready() const { return ready_; }
  bool isPdf() const { return isPdf_; }
  bool isTiff() const { return isTiff_; }
  bool hasContentSigning() const { return hasContentSigning_; }
  const std::vector<std::uint8_t>& tiffData() const { return tiffData_; }
  CKvimgctlctrl1* view() const { return view_; }
  IPrompts& prompts() { return prompts_; }
  const std::filesystem::path& certificateStoreFolder() const { return certificateStoreFolder_; }
  const std::filesystem::path& padMakerFolder() const { return padMakerFolder_; }
  components::IFolvane* folvane() const { return folvane_.get(); }
  components::IGrennix* grennix() const { return grennix_.get(); }
  // The RSA blocks deciphered for the open document's component and TIFF signatures: a block
  // they share is deciphered once (forgotten when another document is opened).
  crypto::BlockReadings& blockReadings() { return blockReadings_; }
  // The walk over the TIFF signatures of the run under way (showing or exporting them), so that
  // each page is walked once in the run; null outside such a run.
  TiffWalk* tiffWalk() const { return tiffWalk_; }
  QSettings& profile() { return *profile_; }

  // Error reports of the verification layer: a box when the record asks for one, else the
  // diagnostic output.
  void Deliver(const ErrorReport& report) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void createControls();
  // The caption without a document: string 2105 with the product name.
  void SetProgramCaption();
  void OnSize(int cx, int cy);
  void OnCancel();
  // Opening (see open_document.cpp).
  bool OpenCommandLineDocument(const QString& path);
  void CloseDocuments();
  bool ScanForContentSigning();
  bool ShowDocument();
  // The content-signing fields (content_signing_verification.cpp): the integrity check of each
  // with its result dialog; `count` counts the fields with data. The status of the last field's
  // steps, E_FAIL when none ran.
  HRESULT VerifyContentSigning(const QString& path, int& count);
  // The start of a run over the content-signing fields (the check, the signature data, the
  // export): the run's field record, the document loaded for the run (removed again when the run
  // goes), its content-signing fields with their records and, with `locate`, the revision of the
  // file each record was written in. Null without a PDF library, for a path shorter than 4
  // characters or a document that does not load.
  std::unique_ptr<ContentSigningRun> StartContentSigningRun(const QString& path, bool locate);
  // A field's record as the run read it (`field.cs()`): kNoData (passed over without a word) for
  // data of one character or none; kUnreadable after message 2054; kNoSignData after message
  // 2436; else kRead. With `mark` the field is marked in the view once its record is read (and
  // the mark is taken away again for kNoSignData): the record's Rect, and with `widgets` (the
  // integrity check) each widget of the field as well.
  enum class ContentSigningRead { kNoData, kDamaged, kUnreadable, kNoSignData, kRead };
  ContentSigningRead ReadContentSigningField(const ContentSigningFieldRecord& field, bool mark,
                                             bool widgets = false);
  // Marks the record's Rect and, once the record is located, each widget of its field: a widget
  // that shows something first, so that the view scrolls to it.
  void MarkContentSigningWidgets(const ContentSigningFieldRecord& field);
  // Showing the signature data (show_signature_data.cpp): the key rule before the encrypted
  // component signatures and the content-signing fields (false: the command ends at once), and
  // one method per source of signatures, in the order the command tries them.
  bool ApplyKeyRule();
  // The key rule of a TIFF document: the key dialog when a signature is encrypted and neither a
  // key file nor a store certificate is chosen; false when it was cancelled.
  bool ApplyTiffKeyRule(bool anyEncrypted);
  enum class SourceResult { kNotFound, kShown, kEnded };
  // Every signature the PDF signing component keeps, in its order, each by its kind: plain ones
  // shown as they are, encrypted ones decrypted with the chosen key.
  SourceResult ShowComponentSignatures();
  // The PDF signature fields, counted and shown on one loaded copy of the document: kNotFound
  // when it has none; a document that cannot be loaded has nothing to show.
  SourceResult ShowSignatureFields();
  SourceResult ShowTiffSignatures();
  // The content-signing fields of the document (content_signing_data.cpp): each field's sign
  // data decrypted with the chosen key and shown in the viewing dialog. The status of the last
  // field's steps, E_FAIL when the run ended early.
  HRESULT ShowContentSigningData(const QString& path);
  // One content-signing field's sign data decrypted by its SDVersion with the chosen key:
  // kEndRun after a refused key (a store certificate for the pad's block, message 2039; a PEM or
  // KEY file, 2055) or a key file that cannot be read (2025); else `status` is the decryption's.
  // The record is reset for the field before the decryption fills it.
  FieldOutcome DecryptContentSigning(const ContentSignature& cs, SignatureFieldInfo& record,
                                     std::vector<std::uint8_t>& decrypted, HRESULT& status);
  // The signature of an SDVersion-10 field: the decrypted SIGNATURE_INFO read, its document
  // hash compared with the document, the viewing dialog's result.
  int ShowContentSigningRecord(const ContentSignature& cs, const std::filesystem::path& document,
                               const std::vector<std::uint8_t>& decrypted,
                               SignatureFieldInfo& record, HRESULT& status);
  // Shows a signature of the component or TIFF loops with `texts`, takes its mark away and,
  // on Next, empties the texts each signature brings along; false on Cancel.
  bool ShowAndGoOn(SignatureViewRequest& request, SignatureTexts& texts);
  // The SIGNATURE_INFO texts of component signature `index` (from 0) into `texts`.
  void ReadComponentSignatureInfo(int index, SignatureTexts& texts);
  // Exporting the signature data (export_signature_data.cpp): one method per source, in the
  // order the command tries them; kEnded when the run ends without a summary. ExportSignature
  // writes one signature's three files and says whether it counts as exported.
  SourceResult ExportComponentSignatures(ExportRun& run);
  SourceResult ExportSignatureFields(ExportRun& run);
  SourceResult ExportTiffSignatures(ExportRun& run);
  bool ExportSignature(ExportRun& run, std::span<const std::uint8_t> signData, const QString& title,
                       int number);
  // The export folder chosen with the folder dialog (string 2030; the last export's folder, else
  // the document's) into `run`, with the document's file name as the base of the names; false
  // when the user cancelled.
  bool ChooseExportFolder(ExportRun& run);
  // The export of a document with content-signing fields (content_signing_export.cpp).
  void ExportContentSigning();
  // A message of the product (caption string 2000), with or without the path in it.
  int Message(std::uint32_t id, unsigned type);
  int MessageWithPath(std::uint32_t id, const QString& path, unsigned type);

  CursorFreePrompts prompts_;
  std::unique_ptr<QSettings> profile_;
  QString commandLinePath_;

  std::unique_ptr<pdflib::PdfLibraryBinding> pdfLibrary_;
  components::ComPtr<components::ISignatureUtilities> utilities_;
  QString documentPath_;
  QString keyFilePath_, keyPassword_, certificateSubject_;
  bool documentLoaded_ = false, keyLoaded_ = false, ready_ = false;
  XConstraint aboutLayout_, exitLayout_;
  components::ComPtr<components::IFolvane> folvane_;
  components::ComPtr<components::IGrennix> grennix_;
  bool isPdf_ = false, isTiff_ = false, hasContentSigning_ = false;
  std::vector<std::uint8_t> tiffData_;
  TiffWalk* tiffWalk_ = nullptr;
  crypto::BlockReadings blockReadings_;
  QString droppedPath_, lastExportFolder_;
  std::filesystem::path certificateStoreFolder_, trustFolder_, padMakerFolder_;
  ISignatureViewer* viewer_ = nullptr;
  std::unique_ptr<CSignatureViewing> viewing_;

  CKvimgctlctrl1* view_ = nullptr;
  QPushButton* showButton_ = nullptr;
  QPushButton* checkButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  bool ended_ = false;
};

// A verifier text as a file-system path.
std::filesystem::path ToPath(const QString& path);

}  // namespace dokmora
