#pragma once
// COrbitraceDlg: Orbitrace's main window. It holds two signature sides, each filled from a
// .sdb file (file dialog, command line or drag and drop) and shown in its own 3D view; it opens
// the graph dialog over both sides and compares them on the comparison worker. Toward the
// views, the charts and the sign-data records it is the owner: it keeps each side's maximum
// pressure, the full-dynamic and full-scaling flags and the scale the two views share.
//
// Controls carry their template ids as object names ("1024", "1070", ..., "2" for Exit), so
// tests find them as the template numbers them. Message boxes and choosers go through the
// IPrompts the dialog is given. Enter and Escape never close the dialog; Exit and the close box
// do, and every way out first stops and waits for a running comparison.

#include <QDialog>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analyzer/core/document_operations.h"
#include "analyzer/worker/compare_thread.h"
#include "analyzer/worker/compare_worker.h"
#include "glview/core/colorref.h"
#include "glview/core/point3f.h"
#include "glview/core/view_owner.h"
#include "platform/components/component.h"
#include "platform/components/grennix/grennix.h"
#include "platform/winapi/hresult.h"
#include "platform/winapi/prompts.h"
#include "signdata/raw_data_owner.h"

class CDynamicDlg;
class CGLSelectableScatterGraph;
class CGraphDlg;
class CSignatureAnalyzeDlg;
class GLFailurePanel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace orbitrace {
class BackgroundButton;
}

class COrbitraceDlg : public QDialog, public IRawDataOwner, public IGLViewOwner {
  Q_OBJECT

 public:
  // Template ids of the controls.
  static constexpr int kTemplateId = 102;
  static constexpr int kView1Static = 1000;
  static constexpr int kView2Static = 1002;
  static constexpr int kDescription1 = 1073;
  static constexpr int kDescription2 = 1074;
  static constexpr int kImport1 = 1024;
  static constexpr int kImport2 = 1026;
  static constexpr int kRate1 = 1071;
  static constexpr int kRate2 = 1072;
  static constexpr int kCapture1 = 1003;
  static constexpr int kCapture2 = 1004;
  static constexpr int kThickness = 1001;
  static constexpr int kAnalyze = 1029;
  static constexpr int kVelocityPressure = 1010;
  static constexpr int kVisualize = 1008;
  static constexpr int kCompare = 1005;
  static constexpr int kBackground = 1063;
  static constexpr int kReset3D = 1062;
  static constexpr int kFullDynamic = 1070;
  static constexpr int kFullScaling = 1075;
  static constexpr int kExit = 2;

  static constexpr int kSlotCount = 20;
  static constexpr int kThicknessMin = 1;
  static constexpr int kThicknessMax = 20;
  static constexpr COLORREF kTraceColour = 0x00FFFF;
  static constexpr int kCompareTimerId = 1;
  static constexpr int kCompareTimerMs = 10;

  // String ids of the messages.
  static constexpr std::uint32_t kTwoSignaturesNeeded = 2006;
  static constexpr std::uint32_t kGrennixFailed = 2013;
  static constexpr std::uint32_t kMatchPercent = 2033;
  static constexpr std::uint32_t kComparisonFailed = 2034;
  static constexpr std::uint32_t kVersion11Refused = 2043;
  static constexpr std::uint32_t kRatePadSetting = 2044;  // then 125, 250, 500 Hz
  static constexpr std::uint32_t kNoSignatureLoaded = 2048;
  static constexpr std::uint32_t kUnknownPadConfigured = 2001;
  static constexpr std::uint32_t kNoPadConfigured = 2002;
  static constexpr std::uint32_t kCapturedFromDevice = 2049;
  static constexpr std::uint32_t kComPortOutOfRange = 2340;
  static constexpr std::uint32_t kNoOpenGL = 2300;
  static constexpr std::uint32_t kSide1Unreadable = 2035;
  static constexpr std::uint32_t kSide2Unreadable = 2036;

  // `commandLineFile` is the application's file-name string: read at start, then emptied and
  // reused to hand dropped files to the import. It must outlive the dialog. `prompts` shows
  // every message box and chooser.
  COrbitraceDlg(QWidget* parent, std::string* commandLineFile, IPrompts& prompts);
  ~COrbitraceDlg() override;

