// The analyse window offscreen: its start (mode boxes, speed, placement, minimum size), stepping
// through the points and the read-outs, a side without points, the mode boxes, the replay of one
// side and of both with a tick count the test sets, the speed trackbar, the toggle buttons, and
// the main dialog's "Analyze..." button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "analyzer/analyze/sign_data_image_static.h"
#include "analyzer/analyze/signature_analyze_dlg.h"
#include "analyzer/orbitrace_app.h"
#include "analyzer/orbitrace_dlg.h"
#include "glview/core/view_owner.h"
#include "glview/opengl_wnd.h"
#include "graph/dialog_units.h"
#include "platform/winapi/string_table.h"
#include "support/test_paths.h"
#include "tests/support/scripted_prompts.h"

extern const char kOrbitraceStrings[];
extern const std::size_t kOrbitraceStringsSize;

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "analyze_dlg_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    ASSERT_TRUE(InstallStringTable(std::string_view(kOrbitraceStrings, kOrbitraceStringsSize)));
    SetLanguage(Language::English);
    COpenGLWnd::SetMessageSink([](const QString&) {});
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The main dialog as the analyse window sees it.
class FakeOwner : public IGLViewOwner {
 public:
  std::int32_t GetSideMaxPressure(int side) const override {
    return side == 1 || side == 2 ? 1000 : 0;
  }
  std::int32_t* GetFullScalingFlag() override { return &fullScaling; }
  float* GetCommonScale() override { return &commonScale; }
  std::int32_t fullScaling = 1;
  float commonScale = 0.0f;
};

// `strokes` strokes of `perStroke` points, 10 ms apart, each starting with a pen-up point.
std::vector<_tagSIGPOINTDATA> Strokes(int strokes, int perStroke, int yOffset = 0) {
  std::vector<_tagSIGPOINTDATA> points;
  std::uint32_t t = 5000;
  for (int s = 0; s < strokes; ++s) {
    for (int i = 0; i < perStroke; ++i) {
      points.push_back({100 + i * 20, 300 + s * 150 + yOffset, i == 0 ? 0 : 200 + 10 * i, t});
      t += 10;
    }
  }
  return points;
}

class AnalyzeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg_ = std::make_unique<CSignatureAnalyzeDlg>(&mode1_, &mode2_, &owner_, nullptr);
    dlg_->SetTickSource([this] { return now_; });
    ASSERT_TRUE(dlg_->OnInitDialog());
  }

  template <class T = QWidget>
  T* Control(int id) const {
    return dlg_->findChild<T*>(QString::number(id));
  }
  std::string Text(int id) const {
    auto* label = Control<QLabel>(id);
    return label ? label->text().toStdString() : "<missing>";
  }
  // Side 1's read-outs: segment, point, x, y, pressure, time.
  std::vector<std::string> Readouts1() const {
    return {Text(1055), Text(1033), Text(1034), Text(1035), Text(1032), Text(1051)};
  }
  void Load1(const std::vector<_tagSIGPOINTDATA>& points) {
    dlg_->SetSignature1(points.data(), points.size());
    dlg_->ResetSelection();
  }
  QPushButton* Button(int id) const { return Control<QPushButton>(id); }
  void Tick(std::uint32_t ms) {
    now_ += ms;
    if (dlg_->IsReplayTimerActive(1)) dlg_->OnTimer(CSignatureAnalyzeDlg::kReplayTimer1);
    if (dlg_->IsReplayTimerActive(2)) dlg_->OnTimer(CSignatureAnalyzeDlg::kReplayTimer2);
  }

  int mode1_ = 4;
  int mode2_ = -1;
  FakeOwner owner_;
  std::uint32_t now_ = 100000;
  std::unique_ptr<CSignatureAnalyzeDlg> dlg_;
};

