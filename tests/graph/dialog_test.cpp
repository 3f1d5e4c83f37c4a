// The graph dialog in both forms, offscreen: chart choices, shared ranges, layout, the
// analyser's kept dialog and the verifier's close and reopen cycle.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "graph/analyser_graph_command.h"
#include "graph/biometric_series.h"
#include "graph/dialog_units.h"
#include "graph/graph_dlg.h"
#include "graph/verifier_graph_dlg.h"
#include "platform/winapi/string_table.h"
#include "tests/graph/graph_test_support.h"
#include "tests/graph/gui_app.h"

namespace {

using graphtest::Strokes;

// Loads synthetic signatures into the two-chart analyser dialog and the one-chart verifier dialog,
// operates their controls and reads back chart state, texts and geometry. In the analyser tests
// samples are set per side, UpdateGraphs hands them to the charts, and the chosen chart type then
// decides ranges and legends. The verifier dialog is not owned by a smart pointer: its viewer
// holds a plain pointer that closing must clear, so the tests watch its destruction through
// QPointer. Effects that arrive as events, such as deletion after a close, need Settle before they
// are checked.
template <typename T>
T* Find(QWidget& dialog, int id) {
  // Each control's object name is its numeric id in decimal. The result is null when no child has
  // both that name and type T.
  return dialog.findChild<T*>(QString::number(id));
}

// processEvents alone does not deliver deferred deletions, so they are sent explicitly between two
// passes. The first pass handles pending events, which may request deletions; the last handles
// whatever the deletions posted.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Reads the samples held by the chart, not those given to the dialog, so any rescaling done by
// UpdateGraphs shows in the result.
std::int32_t LargestPressure(const CGraph& chart) {
  return graph::LargestPressure(graph::SampleView(chart.RawData().GetPoints()));
}

class AnalyserDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    graphtest::GuiApp();
    graphtest::InstallAnalyserStrings();
    // Different maxima per side let the pressure tests tell the two charts' ranges apart: 400 and
    // 700 must become 401 and 701.
    owner.side1 = 400;
    owner.side2 = 700;
  }

  // A dialog with a two-stroke signature on side 1 and a faster three-stroke one on side 2.
  std::unique_ptr<CGraphDlg> Loaded() {
    auto dlg = std::make_unique<CGraphDlg>(&ownerWindow, &owner);
    EXPECT_TRUE(dlg->Create());
    // A second Create on the same dialog must report false and leave it usable for the loading
    // below.
    EXPECT_FALSE(dlg->Create());
    points1 = Strokes(2, 8, 300);
    points2 = Strokes(3, 5, 600);
    // Doubling x turns steps of (10, 5) into (20, 5), so side 2 is faster and a range shared by
    // both sides differs from side 1's own.
    for (auto& p : points2) p.x *= 2;
    dlg->SetSignData1(points1);
    dlg->SetSignData2(points2);
    dlg->UpdateGraphs(false);
    return dlg;
  }

  // Members are initialised in declaration order and before SetUp runs, so the application object
  // must be obtained here, above ownerWindow: Qt cannot construct a QWidget without one.
  QApplication& app = graphtest::GuiApp();  // before any widget
  QWidget ownerWindow;
  graphtest::FakeOwner owner;
  // Kept in the fixture so that tests can compute expected ranges and counts from the same samples
  // the dialog was given.
  std::vector<_tagSIGPOINTDATA> points1;
  std::vector<_tagSIGPOINTDATA> points2;
};