  // Creates the TIFF component (a failure shows message 2013, ends the dialog and returns
  // false), readies the views and imports the command-line file into both sides.
  bool OnInitDialog();
  // OnInitDialog, then the modal loop. The dialog's result code (QDialog::Rejected when the
  // initialisation ended it).
  int DoModal();

  // ---- Owner interface of the records, views and charts --------------------------------------
  std::int32_t GetSideMaxPressure(int side) const override;
  void SetSideMaxPressure(int side, std::int32_t value) override;
  std::int32_t* GetFullScalingFlag() override { return &fullScaling_; }
  float* GetCommonScale() override { return &commonScale_; }
  bool GetFullDynamicFlag() const { return fullDynamic_ != 0; }

  // ---- Sides -----------------------------------------------------------------------------
  // E_FAIL when index >= 20, the side is not 1 or 2, or the blob is null; else stores it and
  // counts it.
  HRESULT SetSlot(int side, int index, SignDataSlot blob);
  // E_FAIL when index >= 20 or the side is not 1 or 2; else the stored blob (maybe null).
  HRESULT GetSlot(int side, int index, SignDataSlot& out) const;
  // Drops the side's 20 slots, zeroes its index and count, and shows string 2048.
  void ClearSide(int side);
  int StoredBlobCount(int side) const;
  const std::string& SideFileName(int side) const;
  // The points the side's view shows (empty when none).
  std::span<const Point3f> SidePoints(int side) const;

  // Imports the file named by the hand-over string (or, when it is empty, chosen in the file
  // dialog) into `side`. A file that is read but gives no signature still replaces the side:
  // its name over an empty view, its blob in the slot. A file that is not read changes nothing.
  // With `sayProblem`, a file that loads no signature says why in a message box, except a file
  // chosen in the file dialog that cannot be opened or is empty. Whether a problem was said.
  bool ImportSignData(int side, bool sayProblem = true);
  // The command line named a file whose name does not end in "SDB": start-up says so (the
  // hand-over string holds the placeholder instead).
  void SetRejectedCommandLineFile(std::string name) { rejectedCommandLineFile_ = std::move(name); }
  // Parses slot `index` of `side` and shows it in the side's view (both views are set again).
  // The status of the load: S_OK, 11 for a version-11 blob, or a failure.
  HRESULT LoadSideIntoGraph(int side, int index, double& aspect);
  // Files dropped at `clientPos`: one onto a view fills that side, elsewhere both; two or more
  // fill side 1 and side 2.
  void OnDropFiles(const std::vector<std::string>& files, QPoint clientPos);

  // ---- Commands --------------------------------------------------------------------------
  void OnBnClickedImport1() { ImportSignData(1); }
  void OnBnClickedImport2() { ImportSignData(2); }
  void OnBnClickedCapture1() { CapturePadSignature(1); }
  void OnBnClickedCapture2() { CapturePadSignature(2); }
  // Captures a signature from the configured pad into `side` at the side's sample rate; the
  // side changes only when the pad hands over a signature.
  void CapturePadSignature(int side);
  void OnBnClickedCompare();
  void OnTimer(int id);
  void OnBnClickedBackground();
  void OnEnChangeThickness();
  void OnBnClickedReset3D();
  void OnBnClickedFullDynamic();
  void OnBnClickedFullScaling();
  void OnBnClickedVelocityPressure();
  void OnBnClickedAnalyze();
  // Button 1008: both sides in the writing-dynamics window (orbitrace_dlg_visualize.cpp).
  void OnBnClickedVisualize();
  // Enter: nothing. Exit, the close box and a failed start end the dialog here.
  void OnOK() {}
  void OnCancel();

  // Moves the members into the controls (false) or validates and reads the controls (true;
  // a thickness that is not an integer from 1 to 20 shows the framework's message and leaves
  // the members as they were). False when validation failed.
  bool UpdateData(bool saveAndValidate);