TEST_F(AnalyzeWindow, StartsWithItsModeBoxesSpeedAndMinimumSize) {
  EXPECT_EQ(dlg_->windowTitle().toStdString(), "Signature Analyze");
  auto* box1 = Control<QComboBox>(1060);
  ASSERT_NE(box1, nullptr);
  std::vector<std::string> texts;
  std::vector<int> data;
  for (int i = 0; i < box1->count(); ++i) {
    texts.push_back(box1->itemText(i).toStdString());
    data.push_back(box1->itemData(i).toInt());
  }
  // Sorted by text, each keeping its mode as item data.
  EXPECT_EQ(texts, (std::vector<std::string>{"Beziers", "Cardinals", "Dynamic 1", "Dynamic 2",
                                             "Dynamic 3", "Points"}));
  EXPECT_EQ(data, (std::vector<int>{1, 5, 2, 3, 4, 0}));
  EXPECT_EQ(box1->currentData().toInt(), 4);
  EXPECT_EQ(Control<QComboBox>(1061)->currentIndex(), -1);  // mode -1 matches no entry

  EXPECT_EQ(dlg_->Speed(), 0);
  EXPECT_EQ(dlg_->MaxSpeed(), 10);
  auto* speed = Control<QLabel>(1078);
  EXPECT_EQ(speed->text().toStdString(), "Realtime");
  EXPECT_EQ(speed->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(Control<QSlider>(1076)->maximum(), 10);

  // The least size is the template's, in pixels that grow with the window's font.
  const QSize least = graph::DesignPixelsToPixels(dlg_.get(), QSize(640, 480));
  EXPECT_EQ(dlg_->minimumSize(), least);
  dlg_->show();
  dlg_->resize(300, 200);
  QApplication::processEvents();
  EXPECT_GE(dlg_->width(), least.width());
  EXPECT_GE(dlg_->height(), least.height());
  EXPECT_FALSE(dlg_->OnInitDialog());  // once only

  // The layout follows a larger window: the images share the height at the centre.
  const QRect image1 = Control(1030)->geometry();
  const QRect image2 = Control(1040)->geometry();
  const QRect close = Control(2)->geometry();
  dlg_->resize(dlg_->size() + QSize(400, 160));
  QApplication::processEvents();
  EXPECT_EQ(Control(1030)->geometry(), image1.adjusted(0, 0, 400, 80));
  EXPECT_EQ(Control(1040)->geometry(), image2.adjusted(0, 80, 400, 160));
  EXPECT_EQ(Control(2)->geometry(), close.translated(400, 160));
  EXPECT_EQ(dlg_->Image(1)->FrontImage().size(), image1.size() + QSize(400, 80));
}

TEST_F(AnalyzeWindow, MovesOntoItsParentsRectangle) {
  QWidget parent;
  parent.setGeometry(120, 80, 900, 700);
  int m1 = 0, m2 = 0;
  CSignatureAnalyzeDlg dlg(&m1, &m2, &owner_, &parent);
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.size(), parent.size());
  EXPECT_EQ(dlg.pos(), parent.pos());
  // Image 2 keeps its template distance from the bottom edge (36 pixels of the template).
  const int below = graph::DesignPixelsToPixels(&dlg, QPoint(0, 480)).y() -
                    graph::DesignPixelsToPixels(&dlg, QPoint(0, 444)).y();
  EXPECT_EQ(dlg.findChild<QWidget*>("1040")->geometry().bottom(), 700 - below - 1);
}

