#pragma once
// CSignatureAnalyzeDlg: the modeless window "Signature Analyze" (template 141). It shows both
// signatures in two dimensions, one above the other. Per side: a scroll bar steps from point to
// point, read-outs give the current point's segment, index, coordinates, pressure and time, a
// box picks the render mode, and a toggle replays the writing in time. A shared trackbar slows
// the replay, and "Replay both" starts or stops both replays together. The anchor layout keeps
// the controls in place as the window is resized.
//
// The main dialog makes it once (then OnInitDialog), hands it each side's points with
// SetSignature1/2 and ResetSelection, and shows it; its Close button and close box only hide
// it. Controls carry their template ids as object names. The replay reads a tick count in
// milliseconds from a source that tests replace.

#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "analyzer/analyze/core/analyze_stepping.h"
#include "analyzer/analyze/core/control_anchor_layout.h"
#include "signdata/sign_data_blob.h"

class CSignDataImageStatic;
class CToggleButton;
class IGLViewOwner;
class QComboBox;
class QLabel;
class QScrollBar;
class QSlider;

class CSignatureAnalyzeDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 141;
  // The least size, in pixels of the original's dialog font (as the template's).
  static constexpr int kMinTrackWidth = 640;
  static constexpr int kMinTrackHeight = 480;
  // The mode box's texts: strings 2037 to 2042 for modes 0 to 5.
  static constexpr std::uint32_t kFirstModeString = 2037;
  static constexpr int kReplayTimer1 = 1;
  static constexpr int kReplayTimer2 = 2;

  // Milliseconds since some start, wrapping at 2^32 (the tick count).
  using TickSource = std::function<std::uint32_t()>;

  // `renderMode1` and `renderMode2` are the main dialog's render modes of the two sides;
  // `mainDialog` is its owner interface (side maxima, full-scaling flag). All must outlive the
  // window. The controls are made here, at the template's positions.
  CSignatureAnalyzeDlg(int* renderMode1, int* renderMode2, IGLViewOwner* mainDialog,
                       QWidget* parent);
  ~CSignatureAnalyzeDlg() override;

  // Layout, mode boxes, selection, placement over the parent, speed trackbar and label. Once;
  // false when called again (or when the layout table does not fit the template).
  bool OnInitDialog();

  // A side's points (null with a count: nothing changes; a count of 0 empties the side). The
  // image takes a copy; its out scale (0 when none) becomes the side's scale value. Nothing is
  // drawn until ResetSelection.
  void SetSignature1(const _tagSIGPOINTDATA* points, std::size_t count);
  void SetSignature2(const _tagSIGPOINTDATA* points, std::size_t count);
  // Each side with points gets the scroll range of its points and point 0 selected; a side
  // without points stops its replay, empties its read-outs and draws an empty image.
  void ResetSelection();

  float GetScale1() const { return side1_.scale; }
  float GetScale2() const { return side2_.scale; }

  void SetTickSource(TickSource source) { tickSource_ = std::move(source); }

  // ---- Handlers ------------------------------------------------------------------------------
  // A scroll request (ScrollCode) from a side's scroll bar; `track` is the thumb's position.
  void OnHScroll(int code, int track, QScrollBar* scrollBar);
  void OnCbnSelchangeMode1() { OnModeChanged(1); }
  void OnCbnSelchangeMode2() { OnModeChanged(2); }
  void OnBnClickedReplay1() { OnReplayClicked(1); }
  void OnBnClickedReplay2() { OnReplayClicked(2); }
  void OnBnClickedReplayBoth();
  // Timer 1 advances side 1's replay, timer 2 side 2's.
  void OnTimer(int id);
  void AdvanceReplay(int side);
  // The trackbar is about to move to `position`.
  void OnSpeedChanging(int position);
  void SelectPoint1(int index) { SelectPoint(1, index); }
  void SelectPoint2(int index) { SelectPoint(2, index); }

  // ---- State, for the main dialog and the tests -------------------------------------------
  CSignDataImageStatic* Image(int side) const;
  // The side's current position (-1 before any point was selected).
  int Position(int side) const;
  const ReplayClock& Replay(int side) const;
  bool IsReplayTimerActive(int side) const;
  int Speed() const { return speed_; }
  int MaxSpeed() const { return maxSpeed_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Side {
    int number = 1;
    // Read-outs: segment, point, x, y, pressure, time.
    std::array<std::string, 6> readouts;
    std::array<QLabel*, 6> readoutLabels{};
    CSignDataImageStatic* image = nullptr;
    QScrollBar* scrollBar = nullptr;
    int position = -1;
    int* renderMode = nullptr;
    QComboBox* modeBox = nullptr;
    CToggleButton* replay = nullptr;
    ReplayClock clock;
    float scale = 0.0f;
    QTimer timer;
  };

  void CreateControls(IGLViewOwner* mainDialog);
  void CreateSide(Side& side, IGLViewOwner* mainDialog);
  Side& SideOf(int side) { return side == 2 ? side2_ : side1_; }
  const Side& SideOf(int side) const { return side == 2 ? side2_ : side1_; }
  Side& OtherSide(const Side& side) { return &side == &side1_ ? side2_ : side1_; }
  void SetSignature(Side& side, const _tagSIGPOINTDATA* points, std::size_t count);
  // A side without points: no replay, no position, empty read-outs and image.
  void EmptySide(Side& side);
  void FillRenderModeCombo(QComboBox* box, int mode);
  void SelectPoint(int side, int index);
  void UpdateReadouts(Side& side, const _tagSIGPOINTDATA& record, int segmentNumber, int index);
  // Moves the read-out strings into their controls.
  void UpdateData();
  void OnModeChanged(int side);
  void OnReplayClicked(int side);
  void UpdateSpeedLabel();
  std::uint32_t TickCount() const;

  Side side1_;
  Side side2_;
  CToggleButton* replayBoth_ = nullptr;
  ControlAnchorLayout layout_;
  QSlider* speedTrackbar_ = nullptr;
  int speed_ = -1;
  int maxSpeed_ = -1;
  QLabel* speedLabel_ = nullptr;
  TickSource tickSource_;
  bool initialised_ = false;
};