  // ---- State, for the owner's windows and the tests --------------------------------------
  CGLSelectableScatterGraph* View(int side) const;
  CGraphDlg* GraphDialog() const { return graphDlg_.get(); }
  CSignatureAnalyzeDlg* AnalyzeDialog() const { return analyzeDlg_.get(); }
  // The analyze window's render mode of side 1 or 2 (-1 until the window is first opened).
  int RenderMode(int side) const { return side == 2 ? renderMode2_ : renderMode1_; }
  CDynamicDlg* DynamicDialog() const { return dynamicDlg_.get(); }
  int ComparisonResult() const { return comparisonResult_.load(); }
  bool IsComparisonRunning() const { return compareThread_.IsRunning(); }
  bool IsCompareTimerActive() const { return compareTimer_.isActive(); }
  COLORREF BackgroundColor() const { return background_; }
  int Thickness() const { return thickness_; }
  components::IGrennix* TiffComponent() const { return tiff_.get(); }
  // The operations on signed PDF documents and point texts, with the two form-field lists.
  orbitrace::DocumentOperations& Documents() { return documents_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  void accept() override { OnOK(); }
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Side {
    std::array<SignDataSlot, kSlotCount> blobs;
    int currentIndex = 0;  // only slot 0 is used
    int count = 0;
    std::string fileName;
    // What the side's view draws; the view reads these arrays until it is given others.
    std::vector<Point3f> points;
    std::vector<COLORREF> colours;
  };

  void CreateControls();
  Side* SideOf(int side);
  const Side* SideOf(int side) const;
  QLineEdit* Description(int side) const;
  // What lies over the side's placeholder: its view, or the panel in its place.
  QWidget* ViewArea(int side) const;
  // Puts each view over its placeholder.
  void PlaceViews();
  // The side's current blob, after the analyser's parse may have changed it: a parse clears the
  // maximum pressure of a version-8 blob in the blob itself, which later parses then see. The
  // slot keeps the parsed copy (a new blob; a running comparison keeps the one it holds).
  void KeepParsedBlob(int side, int index, const SignDataSlot& before,
                      std::vector<std::uint8_t>&& parsed);
  // Runs `use` on writable copies of both sides' current blobs (empty for an empty slot), for a
  // command that parses them, then keeps each copy as the command left it (KeepParsedBlob).
  void WithParsedCopies(const std::function<void(std::vector<std::uint8_t>& side1,
                                                 std::vector<std::uint8_t>& side2)>& use);
  void StopComparison();
  // Imports the hand-over file into side 1 and then side 2, saying a problem once.
  void ImportIntoBothSides();

  IPrompts& prompts_;
  std::string* commandLineFile_;
  std::string rejectedCommandLineFile_;
  orbitrace::DocumentOperations documents_{prompts_};

  COLORREF background_ = 0;
  // Children of the dialog; without OpenGL owned here without a parent (see the constructor).
  CGLSelectableScatterGraph* view1_ = nullptr;
  CGLSelectableScatterGraph* view2_ = nullptr;
  GLFailurePanel* glFailure1_ = nullptr;  // in the views' places when there is no OpenGL
  GLFailurePanel* glFailure2_ = nullptr;
  std::int32_t maxPressure1_ = 0;
  std::int32_t maxPressure2_ = 0;
  std::unique_ptr<CGraphDlg> graphDlg_;
  std::unique_ptr<CSignatureAnalyzeDlg> analyzeDlg_;
  int renderMode1_ = -1;
  int renderMode2_ = -1;
  std::unique_ptr<CDynamicDlg> dynamicDlg_;
  int thickness_ = 3;
  Side side1_;
  Side side2_;
  components::ComPtr<components::IGrennix> tiff_;
  std::int32_t fullDynamic_ = 1;
  std::int32_t fullScaling_ = 1;
  float commonScale_ = 0.0f;

  // The comparison: the result the worker writes and the timer polls, then the worker's
  // holder (declared after the result, so it stops and waits before the result goes).
  std::atomic<int> comparisonResult_{0};
  CTTRThread compareThread_;
  QTimer compareTimer_;

  // Controls.
  QWidget* placeholder1_ = nullptr;
  QWidget* placeholder2_ = nullptr;
  QLineEdit* description1_ = nullptr;
  QLineEdit* description2_ = nullptr;
  QComboBox* rate1_ = nullptr;
  QComboBox* rate2_ = nullptr;
  QLineEdit* thicknessEdit_ = nullptr;
  orbitrace::BackgroundButton* backgroundButton_ = nullptr;
  QCheckBox* fullDynamicCheck_ = nullptr;
  QCheckBox* fullScalingCheck_ = nullptr;
  bool validating_ = false;  // a data-exchange message is up: no second one for the same edit
};