TEST_F(AnalyzeWindow, SteppingUpdatesTheReadouts) {
  const auto points = Strokes(3, 10);  // 30 points, time 5000 ... 5290
  Load1(points);
  auto* bar = Control<QScrollBar>(1031);
  EXPECT_EQ(bar->maximum(), 29);
  EXPECT_EQ(dlg_->Position(1), 0);
  EXPECT_EQ(Readouts1(), (std::vector<std::string>{"1(3)", "1(30)", "100", "300", "0", "0(290)"}));

  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(dlg_->Position(1), 1);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(Readouts1(),
            (std::vector<std::string>{"1(3)", "2(30)", "120", "300", "210", "10(290)"}));

  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);  // +10: point 12, stroke 2
  EXPECT_EQ(Readouts1()[0], "2(3)");
  EXPECT_EQ(Readouts1()[1], "12(30)");
  EXPECT_EQ(dlg_->Image(1)->Content().GetCurrentPoint(), 11);

  // Dragging the thumb selects as it goes.
  bar->setSliderDown(true);
  bar->setSliderPosition(20);
  EXPECT_EQ(dlg_->Position(1), 20);
  EXPECT_EQ(Readouts1()[1], "21(30)");
  bar->setSliderDown(false);

  // Page right three before the end reaches the end; the keys step too.
  bar->setSliderPosition(27);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(dlg_->Position(1), 29);
  EXPECT_EQ(bar->value(), 29);
  EXPECT_EQ(Readouts1()[5], "290(290)");
  dlg_->show();
  QApplication::processEvents();
  QTest::keyClick(bar, Qt::Key_Left);
  EXPECT_EQ(dlg_->Position(1), 28);
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(dlg_->Position(1), 0);
}

TEST_F(AnalyzeWindow, TheWidestReadoutsFitTheirControls) {
  // The largest values a record holds: 131,070 points (two 16-bit counts), a pen-up point every
  // other one, 32-bit coordinates and pressures, unsigned 32-bit times.
  std::vector<_tagSIGPOINTDATA> points;
  for (std::uint32_t i = 0; i < 131'070; ++i) {
    points.push_back({100 + static_cast<int>(i % 300), 100 + static_cast<int>(i / 300),
                      i % 2 == 0 ? 0 : 500, i});
  }
  points.back() = {
      std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(),
      std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::uint32_t>::max()};
  Load1(points);
  dlg_->show();
  QApplication::processEvents();
  dlg_->SelectPoint1(static_cast<int>(points.size()) - 1);
  EXPECT_EQ(Text(1051), "4294967295(4294967295)");
  EXPECT_EQ(Text(1033), "131070(131070)");

  for (int id : {1055, 1033, 1034, 1035, 1032, 1051}) {
    auto* label = Control<QLabel>(id);
    const QFontMetrics metrics(label->font());
    // Each digit as the font's widest, so no value of as many digits is wider.
    QChar widest = '0';
    for (char d = '0'; d <= '9'; ++d) {
      if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest)) widest = d;
    }
    QString text = label->text();
    for (QChar& c : text) {
      if (c.isDigit()) c = widest;
    }
    EXPECT_LE(metrics.horizontalAdvance(text), label->contentsRect().width())
        << id << ": " << text.toStdString();
  }
}

TEST_F(AnalyzeWindow, ASideWithoutPointsStaysEmpty) {
  Load1(Strokes(1, 5));
  dlg_->resize(800, 600);
  QApplication::processEvents();
  auto* bar2 = Control<QScrollBar>(1041);
  bar2->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  bar2->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(dlg_->Position(2), -1);
  EXPECT_EQ(bar2->value(), 0);
  for (int id : {1057, 1043, 1044, 1045, 1042, 1053}) EXPECT_EQ(Text(id), "") << id;
  // Only the stripes: no cross-hair anywhere on the middle row.
  const QImage& image = dlg_->Image(2)->FrontImage();
  ASSERT_FALSE(image.isNull());
  for (int x = 0; x < image.width(); ++x) {
    EXPECT_NE(image.pixel(x, image.height() / 2), kCrossHairPixel) << x;
  }
  EXPECT_EQ(dlg_->GetScale2(), 0.0f);
  EXPECT_FLOAT_EQ(dlg_->GetScale1(), 1000.0f / 80.0f);  // x extent 80, no y extent
}