TEST_F(AnalyserDialog, SevenChoicesSetBothChartsAndStayAcrossUpdatesAndResizes) {
  auto dlg = Loaded();
  EXPECT_EQ(dlg->CurrentChartType(), kGraphPressure);
  EXPECT_TRUE(Find<QRadioButton>(*dlg, CGraphDlg::kPressureT)->isChecked());
  // Pressure is already selected at the start, so it comes last, where clicking it is a real
  // change from motion Y.
  const std::pair<int, std::uint32_t> choices[] = {
      {CGraphDlg::kVelocityPts, kGraphVelocityPoints},
      {CGraphDlg::kVelocityT, kGraphVelocityTime},
      {CGraphDlg::kAccelerationPts, kGraphAccelerationPoints},
      {CGraphDlg::kAccelerationT, kGraphAccelerationTime},
      {CGraphDlg::kMotionX, kGraphMotionX},
      {CGraphDlg::kMotionY, kGraphMotionY},
      {CGraphDlg::kPressureT, kGraphPressure},
  };
  for (const auto& [id, type] : choices) {
    QRadioButton* radio = Find<QRadioButton>(*dlg, id);
    ASSERT_NE(radio, nullptr) << id;
    radio->click();
    EXPECT_EQ(dlg->CurrentChartType(), type) << id;
    EXPECT_EQ(dlg->Chart2()->GetSettings()->type, type) << id;
    // Compares addresses: the chart must point at the dialog's own settings object for side 1, not
    // at an equal one.
    EXPECT_EQ(dlg->Chart1()->GetSettings(), &dlg->Settings(1));
  }

  Find<QRadioButton>(*dlg, CGraphDlg::kAccelerationT)->click();
  dlg->UpdateGraphs(false);
  EXPECT_EQ(dlg->CurrentChartType(), kGraphAccelerationTime);
  dlg->show();
  dlg->resize(1000, 700);
  Settle();
  EXPECT_EQ(dlg->CurrentChartType(), kGraphAccelerationTime);
  // Each chart gets half the dialog's height less 35, here 315 pixels.
  EXPECT_EQ(dlg->Chart1()->GetPosition().height, 700 / 2 - 35);
}

TEST_F(AnalyserDialog, VelocityAndAccelerationShareTheirRangePressureIsPerSide) {
  auto dlg = Loaded();
  CGraph& c1 = *dlg->Chart1();
  CGraph& c2 = *dlg->Chart2();
  EXPECT_EQ(c1.GetYMax(), 401.0);  // each side's latched maximum + 1
  EXPECT_EQ(c2.GetYMax(), 701.0);

  // Unequal factors reveal a dialog that applies one side's scale to both charts.
  dlg->distanceScale1 = 2.0;
  dlg->distanceScale2 = 0.5;
  // Velocity by time first after loading uses the distance scales as well.
  dlg->OnVelocityT();
  double shared = std::max(c1.ComputeMaxVelocity(), c2.ComputeMaxVelocity());
  EXPECT_EQ(c1.GetDistanceScale(), 2.0);
  EXPECT_EQ(c2.GetDistanceScale(), 0.5);
  EXPECT_DOUBLE_EQ(shared, std::max(graph::ComputeMaxVelocity(graph::SampleView(points1), 2.0),
                                    graph::ComputeMaxVelocity(graph::SampleView(points2), 0.5)));
  EXPECT_DOUBLE_EQ(c1.GetYMax(), shared);
  EXPECT_DOUBLE_EQ(c2.GetYMax(), shared);
  dlg->OnVelocityPts();
  EXPECT_DOUBLE_EQ(c1.GetYMax(), shared);
  EXPECT_DOUBLE_EQ(c2.GetYMax(), shared);
  // By points, the x axis ends at the sample count. Strokes gives one sample more per stroke than
  // asked for: 2 * (8 + 1) = 18 and 3 * (5 + 1) = 18.
  EXPECT_EQ(c1.GetXMax(), static_cast<double>(points1.size()));
  EXPECT_EQ(c2.GetXMax(), static_cast<double>(points2.size()));

  dlg->OnAccelerationPts();
  graph::ValueRange a1 = c1.ComputeAccelerationRange();
  graph::ValueRange a2 = c2.ComputeAccelerationRange();
  // The shared range runs from the lower of the two minima to the higher of the two maxima, so
  // neither curve is cut off.
  EXPECT_DOUBLE_EQ(c1.GetYMin(), std::min(a1.minimum, a2.minimum));
  EXPECT_DOUBLE_EQ(c2.GetYMax(), std::max(a1.maximum, a2.maximum));
  EXPECT_EQ(c1.GetYMin(), c2.GetYMin());

  // Motion charts replace the dialog's y range with their largest coordinate.
  dlg->OnMotionX();
  // x starts at 100 and grows by 10 per step within a stroke. Side 1 has 2 * 8 = 16 steps and ends
  // at 260; side 2 has 3 * 5 = 15 and ends at 250, doubled to 500.
  EXPECT_EQ(c1.GetYMax(), 100.0 + 16 * 10);
  EXPECT_EQ(c2.GetYMax(), 2.0 * (100 + 15 * 10));
}

