#pragma once
// CDynamicDlg: the analyser's writing-dynamics window (template 130). It shows both sides'
// signatures beside each other in two signature view controls, each drawn at once with its
// writing dynamics, and a legend of the dynamics' colours. The main dialog makes it on the first
// use of "Visualize", hands it deep copies of the sides' blobs and refreshes it; its close
// button only hides it.

#include <QDialog>
#include <array>
#include <cstdint>
#include <vector>

class CScrivane;
class QLabel;
class QPushButton;

class CDynamicDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 130;
  static constexpr int kView1 = 1011;
  static constexpr int kView2 = 1012;
  static constexpr int kLegend = 1022;
  static constexpr int kClose = 1;
  // The window is never made smaller than this.
  static constexpr int kMinTrackWidth = 508;
  static constexpr int kMinTrackHeight = 257;
  // How far the window reaches beyond its parent's rectangle on every side at start.
  static constexpr int kGrowBeyondParent = 5;

  explicit CDynamicDlg(QWidget* parent);
  ~CDynamicDlg() override;

  // Creates the window: the application's icon as its icon, placed over its parent and grown
  // by 5 pixels on every side.
  void OnInitDialog();
  // Replaces side 1's or side 2's blob by a copy of `blob`.
  void SetSideBlob(int side, std::vector<std::uint8_t> blob);
  const std::vector<std::uint8_t>& SideBlob(int side) const;
  // Hands each side that holds a blob to its control and draws it at once.
  void RefreshSignatures();

  CScrivane* View(int side) const;

 private:
  std::array<std::vector<std::uint8_t>, 2> blobs_;
  CScrivane* view1_ = nullptr;
  CScrivane* view2_ = nullptr;
  QLabel* legend_ = nullptr;
  QPushButton* close_ = nullptr;
};