TEST_F(AnalyzeWindow, ASideEmptiedWhileItReplaysStopsAndShowsNothing) {
  Load1(Strokes(2, 10));
  dlg_->resize(800, 600);
  QApplication::processEvents();
  QTest::mouseClick(Button(1065), Qt::LeftButton);
  ASSERT_TRUE(dlg_->IsReplayTimerActive(1));
  Tick(30);

  dlg_->SetSignature1(nullptr, 0);
  dlg_->ResetSelection();
  EXPECT_FALSE(dlg_->IsReplayTimerActive(1));
  EXPECT_FALSE(Button(1065)->isChecked());
  EXPECT_EQ(dlg_->Image(1)->GetPointCount(), 0);
  EXPECT_EQ(dlg_->Position(1), -1);
  EXPECT_EQ(Control<QScrollBar>(1031)->maximum(), 0);
  EXPECT_EQ(Readouts1(), std::vector<std::string>(6, ""));
  EXPECT_EQ(dlg_->GetScale1(), 0.0f);
  // The image is the stripes alone.
  CDIBSection stripes;
  stripes.Create(dlg_->Image(1)->FrontImage().width(), dlg_->Image(1)->FrontImage().height());
  stripes.FillStripeBackground();
  EXPECT_EQ(dlg_->Image(1)->FrontImage(), stripes.Image());
}

TEST_F(AnalyzeWindow, ChoosingARenderModeSetsTheMainDialogsModeAndRedraws) {
  Load1(Strokes(2, 10));
  dlg_->resize(800, 600);
  QApplication::processEvents();
  const QImage before = dlg_->Image(1)->FrontImage().copy();
  auto* box = Control<QComboBox>(1060);
  box->setCurrentIndex(box->findText("Points"));
  emit box->activated(box->currentIndex());
  EXPECT_EQ(mode1_, 0);
  EXPECT_NE(dlg_->Image(1)->FrontImage(), before);
  // Side 2's box knows its own mode.
  auto* box2 = Control<QComboBox>(1061);
  box2->setCurrentIndex(box2->findText("Cardinals"));
  emit box2->activated(box2->currentIndex());
  EXPECT_EQ(mode2_, 5);
  EXPECT_EQ(mode1_, 0);
}