TEST_F(AnalyserDialog, TitlesLegendsAndTheFullDynamicFlag) {
  auto dlg = Loaded();
  dlg->name1 = "abcde";
  // A three-character name is replaced by the default title, while the five-character one above is
  // shown as given.
  dlg->name2 = "abc";
  dlg->OnPressureT();
  EXPECT_EQ(dlg->Chart1()->GetTitle(), "abcde");
  EXPECT_EQ(dlg->Chart2()->GetTitle(), "signatur 2 ");
  EXPECT_EQ(dlg->Chart1()->GetXLegend(), "Time (t) in msec");
  EXPECT_EQ(dlg->Chart1()->GetYLegend(), "Pressure (p)");
  EXPECT_EQ(dlg->Chart1()->GetTypeTitle(), "Pressure profile");
  dlg->OnVelocityPts();
  EXPECT_EQ(dlg->Chart2()->GetXLegend(), "Number of points");
  EXPECT_EQ(dlg->Chart2()->GetYLegend(), "Velocity (v)");

  // Without the flag the pressures stay; with it they are rescaled to the side's maximum.
  EXPECT_EQ(LargestPressure(*dlg->Chart1()), 300);
  std::vector<_tagSIGPOINTDATA> varied = Strokes(1, 40, 100);
  // The pressures cycle through 200 to 600 and 100, so their peak lies above side 1's maximum of
  // 400 and rescaling has to bring it down. Sample 0 keeps the value Strokes gave it.
  for (std::size_t i = 1; i < varied.size(); ++i) varied[i].pressure = 100 + (i % 6) * 100;
  dlg->SetSignData1(varied);
  dlg->UpdateGraphs(true);
  EXPECT_GE(LargestPressure(*dlg->Chart1()), 390);
  EXPECT_LE(LargestPressure(*dlg->Chart1()), 400);
}

TEST_F(AnalyserDialog, AnUpdateWithoutSide2KeepsItsSamples) {
  auto dlg = Loaded();
  std::int32_t before = dlg->Chart2()->RawData().GetCount();
  std::vector<_tagSIGPOINTDATA> other = Strokes(1, 3);
  dlg->SetSignData1(other);
  dlg->UpdateGraphs(false);
  // Side 1 now shows the new stroke's 3 + 1 samples, which proves that the update ran while side 2
  // stayed as it was.
  EXPECT_EQ(dlg->Chart1()->RawData().GetCount(), 4);
  EXPECT_EQ(dlg->Chart2()->RawData().GetCount(), before);
}

TEST_F(AnalyserDialog, ResizingLaysOutFramesButtonsAndCharts) {
  auto dlg = Loaded();
  dlg->show();
  dlg->resize(800, 600);
  Settle();
  ASSERT_EQ(dlg->size(), QSize(800, 600));
  QFrame* f1 = Find<QFrame>(*dlg, CGraphDlg::kFrame1);
  QFrame* f2 = Find<QFrame>(*dlg, CGraphDlg::kFrame2);
  // The width is 800 - 24 and the height 600 / 2 - 35; the second frame follows 3 pixels below the
  // first.
  EXPECT_EQ(f1->size(), QSize(776, 265));
  EXPECT_EQ(f2->size(), QSize(776, 265));
  EXPECT_EQ(f2->x(), f1->x());
  EXPECT_EQ(f2->y(), f1->y() + 265 + 3);
  QPushButton* close = Find<QPushButton>(*dlg, 1);
  QPushButton* print = Find<QPushButton>(*dlg, CGraphDlg::kPrint);
  // Close keeps 7 pixels from the right and bottom edges, and Print ends 7 pixels to the left of
  // Close.
  EXPECT_EQ(close->x() + close->width(), 800 - 7);
  EXPECT_EQ(close->y() + close->height(), 600 - 7);
  EXPECT_EQ(print->x() + print->width(), close->x() - 7);
  // The radio grid keeps its distances from frame 1016's bottom-left corner, chosen for the
  // original's dialog font and grown with this dialog's.
  QRadioButton* velocityT = Find<QRadioButton>(*dlg, CGraphDlg::kVelocityT);
  const graph::DialogBaseUnits base = graph::DialogBaseUnitsOf(dlg->font());
  EXPECT_EQ(velocityT->pos(), QPoint(f2->x() + graph::DialogUnitsToPixels(120, base.x, 6),
                                     f2->y() + 265 + graph::DialogUnitsToPixels(30, base.y, 13)));
  EXPECT_EQ(dlg->Chart2()->GetPosition(),
            (ChartPosition{f2->x(), f2->y(), f1->contentsRect().width(), 265}));
}

