#pragma once
// CVerifierGraphDlg: the verifier's form of the graph dialog, one chart of the signature that
// its owner, the signature viewing dialog, holds. Unlike the analyser's form it manages its own
// lifetime: while open it keeps the owner's graph button disabled; when it is closed (close box,
// Close, Escape) it clears the owner's pointer to it, enables the button again and deletes
// itself. Its chart texts are German in both languages, as the verifier has always shown them.
//
// How an owner uses it (ShowVerifierGraph below does exactly this):
//   if (!graphDlg) { graphDlg = new CVerifierGraphDlg(ownerWindow, ownerLink); graphDlg->Create();
//   } graphDlg->name = fieldName; graphDlg->SetSignData(blobCopy); graphDlg->UpdateGraphs();
//   graphDlg->show(); graphDlg->raise(); graphDlg->activateWindow();
// The owner deletes a dialog that is still open when it goes itself.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/graph_dialog_base.h"

// What the verifier's graph dialog needs of its owner.
class IVerifierGraphOwner {
 public:
  // True while the owner keeps `dialog` as its graph dialog.
  virtual bool HoldsGraphDialog(const class CVerifierGraphDlg* dialog) const = 0;
  // The owner forgets its pointer to the graph dialog (which is about to delete itself).
  virtual void ReleaseGraphDialog() = 0;
  virtual void EnableGraphButton(bool enable) = 0;

 protected:
  ~IVerifierGraphOwner() = default;
};

class CVerifierGraphDlg : public GraphDialogBase {
  Q_OBJECT

 public:
  // Resource ids of dialog template 134.
  static constexpr int kTemplateId = 134;
  static constexpr int kFrame = 1015;
  static constexpr int kPressureT = 1019;
  static constexpr int kVelocityPts = 1020;
  static constexpr int kVelocityT = 1022;
  static constexpr int kAccelerationPts = 1021;
  static constexpr int kAccelerationT = 1023;
  static constexpr int kMotionX = 1024;
  static constexpr int kMotionY = 1025;
  static constexpr int kPrint = 1029;
  // "The graph could not be printed." in the program's string table.
  static constexpr std::uint32_t kPrintFailedText = 2470;
  static constexpr int kMinTrackWidth = 700;
  static constexpr int kMinTrackHeight = 380;
  // Device type whose pressure spans 0 to 256 instead of 0 to 1024.
  static constexpr std::int32_t kDeviceType256 = 21;

  // `owner` must outlive the dialog (the dialog is a child of `ownerWindow`, which deletes it
  // when it goes first).
  CVerifierGraphDlg(QWidget* ownerWindow, IVerifierGraphOwner* owner,
                    const graph::IChartFontMetrics* metrics = nullptr);
  ~CVerifierGraphDlg() override;

  // Disables the owner's graph button when the owner holds this dialog, creates the chart over
  // the frame and shows pressure over time. Once; later calls return false.
  bool Create();

  // Reads the sign data (a blob, as the sign-data VARIANT holds it) with VerifierBlobPoints into
  // the chart's record, its payload compressed or stored as it stands, and keeps the points for
  // UpdateGraphs. A blob that yields no points keeps nothing.
  void SetSignData(const std::vector<std::uint8_t>& signData);
  // Loads the kept points into the chart (always smoothed and rescaled to 1 ... 1023), frees
  // them, and re-runs the current chart type.
  void UpdateGraphs();

  // The signature field's name, written by the owner.
  std::string name;

  std::int32_t DeviceType() const { return deviceType_; }
  std::vector<CGraph*> Charts() const override;
  CGraph* Chart() const { return chart_.get(); }
  const tagGraphSettings& Settings() const { return settings_; }

  // Closing by OK, Cancel or the close box ends here: tell the owner, then delete this dialog.
  void done(int result) override;

 protected:
  void ApplyChartType(std::uint32_t type) override;
  QFrame* LayoutFrames(int cx, int cy) override;
  int PrintCharts(IPrintPlatform& platform) override;
  std::uint32_t PrintFailedTextId() const override { return kPrintFailedText; }

 private:
  IVerifierGraphOwner* owner_;
  const graph::IChartFontMetrics* metrics_;
  tagGraphSettings settings_;
  QFrame* frame_ = nullptr;
  std::unique_ptr<CGraph> chart_;
  std::vector<_tagSIGPOINTDATA> points_;
  std::int32_t deviceType_ = -1;
  bool closing_ = false;
};

// The owner's side of the "show the biometry graph" command: creates the dialog when `slot` is
// empty (storing it there), hands it the name and a copy of the sign data, updates and shows it.
// Returns the dialog.
CVerifierGraphDlg* ShowVerifierGraph(CVerifierGraphDlg*& slot, QWidget* ownerWindow,
                                     IVerifierGraphOwner& owner, const std::string& name,
                                     const std::vector<std::uint8_t>& signData);