TEST_F(AnalyzeWindow, ReplayOfOneSideRunsOnTheTickCountAndEnds) {
  Load1(Strokes(3, 10));  // total time 290
  auto* replay1 = Button(1065);
  QTest::mouseClick(replay1, Qt::LeftButton);
  ASSERT_TRUE(replay1->isChecked());
  EXPECT_TRUE(dlg_->IsReplayTimerActive(1));
  EXPECT_FALSE(dlg_->IsReplayTimerActive(2));
  EXPECT_EQ(dlg_->Replay(1).replayTime, 0u);
  EXPECT_EQ(dlg_->Replay(1).lastTick, now_);

  Tick(100);
  EXPECT_EQ(dlg_->Image(1)->GetReplayLimit(), 100u);
  // Half speed: 15 ms add 15 - MulDiv(15, 5, 10) = 7.
  Control<QSlider>(1076)->setValue(5);
  EXPECT_EQ(Text(1078), "x 0.50");
  Tick(15);
  EXPECT_EQ(dlg_->Image(1)->GetReplayLimit(), 107u);
  // Pause: the replay stands still and does not end.
  Control<QSlider>(1076)->setValue(10);
  EXPECT_EQ(Text(1078), "Pause");
  EXPECT_EQ(Control<QLabel>(1078)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  Tick(100000);
  EXPECT_EQ(dlg_->Image(1)->GetReplayLimit(), 107u);
  EXPECT_TRUE(replay1->isChecked());

  Control<QSlider>(1076)->setValue(0);
  Tick(183);  // 290: the last point, not past it
  EXPECT_TRUE(replay1->isChecked());
  Tick(1);
  EXPECT_FALSE(replay1->isChecked());
  EXPECT_FALSE(dlg_->IsReplayTimerActive(1));
  EXPECT_FALSE(dlg_->Replay(1).IsRunning());
  EXPECT_EQ(dlg_->Image(1)->GetReplayLimit(), kReplayShowAll);

  // Releasing the toggle mid-replay shows everything again.
  QTest::mouseClick(replay1, Qt::LeftButton);
  Tick(50);
  EXPECT_EQ(dlg_->Image(1)->GetReplayLimit(), 50u);
  QTest::mouseClick(replay1, Qt::LeftButton);
  EXPECT_FALSE(dlg_->IsReplayTimerActive(1));
  EXPECT_EQ(dlg_->Image(1)->GetReplayLimit(), kReplayShowAll);
  EXPECT_EQ(dlg_->Replay(1).lastTick, 0u);
}

TEST_F(AnalyzeWindow, ReplayBothStartsAndStopsBothSides) {
  const auto shortOne = Strokes(1, 10);  // total 90
  const auto longOne = Strokes(2, 20);   // total 390
  Load1(shortOne);
  dlg_->SetSignature2(longOne.data(), longOne.size());
  dlg_->ResetSelection();
  auto* both = Button(1068);
  QTest::mouseClick(both, Qt::LeftButton);
  EXPECT_TRUE(both->isChecked());
  EXPECT_TRUE(Button(1065)->isChecked());
  EXPECT_TRUE(Button(1066)->isChecked());
  EXPECT_TRUE(dlg_->IsReplayTimerActive(1));
  EXPECT_TRUE(dlg_->IsReplayTimerActive(2));

  // Side 1 ends first: its toggle and "Replay both" go up while side 2 goes on.
  Tick(91);
  EXPECT_FALSE(Button(1065)->isChecked());
  EXPECT_FALSE(both->isChecked());
  EXPECT_TRUE(Button(1066)->isChecked());
  EXPECT_TRUE(dlg_->IsReplayTimerActive(2));
  EXPECT_EQ(dlg_->Image(2)->GetReplayLimit(), 91u);

  // "Replay both" with one side running stops it.
  QTest::mouseClick(both, Qt::LeftButton);
  EXPECT_FALSE(both->isChecked());
  EXPECT_FALSE(Button(1066)->isChecked());
  EXPECT_FALSE(dlg_->IsReplayTimerActive(2));
  EXPECT_EQ(dlg_->Image(2)->GetReplayLimit(), kReplayShowAll);

  // Stopping one side of a double replay also releases "Replay both".
  QTest::mouseClick(both, Qt::LeftButton);
  ASSERT_TRUE(both->isChecked());
  QTest::mouseClick(Button(1066), Qt::LeftButton);
  EXPECT_TRUE(both->isChecked());  // side 1 still runs
  QTest::mouseClick(Button(1065), Qt::LeftButton);
  EXPECT_FALSE(both->isChecked());
}

TEST_F(AnalyzeWindow, TogglesChangeOnAClickNotOnAPress) {
  Load1(Strokes(1, 10));
  dlg_->show();
  QApplication::processEvents();
  auto* replay1 = Button(1065);
  QTest::mousePress(replay1, Qt::LeftButton);
  EXPECT_FALSE(replay1->isChecked());
  EXPECT_FALSE(dlg_->IsReplayTimerActive(1));
  // A press dragged off the button and released there changes nothing.
  QTest::mouseRelease(replay1, Qt::LeftButton, {}, QPoint(-50, -50));
  EXPECT_FALSE(replay1->isChecked());
  EXPECT_FALSE(dlg_->IsReplayTimerActive(1));
  QTest::mousePress(replay1, Qt::LeftButton);
  QTest::mouseRelease(replay1, Qt::LeftButton);
  EXPECT_TRUE(replay1->isChecked());
  EXPECT_TRUE(dlg_->IsReplayTimerActive(1));
  // Space on the focused toggle stops the replay again.
  replay1->setFocus();
  QTest::keyClick(replay1, Qt::Key_Space);
  EXPECT_FALSE(replay1->isChecked());
  EXPECT_FALSE(dlg_->IsReplayTimerActive(1));
}

TEST_F(AnalyzeWindow, CloseOnlyHides) {
  dlg_->show();
  QApplication::processEvents();
  Button(2)->click();
  EXPECT_TRUE(dlg_->isHidden());
  dlg_->show();
  QApplication::processEvents();
  EXPECT_TRUE(dlg_->isVisible());
}

TEST(SignDataImage, RebuildsItsBuffersOnResizeAndDrawsNothingWhenNarrow) {
  int mode = 0;
  FakeOwner owner;
  CSignDataImageStatic image(1, &mode, &owner, nullptr);
  const auto points = Strokes(2, 10);
  image.SetPoints(points.data(), points.size(), nullptr);
  image.resize(300, 200);
  ASSERT_TRUE(image.SelectPoint(3, nullptr, nullptr));
  EXPECT_EQ(image.FrontImage().size(), QSize(300, 200));
  int red = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) red += image.FrontImage().pixel(x, y) == kCrossHairPixel;
  }
  EXPECT_EQ(red, 80 - 1);  // two arms of 40 pixels sharing the centre

  // 40 pixels wide: only the stripes.
  image.resize(40, 200);
  image.Redraw();
  CDIBSection stripes;
  stripes.Create(40, 200);
  stripes.FillStripeBackground();
  EXPECT_EQ(image.FrontImage(), stripes.Image());
  EXPECT_FALSE(image.SelectPoint(20, nullptr, nullptr));
}