TEST_F(AnalyserDialog, TheCommandReusesTheHiddenDialogWithNewData) {
  std::vector<std::uint8_t> blob1 = graphtest::Version10Blob(Strokes(2, 6, 200), 900);
  std::vector<std::uint8_t> blob2 =
      graphtest::Version10Blob(Strokes(1, 9, 200), 800, 6, false, 0 /* damaged x resolution */);
  std::unique_ptr<CGraphDlg> dlg;
  // Cleared so that the maxima checked below can only come from parsing the blobs.
  owner.side1 = owner.side2 = 0;
  RunGraphCommand(dlg, &ownerWindow, owner, {blob1, "/data/first.sdb"}, {blob2, "b"}, false);
  ASSERT_TRUE(dlg);
  CGraphDlg* first = dlg.get();
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(owner.side1, 900);  // latched by the parse
  EXPECT_EQ(owner.side2, 800);
  // 1000 / 2.54 is about 393.7, which gives a factor of about 5.46. The zero resolution on side 2
  // falls back to 1.0 instead of being used in the formula.
  EXPECT_DOUBLE_EQ(dlg->distanceScale1, 2150.0 / (1000.0 / 2.54));
  EXPECT_DOUBLE_EQ(dlg->distanceScale2, 1.0);
  EXPECT_EQ(dlg->Chart1()->GetTitle(), "/data/first.sdb");
  EXPECT_EQ(dlg->Chart2()->GetTitle(), "signatur 2 ");
  EXPECT_EQ(dlg->Chart1()->RawData().GetCount(), 14);
  EXPECT_EQ(dlg->Chart1()->GetYMax(), 901.0);

  Find<QRadioButton>(*dlg, CGraphDlg::kMotionY)->click();
  // Button 1 hides this dialog without destroying it: the unique_ptr keeps the object, and the
  // next command must show the same one again.
  Find<QPushButton>(*dlg, 1)->click();
  Settle();
  EXPECT_FALSE(dlg->isVisible());

  std::vector<std::uint8_t> blob3 = graphtest::Version10Blob(Strokes(3, 3, 200), 900);
  RunGraphCommand(dlg, &ownerWindow, owner, {blob3, "third"}, {}, false);
  EXPECT_EQ(dlg.get(), first);
  EXPECT_TRUE(dlg->isVisible());
  // The chart choice made before hiding survives the new data.
  EXPECT_EQ(dlg->CurrentChartType(), kGraphMotionY);
  EXPECT_EQ(dlg->Chart1()->RawData().GetCount(), 12);
  // No blob: side 2's chart is empty, not the earlier signature under the new name.
  EXPECT_EQ(dlg->Chart2()->RawData().GetCount(), 0);
  // A negative resolution falls back to 1.0 just as zero does.
  EXPECT_EQ(GraphDistanceScale(2150, -3), 1.0);
}

// The signature viewing dialog as the verifier's graph dialog sees it.
class FakeViewer final : public IVerifierGraphOwner {
 public:
  // The null check makes an empty viewer answer false even when asked about a null dialog.
  bool HoldsGraphDialog(const CVerifierGraphDlg* dialog) const override {
    return graphDlg != nullptr && graphDlg == dialog;
  }
  // Forgets the pointer without deleting anything; the closed dialog is destroyed separately, by a
  // deferred deletion.
  void ReleaseGraphDialog() override { graphDlg = nullptr; }
  void EnableGraphButton(bool enable) override { buttonEnabled = enable; }
  CVerifierGraphDlg* graphDlg = nullptr;
  bool buttonEnabled = true;
};

class VerifierDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    graphtest::GuiApp();
    graphtest::InstallAnalyserStrings();
  }
  // Open dialogs report back to the viewer when they close, so it lives in the fixture and
  // outlasts the windows local to each test.
  FakeViewer viewer;
};

