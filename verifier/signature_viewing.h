#pragma once
// Showing one signature of a document: what a workflow hands over (SignatureViewRequest), the
// seam through which the main window shows it (ISignatureViewer, replaced by a recorder in
// tests), and the modal dialog that shows it to the user (CSignatureViewing, template 103): the
// signature replayed in the signature view control, six texts about the signing, the hash
// verdicts, the biometry graph and, for pad-encrypted data, the pad security button.
//
// Every road that shows a signature ends here; the dialog's result tells the road to go on
// with its next signature (IDOK, "Next") or to stop (IDCANCEL, "Cancel" or the close box).

#include <QDialog>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <span>
#include <vector>

#include "graph/verifier_graph_dlg.h"
#include "platform/winapi/hresult.h"

class CScrivane;
class IPrompts;
class QLabel;
class QLineEdit;
class QPushButton;
struct PadSecurityInfo;

namespace dokmora {

class CDokmoraDlg;

// Object names of the template's controls.
inline constexpr const char* kIdViewNext = "1";
inline constexpr const char* kIdViewCancel = "2";
inline constexpr const char* kIdSignatureView = "1003";
inline constexpr const char* kIdVersionText = "1012";
inline constexpr const char* kIdTimestampText = "1013";
inline constexpr const char* kIdPadTypeText = "1014";
inline constexpr const char* kIdShowGraph = "1017";
inline constexpr const char* kIdUserText = "1023";
inline constexpr const char* kIdMachineText = "1024";
inline constexpr const char* kIdPadIdText = "1025";
inline constexpr const char* kIdNotDecrypted = "1026";
inline constexpr const char* kIdReplay = "1028";
inline constexpr const char* kIdPadSecurity = "1031";
inline constexpr const char* kIdHashVerdicts = "hashVerdicts";

// The six texts about the signing that the dialog shows.
struct SignatureTexts {
  QString version, timestamp, padType, padId, machine, user;
  friend bool operator==(const SignatureTexts&, const SignatureTexts&) = default;
};

// A hash check's outcome as the user is told it. kNotComputed: nothing was there to compare
// (no stored hash, no algorithm or length, no key, a failed computation), which is no verdict.
// kNotCoveredByPad: hash 1 matches the document, but the pad's signature, which its mode says
// covers both hashes, does not cover hash 1, so nothing ties the biometric data to this document.
enum class HashVerdict { kNotApplicable, kNotComputed, kValid, kInvalid, kNotCoveredByPad };

struct SignatureVerdicts {
  HashVerdict hash1 = HashVerdict::kNotApplicable;  // the document hash
  HashVerdict hash2 = HashVerdict::kNotApplicable;  // the pad's signature over the hashes
  friend bool operator==(const SignatureVerdicts&, const SignatureVerdicts&) = default;
};

struct SignatureViewRequest {
  // The SignDataBlob; empty when there is none. Bytes that the view control cannot read as one
  // are shown as none, with string 2400 when no problem is given.
  std::vector<std::uint8_t> signData;
  SignatureTexts texts;
  // The field record's pad security part, or none; it outlives the request.
  const PadSecurityInfo* padSecurity = nullptr;
  QString name;  // the signature field's name (the title's %s)
  SignatureVerdicts verdicts;
  // Why there are no sign data to show (a key that does not fit, a block that cannot be read),
  // said in the dialog's place of the signature; empty: its general text alone.
  QString problem;
};

// Where the main window shows a signature; the result is IDOK (go on) or IDCANCEL (stop).
class ISignatureViewer {
 public:
  virtual ~ISignatureViewer() = default;
  virtual int ShowSignature(const SignatureViewRequest& request) = 0;
};

class CSignatureViewing : public QDialog, public IVerifierGraphOwner {
  Q_OBJECT

 public:
  // The delay after the dialog shows before its replay starts by itself.
  static constexpr int kAutoReplayDelayMs = 250;

  // Copies the sign data; the texts and the rest are set by the members below. `prompts` shows
  // the dialog's error messages.
  CSignatureViewing(IPrompts& prompts, QWidget* parent, const std::vector<std::uint8_t>& signData);
  ~CSignatureViewing() override;

  SignatureTexts texts;
  SignatureVerdicts verdicts;
  const PadSecurityInfo* padSecurity = nullptr;
  QString documentPath;
  QString titleName;
  QString problem;

  // OnInitDialog, then the modal loop: IDOK for Next, IDCANCEL for Cancel or the close box.
  int DoModal();
  void OnInitDialog();

  void OnOK();
  void OnBnClickedCancel();
  void OnBnClickedReplay();
  void OnBnClickedShowGraph();
  void OnBnClickedPadSecurity();
  // A timer message: replays the signature and ends the dialog's own replay timer.
  void OnTimer();

  CScrivane* SignatureView() const { return view_; }
  CVerifierGraphDlg* GraphDialog() const { return graphDlg_; }

  // The graph dialog's owner side.
  bool HoldsGraphDialog(const CVerifierGraphDlg* dialog) const override;
  void ReleaseGraphDialog() override;
  void EnableGraphButton(bool enable) override;

 protected:
  void accept() override { OnOK(); }
  void reject() override { OnBnClickedCancel(); }
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  QString VerdictText() const;

  IPrompts& prompts_;
  std::vector<std::uint8_t> signData_;
  CScrivane* view_ = nullptr;
  QLabel* notDecrypted_ = nullptr;
  QLabel* verdictLabel_ = nullptr;
  QLineEdit* edits_[6] = {};
  QPushButton* graphButton_ = nullptr;
  QPushButton* padSecurityButton_ = nullptr;
  CVerifierGraphDlg* graphDlg_ = nullptr;
  // Starts the replay once the dialog shows (the dialog's timer 9999).
  QTimer replayTimer_;
};

// Shows a record's sign data through the main window (CDokmoraDlg::ShowSignatureViewing) and
// returns the dialog's result. Empty sign data are shown all the same, as a signature that
// cannot be displayed, so that no field passes unseen.
int ShowSignatureViewingForRecord(std::span<const std::uint8_t> signData, CDokmoraDlg& mainWindow,
                                  const SignatureTexts& texts, const PadSecurityInfo* padSecurity,
                                  const QString& name, const SignatureVerdicts& verdicts = {});

}  // namespace dokmora