// ---- The main dialog's button -----------------------------------------------------------------

TEST(AnalyzeCommand, TheAnalyzeButtonOpensTheWindowWithBothSides) {
  namespace fs = std::filesystem;
  testsupport::ScriptedPrompts prompts;
  std::string file = COrbitraceApp::FilterCommandLineFile(
      (fs::path(testpaths::kSourceDir) / "samples" / "signature-a.sdb").string());
  COrbitraceDlg main(nullptr, &file, prompts);
  ASSERT_TRUE(main.OnInitDialog());
  EXPECT_EQ(main.RenderMode(1), -1);
  auto* analyze = main.findChild<QPushButton*>(QString::number(COrbitraceDlg::kAnalyze));
  ASSERT_TRUE(analyze->isEnabled());
  analyze->click();

  CSignatureAnalyzeDlg* dlg = main.AnalyzeDialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(main.RenderMode(1), 4);
  EXPECT_EQ(main.RenderMode(2), 4);
  const int count = dlg->Image(1)->GetPointCount();
  EXPECT_GT(count, 100);
  EXPECT_EQ(dlg->Image(2)->GetPointCount(), count);
  EXPECT_EQ(dlg->Position(1), 0);
  EXPECT_EQ(dlg->findChild<QLabel*>("1033")->text().toStdString(),
            "1(" + std::to_string(count) + ")");
  // The points are the loaded record's: none at (0, 0) taken from the pen-up table.
  for (const auto& p : dlg->Image(1)->Content().Points()) {
    EXPECT_FALSE(p.x == 0 && p.y == 0);
  }

  // A mode chosen in the window stays with the main dialog; the window is made once.
  dlg->findChild<QComboBox*>("1060")->setCurrentIndex(0);
  dlg->OnCbnSelchangeMode1();
  const int chosen = main.RenderMode(1);
  dlg->hide();
  analyze->click();
  EXPECT_EQ(main.AnalyzeDialog(), dlg);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(main.RenderMode(1), chosen);
  EXPECT_EQ(dlg->findChild<QComboBox*>("1060")->currentData().toInt(), chosen);

  // A side emptied later is empty in the window too: no points, no position, no read-outs.
  main.ClearSide(2);
  analyze->click();
  EXPECT_EQ(dlg->Image(2)->GetPointCount(), 0);
  EXPECT_EQ(dlg->Position(2), -1);
  EXPECT_EQ(dlg->findChild<QLabel*>("1043")->text().toStdString(), "");
  EXPECT_EQ(dlg->Image(1)->GetPointCount(), count);
  main.OnCancel();
}

}  // namespace