TEST_F(VerifierDialog, CloseAndReopenCycle) {
  auto window = std::make_unique<QWidget>();
  std::vector<std::uint8_t> blob = graphtest::Version10Blob(Strokes(2, 20, 400), 1023, 6, true);
  CVerifierGraphDlg* dlg = ShowVerifierGraph(viewer.graphDlg, window.get(), viewer, "Feld1", blob);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(viewer.graphDlg, dlg);
  EXPECT_FALSE(viewer.buttonEnabled);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->CurrentChartType(), kGraphPressure);
  // Two strokes of 20 + 1 samples give 42.
  EXPECT_EQ(dlg->Chart()->RawData().GetCount(), 42);
  EXPECT_EQ(dlg->Chart()->GetTitle(), "Feld1");
  EXPECT_EQ(dlg->Chart()->GetYMax(), 1024.0);
  EXPECT_EQ(dlg->Chart()->GetXLegend(), "Zeit(t) in msec");
  EXPECT_EQ(dlg->Chart()->GetTypeTitle(), "Druckverlauf");
  // The verifier always rescales the pressures into 1 ... 1023.
  EXPECT_LE(LargestPressure(*dlg->Chart()), 1023);

  // Showing again reuses the open dialog.
  EXPECT_EQ(ShowVerifierGraph(viewer.graphDlg, window.get(), viewer, "Feld1", blob), dlg);

  // QPointer turns null when the dialog is destroyed, whereas the plain pointer would dangle and
  // could not be checked.
  QPointer<CVerifierGraphDlg> guard(dlg);
  dlg->close();
  Settle();
  EXPECT_EQ(viewer.graphDlg, nullptr);
  EXPECT_TRUE(viewer.buttonEnabled);
  EXPECT_TRUE(guard.isNull());

  CVerifierGraphDlg* again = ShowVerifierGraph(viewer.graphDlg, window.get(), viewer, "x", blob);
  QPointer<CVerifierGraphDlg> second(again);
  EXPECT_EQ(viewer.graphDlg, again);
  EXPECT_FALSE(viewer.buttonEnabled);
  // The one-character name "x" is too short to be shown, so the default title appears.
  EXPECT_EQ(again->Chart()->GetTitle(), "signatur 1 ");
  Find<QPushButton>(*again, 1)->click();  // Close
  Settle();
  EXPECT_TRUE(second.isNull());
  EXPECT_TRUE(viewer.buttonEnabled);

  // An owner that goes first takes its open graph dialog with it.
  CVerifierGraphDlg* third = ShowVerifierGraph(viewer.graphDlg, window.get(), viewer, "y", blob);
  QPointer<CVerifierGraphDlg> thirdGuard(third);
  // Destroying a parent widget deletes its children at once, so no Settle is needed before the
  // check.
  window.reset();
  EXPECT_TRUE(thirdGuard.isNull());
}

TEST_F(VerifierDialog, SignDataStoredAsTheyStandArePlotted) {
  // A payload without a zlib stream is as readable as a compressed one: its points fill the
  // chart, and its header gives the device type and with it the pressure range.
  QWidget window;
  const std::vector<_tagSIGPOINTDATA> points = Strokes(3, 12, 200);
  const auto deviceType = static_cast<std::uint16_t>(CVerifierGraphDlg::kDeviceType256);
  const std::vector<std::uint8_t> blob = graphtest::Version10Blob(points, 255, deviceType, false);
  CVerifierGraphDlg* dlg = ShowVerifierGraph(viewer.graphDlg, &window, viewer, "Feld2", blob);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->Chart()->RawData().GetCount(), static_cast<std::int32_t>(points.size()));
  // The time axis is as long as the signature lasted, from its first sample to its last, whatever
  // time the first one carries.
  EXPECT_EQ(dlg->Chart()->GetXMax(), points.back().time - points.front().time);
  EXPECT_EQ(dlg->DeviceType(), deviceType);
  EXPECT_EQ(dlg->Chart()->GetYMax(), 256.0);
  // Closing and settling here finishes the deletion while the window and the viewer still exist.
  dlg->close();
  Settle();
}

TEST_F(VerifierDialog, GermanTextsOwnRangesAndTheSmallPressureRange) {
  QWidget window;
  std::vector<std::uint8_t> blob = graphtest::Version10Blob(Strokes(2, 10, 200), 255, 21, true);
  CVerifierGraphDlg* dlg = ShowVerifierGraph(viewer.graphDlg, &window, viewer, "abc", blob);
  EXPECT_EQ(dlg->DeviceType(), 21);
  EXPECT_EQ(dlg->Chart()->GetYMax(), 256.0);
  EXPECT_EQ(dlg->Chart()->GetTitle(), "signatur 1 ");
  Find<QRadioButton>(*dlg, CVerifierGraphDlg::kVelocityPts)->click();
  EXPECT_EQ(dlg->CurrentChartType(), kGraphVelocityPoints);
  EXPECT_EQ(dlg->Chart()->GetXLegend(), "Anzahl Punkte(Points)");
  EXPECT_EQ(dlg->Chart()->GetYLegend(), "Geschwin- digkeit (v)");
  // Raw points per millisecond: steps of (10, 5) points every 4 ms, no distance scale.
  EXPECT_DOUBLE_EQ(dlg->Chart()->GetYMax(), dlg->Chart()->ComputeMaxVelocity());
  // One step is sqrt(10 * 10 + 5 * 5), about 11.18 points long; over 4 ms that is about 2.8 points
  // per millisecond.
  EXPECT_NEAR(dlg->Chart()->GetYMax(), std::sqrt(125.0) / 4.0, 1e-9);
  Find<QRadioButton>(*dlg, CVerifierGraphDlg::kMotionY)->click();
  EXPECT_EQ(dlg->Chart()->GetYLegend(), "Y-Richtung (Points)");
  EXPECT_EQ(dlg->Chart()->GetYMax(), 245.0);

  // Sign data that yields no points leaves the chart as it was.
  dlg->SetSignData({1, 2, 3});
  dlg->UpdateGraphs();
  EXPECT_EQ(dlg->Chart()->RawData().GetCount(), 22);

  dlg->show();
  dlg->resize(800, 500);
  Settle();
  QFrame* frame = Find<QFrame>(*dlg, CVerifierGraphDlg::kFrame);
  // A single frame takes the whole height less 75 pixels: 500 - 75 = 425. The width is 800 - 24,
  // as in the analyser.
  EXPECT_EQ(frame->size(), QSize(776, 425));
  QPushButton* close = Find<QPushButton>(*dlg, 1);
  EXPECT_EQ(close->x() + close->width(), 793);
  EXPECT_EQ(dlg->CurrentChartType(), kGraphMotionY);
  dlg->close();
  Settle();
}

}  // namespace

namespace {

TEST(GraphDialogLanguage, GermanTextsOfTheAnalyserDialog) {
  graphtest::GuiApp();
  graphtest::InstallAnalyserStrings();
  // The language is shared by the whole program, so it is set before the dialog is created and
  // builds its texts.
  SetLanguage(Language::German);
  QWidget ownerWindow;
  graphtest::FakeOwner owner;
  {
    // The inner scope destroys this stack dialog before the language changes back, and before the
    // window and owner it was given.
    CGraphDlg dlg(&ownerWindow, &owner);
    dlg.Create();
    std::vector<_tagSIGPOINTDATA> points = Strokes(1, 5);
    dlg.SetSignData1(points);
    dlg.UpdateGraphs(false);
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Biometrische Analyse"));
    EXPECT_EQ(Find<QRadioButton>(dlg, CGraphDlg::kPressureT)->text(),
              QString::fromUtf8("Druckverlauf P(t)"));
    EXPECT_EQ(Find<QPushButton>(dlg, 1)->text(), QString::fromUtf8("Schließen"));
    // Side 2 has neither a name nor samples here, yet it still gets the German default title.
    EXPECT_EQ(dlg.Chart2()->GetTitle(), "Unterschrift 2");
    EXPECT_EQ(dlg.Chart1()->GetXLegend(), "Zeit (t) in msec");
    EXPECT_EQ(dlg.Chart1()->GetTypeTitle(), "Druckverlauf");
    dlg.OnAccelerationPts();
    EXPECT_EQ(dlg.Chart1()->GetYLegend(), "Beschleu- nigung (a)");
    EXPECT_EQ(dlg.Chart1()->GetXLegend(), "Anzahl Punkte");
  }
  // Later tests in the same process expect English texts. The checks above are all EXPECTs, which
  // do not return early, so a failed one still reaches this line.
  SetLanguage(Language::English);
}

}  // namespace
