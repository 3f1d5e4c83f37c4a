// Orbitrace's application and main dialog offscreen: start-up with and without a command-line
// file, import and drops, corrupt and version-11 files, the check boxes, thickness and
// background, the keys that must not close the dialog, the graph dialog, and the comparison
// through the real comparison component and through a slow fake.

#include "analyzer/orbitrace_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "analyzer/analyze/sign_data_image_static.h"
#include "analyzer/analyze/signature_analyze_dlg.h"
#include "analyzer/orbitrace_app.h"
#include "analyzer/sign_data_file.h"
#include "glview/gl_availability.h"
#include "glview/gl_failure_panel.h"
#include "glview/selectable_scatter_graph.h"
#include "graph/graph_dlg.h"
#include "platform/components/comparison/comparison.h"
#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "platform/winapi/string_table.h"
#include "support/test_paths.h"
#include "tests/analyzer/comparison_fixtures.h"
#include "tests/analyzer/endless_comparison.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

extern const char kOrbitraceStrings[];
extern const std::size_t kOrbitraceStringsSize;

namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedPrompts;
using Clock = std::chrono::steady_clock;

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "analyzer_gui_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    ASSERT_TRUE(InstallStringTable(std::string_view(kOrbitraceStrings, kOrbitraceStringsSize)));
    // Offscreen there may be no OpenGL: the views report it here instead of in a message box.
    COpenGLWnd::SetMessageSink([](const QString&) {});
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string Sample(const char* name) {
  return (fs::path(testpaths::kSourceDir) / "samples" / name).string();
}

std::string Text(const COrbitraceDlg& dlg, int id) {
  auto* edit = dlg.findChild<QLineEdit*>(QString::number(id));
  return edit ? edit->text().toStdString() : "<missing>";
}

template <class T = QPushButton>
T* Control(const COrbitraceDlg& dlg, int id) {
  return dlg.findChild<T*>(QString::number(id));
}

std::vector<std::uint8_t> SlotBytes(const COrbitraceDlg& dlg, int side) {
  SignDataSlot slot;
  EXPECT_EQ(dlg.GetSlot(side, 0, slot), S_OK);
  return slot ? *slot : std::vector<std::uint8_t>();
}

// The centre of a placeholder in the dialog's coordinates.
QPoint CentreOf(const COrbitraceDlg& dlg, int id) {
  return dlg.findChild<QWidget*>(QString::number(id))->geometry().center();
}

class OrbitraceDialog : public ::testing::Test {
 protected:
  OrbitraceDialog() : scratch_("orbitrace") {
    // Files the tests import: a good one under a path without "sdb" in the folder names,
    // a version-11 one, a corrupt one (readable header, payload that inflates to nothing),
    // and one with another ending.
    good_ = (scratch_ / "a.sdb").string();
    fs::copy_file(Sample("signature-a.sdb"), good_);
    other_ = (scratch_ / "B.SDB").string();
    fs::copy_file(Sample("signature-b.sdb"), other_);
    std::vector<std::uint8_t> blob = testsupport::ReadFile(good_);
    std::vector<std::uint8_t> v11 = blob;
    v11[0] = 11;
    version11_ = (scratch_ / "v11.sdb").string();
    testsupport::WriteFile(version11_, v11);
    std::vector<std::uint8_t> corrupt = blob;
    std::fill(corrupt.begin() + 28, corrupt.end(), 0x5A);
    corrupt_ = (scratch_ / "corrupt.sdb").string();
    testsupport::WriteFile(corrupt_, corrupt);
    text_ = (scratch_ / "a.txt").string();
    fs::copy_file(good_, text_);
  }

  // A dialog over `file`, initialised as the application starts it.
  std::unique_ptr<COrbitraceDlg> Started(const std::string& file) {
    file_ = COrbitraceApp::FilterCommandLineFile(file);
    auto dlg = std::make_unique<COrbitraceDlg>(nullptr, &file_, prompts_);
    EXPECT_TRUE(dlg->OnInitDialog());
    return dlg;
  }

  void Drop(COrbitraceDlg& dlg, const std::vector<std::string>& files, QPoint at) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const auto& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
    mime.setUrls(urls);
    // As the shell delivers it: the drag enters (which makes the dialog the drop's target),
    // then the files are dropped.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &drop);
  }

  // Runs the event loop until a message box was shown (at most 30 s); its text.
  std::string WaitForMessage(COrbitraceDlg& dlg) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (prompts_.messageTexts().empty() && Clock::now() < end) {
      QTest::qWait(5);
    }
    EXPECT_FALSE(dlg.IsCompareTimerActive());
    return prompts_.messageTexts().empty() ? "<none>" : prompts_.messageTexts().back();
  }

  testsupport::ScratchDir scratch_;
  std::string good_, other_, version11_, corrupt_, text_;
  std::string file_;
  ScriptedPrompts prompts_;
};

// ---- Start-up -------------------------------------------------------------------------------

TEST(OrbitraceApp, KeepsOnlyAFileNameEndingInSdb) {
  const std::string placeholder(orbitrace::kPlaceholderPath);
  EXPECT_EQ(placeholder, ":DUMMY\\PATH:");
  for (const char* kept : {"c:\\data\\Sig.sdb", "C:\\DATA\\SIG.SDB", "x.Sdb", "/tmp/a b.sdb"}) {
    EXPECT_EQ(COrbitraceApp::FilterCommandLineFile(kept), kept);
  }
  for (const char* dropped : {"sig.sdbx", "sig.txt", "db", "", "sdb.", "DB"}) {
    EXPECT_EQ(COrbitraceApp::FilterCommandLineFile(dropped), placeholder) << dropped;
  }
  EXPECT_EQ(COrbitraceApp::FileArgument({"-style", "fusion", "x.sdb"}), "fusion");
  EXPECT_EQ(COrbitraceApp::FileArgument({"--verbose", "/home/u/x.sdb", "y.sdb"}), "/home/u/x.sdb");
  EXPECT_EQ(COrbitraceApp::FileArgument({"-x"}), "");
  EXPECT_EQ(COrbitraceApp::FileArgument({}), "");
}

TEST_F(OrbitraceDialog, StartWithoutAFileLeavesBothSidesEmptyAndOpensNoChooser) {
  COrbitraceApp app;
  bool ran = false;
  EXPECT_FALSE(app.InitInstance({}, prompts_, [&](COrbitraceDlg& dlg) -> int {
    ran = true;
    EXPECT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(Text(dlg, COrbitraceDlg::kDescription1), "");
    EXPECT_EQ(Text(dlg, COrbitraceDlg::kDescription2), "");
    EXPECT_EQ(dlg.StoredBlobCount(1), 0);
    EXPECT_EQ(dlg.StoredBlobCount(2), 0);
    EXPECT_EQ(dlg.View(1)->GetCount(), 0);
    EXPECT_EQ(dlg.View(2)->GetCount(), 0);
    EXPECT_NE(dlg.TiffComponent(), nullptr);
    return 0;
  }));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(prompts_.shown().empty());
  EXPECT_EQ(app.CommandLineFile(), "");
}

TEST_F(OrbitraceDialog, AnSdbArgumentFillsBothSidesWithTheSameSignature) {
  COrbitraceApp app;
  app.InitInstance({QString::fromStdString(good_)}, prompts_, [&](COrbitraceDlg& dlg) -> int {
    EXPECT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(Text(dlg, COrbitraceDlg::kDescription1), good_);
    EXPECT_EQ(Text(dlg, COrbitraceDlg::kDescription2), good_);
    EXPECT_EQ(SlotBytes(dlg, 1), testsupport::ReadFile(good_));
    EXPECT_EQ(SlotBytes(dlg, 2), SlotBytes(dlg, 1));
    EXPECT_GT(dlg.View(1)->GetCount(), 100);
    EXPECT_EQ(dlg.View(1)->GetCount(), dlg.View(2)->GetCount());
    EXPECT_EQ(dlg.SidePoints(1).size(), dlg.SidePoints(2).size());
    if (dlg.SidePoints(2).size() > 7) {
      EXPECT_EQ(dlg.SidePoints(1)[7].x, dlg.SidePoints(2)[7].x);
    }
    EXPECT_GT(dlg.GetSideMaxPressure(1), 0);
    EXPECT_GT(*dlg.GetCommonScale(), 0.0f);
    // The hand-over string is emptied once imported.
    EXPECT_EQ(app.CommandLineFile(), "");
    return 0;
  });
  EXPECT_TRUE(prompts_.shown().empty());
}

// Every way a file can fail to load, from each source: the file is said once, with why, except
// what the file dialog shows for itself (a file that cannot be opened, or is empty). A file
// that is not read leaves the side as it was; one that is read but gives no signature shows its
// name over an empty view.
TEST_F(OrbitraceDialog, AFileThatDoesNotLoadSaysWhyOnce) {
  const std::string missing = (scratch_ / "missing.sdb").string();
  const std::string empty = (scratch_ / "empty.sdb").string();
  testsupport::WriteFile(empty, {});
  const std::string big = (scratch_ / "big.sdb").string();
  {
    std::ofstream out(big, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(orbitrace::kMaxSignDataFileBytes));
    out.put('\0');
  }
  const std::string shortFile = (scratch_ / "short.sdb").string();
  const std::vector<std::uint8_t> blob = testsupport::ReadFile(good_);
  testsupport::WriteFile(shortFile, std::vector<std::uint8_t>(blob.begin(), blob.begin() + 20));
  std::vector<std::uint8_t> v12 = blob;
  v12[0] = 12;
  const std::string version12 = (scratch_ / "v12.sdb").string();
  testsupport::WriteFile(version12, v12);
  // Cut a few bytes into the payload: too little of the stream for a single point.
  std::vector<std::uint8_t> cut = blob;
  cut.resize(40);
  const std::string truncated = (scratch_ / "truncated.sdb").string();
  testsupport::WriteFile(truncated, cut);

  enum class Source { kCommandLine, kDropOnView2, kDropElsewhere, kFileDialog };
  struct Case {
    std::string file;
    const char* why;  // nullptr: nothing is said
    bool read;        // the side takes the file (its name over an empty view)
  };
  const std::vector<Case> cases = {
      {text_, "its name does not end in .sdb.", false},
      {missing, "it cannot be opened.", false},
      {empty, "it is empty.", false},
      {big, "it is larger than 16 MB, far more than any signature.", false},
      {shortFile, "it is too short to hold sign data.", true},
      {version12, "sign data of version 12 are not supported.", true},
      {truncated, "its sign data are damaged or incomplete.", true},
      {corrupt_, "its sign data are damaged or incomplete.", true},
  };
  for (Source source :
       {Source::kCommandLine, Source::kDropOnView2, Source::kDropElsewhere, Source::kFileDialog}) {
    for (const Case& c : cases) {
      // The file dialog takes any name (a.txt holds a good signature and loads).
      if (source == Source::kFileDialog && c.file == text_) continue;
      SCOPED_TRACE(std::to_string(static_cast<int>(source)) + " " + c.file);
      prompts_.clear();
      std::unique_ptr<COrbitraceDlg> dlg;
      COrbitraceApp app;
      if (source == Source::kCommandLine) {
        app.InitInstance({QString::fromStdString(c.file)}, prompts_, [&](COrbitraceDlg& d) {
          EXPECT_TRUE(d.OnInitDialog());
          // Both sides took the file, or neither did.
          EXPECT_EQ(d.SideFileName(1), c.read ? c.file : "");
          EXPECT_EQ(d.SideFileName(2), c.read ? c.file : "");
          EXPECT_EQ(Text(d, COrbitraceDlg::kDescription2), c.read ? c.file : "");
          return 0;
        });
      } else {
        dlg = Started(good_);
        if (source == Source::kFileDialog) {
          prompts_.AnswerFile(c.file);
          dlg->OnBnClickedImport2();
        } else {
          Drop(*dlg, {c.file},
               source == Source::kDropOnView2 ? CentreOf(*dlg, COrbitraceDlg::kView2Static)
                                              : QPoint(1, 1));
        }
        // Side 2 holds either the old signature under its own name, or the new file's name over
        // an empty view.
        EXPECT_EQ(dlg->SideFileName(2), c.read ? c.file : good_);
        EXPECT_EQ(Text(*dlg, COrbitraceDlg::kDescription2), c.read ? c.file : good_);
        EXPECT_EQ(dlg->View(2)->GetCount() > 0, !c.read);
        EXPECT_EQ(SlotBytes(*dlg, 2) == testsupport::ReadFile(good_), !c.read);
      }
      if (source == Source::kFileDialog && (c.file == missing || c.file == empty)) {
        EXPECT_TRUE(prompts_.messageTexts().empty());
        continue;
      }
      ASSERT_EQ(prompts_.messageTexts(),
                std::vector<std::string>{"The file " + c.file + " cannot be loaded: " + c.why});
      EXPECT_EQ(prompts_.shown().back().caption, "ondrevik Brenmoth");
    }
  }
  // The same texts in German.
  EXPECT_EQ(orbitrace::ImportProblemText(orbitrace::ImportProblem::kDamaged, "x.sdb"),
            "The file x.sdb cannot be loaded: its sign data are damaged or incomplete.");
  SetLanguage(Language::German);
  EXPECT_EQ(orbitrace::ImportProblemText(orbitrace::ImportProblem::kDamaged, "x.sdb"),
            "Die Datei x.sdb kann nicht geladen werden: ihre SignData sind besch\xC3\xA4"
            "digt oder "
            "unvollst\xC3\xA4ndig.");
  SetLanguage(Language::English);
}

TEST_F(OrbitraceDialog, AVersion11FileGivesMessage2043OncePerSideAndStaysInItsSlot) {
  auto dlg = Started(version11_);
  const std::string expected =
      "The biometric data can\xE2\x80\x99t be analyzed by ondrevik Brenmoth. Please extract the "
      "data with the ondrevik Dokmora at first.";
  ASSERT_EQ(prompts_.messageTexts(), std::vector<std::string>({expected, expected}));
  EXPECT_EQ(prompts_.shown()[0].caption, "ondrevik Brenmoth");
  EXPECT_EQ(prompts_.shown()[0].type, MB_ICONWARNING);
  EXPECT_EQ(dlg->StoredBlobCount(1), 1);
  EXPECT_EQ(SlotBytes(*dlg, 1), testsupport::ReadFile(version11_));
  EXPECT_EQ(Text(*dlg, COrbitraceDlg::kDescription1), "No signature is loaded");
  EXPECT_EQ(dlg->View(1)->GetCount(), 0);
}

TEST_F(OrbitraceDialog, TheGrennixComponentMissingEndsTheProgram) {
  components::RegisterFactory(components::kClsidGrennix,
                              [] { return std::unique_ptr<components::IComponent>(); });
  COrbitraceApp app;
  bool opened = false;
  EXPECT_FALSE(
      app.InitInstance({QString::fromStdString(good_)}, prompts_, [&](COrbitraceDlg& dlg) -> int {
        EXPECT_FALSE(dlg.OnInitDialog());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(dlg.StoredBlobCount(1), 0);  // ended before the import
        opened = dlg.isVisible();
        return dlg.result();
      }));
  components::RegisterFactory(components::kClsidGrennix, {});
  EXPECT_FALSE(opened);
  ASSERT_EQ(prompts_.messageTexts(), std::vector<std::string>({"Grennix initialization failed."}));
  EXPECT_EQ(prompts_.shown()[0].type, MB_ICONERROR);
}

// ---- Without OpenGL ---------------------------------------------------------------------------

TEST_F(OrbitraceDialog, WithoutOpenGLTheViewsShowTheFailureAndEverythingElseWorks) {
  // The offscreen platform offers no OpenGL widgets: a window holding one used to crash in its
  // first flush.
  ASSERT_FALSE(PlatformOffersOpenGL());
  auto dlg = Started(good_);
  dlg->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  QTest::qWait(20);

  for (int side = 1; side <= 2; ++side) {
    SCOPED_TRACE(side);
    auto* panel = dlg->findChild<GLFailurePanel*>(QStringLiteral("view%1").arg(side));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    const int placeholder = side == 1 ? COrbitraceDlg::kView1Static : COrbitraceDlg::kView2Static;
    EXPECT_EQ(panel->geometry(),
              dlg->findChild<QWidget*>(QString::number(placeholder))->geometry());
    EXPECT_EQ(panel->Text(),
              "The 3D view cannot be shown: this display offers no OpenGL.\n"
              "ChoosePixelFormat failed");
    // The view keeps its data for the other windows, without a window of its own.
    EXPECT_FALSE(dlg->View(side)->isVisible());
    EXPECT_GT(dlg->View(side)->GetCount(), 0);
  }

  // Import, background, graph and comparison all work, with the window on screen.
  prompts_.AnswerFile(other_);
  Control(*dlg, COrbitraceDlg::kImport2)->click();
  EXPECT_EQ(Text(*dlg, COrbitraceDlg::kDescription2), other_);
  EXPECT_GT(dlg->View(2)->GetCount(), 0);
  prompts_.AnswerColor(0x00336699u);
  Control(*dlg, COrbitraceDlg::kBackground)->click();
  auto* panel = dlg->findChild<GLFailurePanel*>(QStringLiteral("view1"));
  const QImage image = panel->grab().toImage();
  EXPECT_EQ(image.pixelColor(2, 2), QColor(0x99, 0x66, 0x33));
  Control(*dlg, COrbitraceDlg::kVelocityPressure)->click();
  ASSERT_NE(dlg->GraphDialog(), nullptr);
  EXPECT_TRUE(dlg->GraphDialog()->isVisible());
  QTest::qWait(20);
  Control(*dlg, COrbitraceDlg::kCompare)->click();
  const std::string match = WaitForMessage(*dlg);
  EXPECT_TRUE(match.rfind("Match: ", 0) == 0) << match;
  Control(*dlg, COrbitraceDlg::kReset3D)->click();
  QTest::qWait(20);
  Control(*dlg, COrbitraceDlg::kExit)->click();
  EXPECT_FALSE(dlg->isVisible());
}

// ---- Import and drops -----------------------------------------------------------------------

TEST_F(OrbitraceDialog, ImportThroughTheFileDialog) {
  auto dlg = Started("");
  prompts_.AnswerFile(std::nullopt);  // cancelled: nothing happens
  dlg->OnBnClickedImport1();
  EXPECT_EQ(dlg->StoredBlobCount(1), 0);
  prompts_.AnswerFile(good_);
  dlg->OnBnClickedImport1();
  EXPECT_EQ(dlg->StoredBlobCount(1), 1);
  EXPECT_EQ(Text(*dlg, COrbitraceDlg::kDescription1), good_);
  EXPECT_GT(dlg->View(1)->GetCount(), 0);
  EXPECT_EQ(dlg->StoredBlobCount(2), 0);

  // The chooser offers .sdb files first, starts in the folder of the side's last file.
  prompts_.AnswerFile(other_);
  dlg->OnBnClickedImport1();
  const auto& requests = prompts_.shown();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].file.initialDirectory, "");
  EXPECT_EQ(requests[2].file.initialDirectory, scratch_.path().string());
  ASSERT_EQ(requests[2].file.filters.size(), 2u);
  EXPECT_EQ(requests[2].file.filters[0].label, "signdata Dateien (*.sdb)");
  EXPECT_EQ(requests[2].file.filters[0].patterns, "*.sdb");
  EXPECT_EQ(requests[2].file.defaultExtension, "sdb");
  EXPECT_EQ(requests[2].file.flags, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
  EXPECT_EQ(dlg->SideFileName(1), other_);
  EXPECT_EQ(dlg->StoredBlobCount(1), 1);  // replaced, not added
}

TEST_F(OrbitraceDialog, DropsFillTheSidesThePlaceNames) {
  auto dlg = Started("");
  // One file onto view 2's area: side 2 only.
  Drop(*dlg, {good_}, CentreOf(*dlg, COrbitraceDlg::kView2Static));
  EXPECT_EQ(dlg->StoredBlobCount(1), 0);
  EXPECT_EQ(dlg->StoredBlobCount(2), 1);
  // One file onto view 1's area: side 1 only.
  Drop(*dlg, {other_}, CentreOf(*dlg, COrbitraceDlg::kView1Static));
  EXPECT_EQ(dlg->SideFileName(1), other_);
  EXPECT_EQ(dlg->SideFileName(2), good_);
  // One file onto the buttons: both sides.
  const QPoint exit = Control(*dlg, COrbitraceDlg::kExit)->geometry().center();
  Drop(*dlg, {good_}, exit);
  EXPECT_EQ(dlg->SideFileName(1), good_);
  EXPECT_EQ(dlg->SideFileName(2), good_);
  // Two files (and a third, ignored): side 1 and side 2 in their order.
  Drop(*dlg, {other_, good_, version11_}, exit);
  EXPECT_EQ(dlg->SideFileName(1), other_);
  EXPECT_EQ(dlg->SideFileName(2), good_);
  EXPECT_EQ(SlotBytes(*dlg, 1), testsupport::ReadFile(other_));
  EXPECT_TRUE(prompts_.shown().empty());
  // a.txt: nothing is imported, and the drop says why, once for both sides.
  Drop(*dlg, {text_}, exit);
  EXPECT_EQ(dlg->SideFileName(1), other_);
  EXPECT_EQ(dlg->SideFileName(2), good_);
  EXPECT_EQ(file_, "");  // the hand-over string is emptied after every drop
  EXPECT_EQ(prompts_.messageTexts(),
            std::vector<std::string>{"The file " + text_ +
                                     " cannot be loaded: its name does not end in .sdb."});
}

TEST_F(OrbitraceDialog, ACorruptFileShowsItsPathBesideAnEmptyViewAndLeavesTheOtherSide) {
  auto dlg = Started(good_);
  const std::int32_t side1Count = dlg->View(1)->GetCount();
  const std::vector<Point3f> side1Points(dlg->SidePoints(1).begin(), dlg->SidePoints(1).end());
  Drop(*dlg, {corrupt_}, CentreOf(*dlg, COrbitraceDlg::kView2Static));
  EXPECT_EQ(Text(*dlg, COrbitraceDlg::kDescription2), corrupt_);
  EXPECT_EQ(dlg->View(2)->GetCount(), 0);
  EXPECT_TRUE(dlg->SidePoints(2).empty());
  EXPECT_EQ(dlg->StoredBlobCount(2), 1);  // the side counts as filled
  EXPECT_EQ(dlg->View(1)->GetCount(), side1Count);
  ASSERT_EQ(dlg->SidePoints(1).size(), side1Points.size());
  EXPECT_EQ(dlg->SidePoints(1).back().x, side1Points.back().x);
  EXPECT_EQ(
      prompts_.messageTexts(),
      std::vector<std::string>{"The file " + corrupt_ +
                               " cannot be loaded: its sign data are damaged or incomplete."});
}

TEST_F(OrbitraceDialog, FilesTooLargeOrNotRegularAreNotRead) {
  const fs::path big = scratch_ / "big.sdb";
  {
    std::ofstream out(big, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(orbitrace::kMaxSignDataFileBytes));
    out.put('\0');
  }
  EXPECT_FALSE(orbitrace::ReadSignDataFile(big));
  EXPECT_FALSE(orbitrace::ReadSignDataFile(scratch_.path()));
  EXPECT_FALSE(orbitrace::ReadSignDataFile("/dev/zero"));
  testsupport::WriteFile(scratch_ / "empty.sdb", {});
  EXPECT_FALSE(orbitrace::ReadSignDataFile(scratch_ / "empty.sdb"));
  EXPECT_TRUE(orbitrace::ReadSignDataFile(good_));

  // The side keeps its signature and the name that belongs to it.
  auto dlg = Started(good_);
  Drop(*dlg, {big.string()}, CentreOf(*dlg, COrbitraceDlg::kView1Static));
  EXPECT_EQ(dlg->SideFileName(1), good_);
  EXPECT_EQ(Text(*dlg, COrbitraceDlg::kDescription1), good_);
  EXPECT_EQ(SlotBytes(*dlg, 1), testsupport::ReadFile(good_));
  EXPECT_GT(dlg->View(1)->GetCount(), 0);
}

// After a file that does not load, side 2 is in one state for every window that reads it: the
// new file's name over an empty view, no points in the graph dialog nor in the analyse window,
// the writing-dynamics window refusing it and the comparison unable to compare. Side 1 keeps its
// signature everywhere, and a good file afterwards shows again in every window.
TEST_F(OrbitraceDialog, AFailedImportIsOneStateForEveryWindow) {
  std::vector<std::uint8_t> cut = testsupport::ReadFile(other_);
  cut.resize(40);  // a few bytes into the payload: too little for a single point
  const std::string truncated = (scratch_ / "truncated.sdb").string();
  testsupport::WriteFile(truncated, cut);

  auto dlg = Started("");
  Drop(*dlg, {good_, other_}, QPoint(1, 1));
  Control(*dlg, COrbitraceDlg::kVelocityPressure)->click();
  Control(*dlg, COrbitraceDlg::kAnalyze)->click();
  CGraphDlg* graph = dlg->GraphDialog();
  CSignatureAnalyzeDlg* analyze = dlg->AnalyzeDialog();
  ASSERT_NE(graph, nullptr);
  ASSERT_NE(analyze, nullptr);
  const std::int32_t chart1 = graph->Chart1()->RawData().GetCount();
  const int image1 = analyze->Image(1)->GetPointCount();
  const int image2 = analyze->Image(2)->GetPointCount();
  ASSERT_GT(image2, 0);
  ASSERT_GT(graph->Chart2()->RawData().GetCount(), 0);
  auto pointReadout2 = [&] {
    return analyze->findChild<QLabel*>(QStringLiteral("1043"))->text().toStdString();
  };
  ASSERT_EQ(pointReadout2(), "1(" + std::to_string(image2) + ")");

  for (const std::string& failed : {truncated, corrupt_, version11_}) {
    SCOPED_TRACE(failed);
    Drop(*dlg, {failed}, CentreOf(*dlg, COrbitraceDlg::kView2Static));
    EXPECT_EQ(prompts_.shown().size(), 1u);  // why it does not load (or message 2043)
    EXPECT_EQ(dlg->SideFileName(2), failed);
    EXPECT_EQ(dlg->View(2)->GetCount(), 0);

    Control(*dlg, COrbitraceDlg::kVelocityPressure)->click();
    EXPECT_EQ(graph->name2, failed);
    EXPECT_EQ(graph->Chart2()->RawData().GetCount(), 0);
    EXPECT_EQ(graph->Chart1()->RawData().GetCount(), chart1);

    Control(*dlg, COrbitraceDlg::kAnalyze)->click();
    EXPECT_EQ(analyze->Image(2)->GetPointCount(), 0);
    EXPECT_EQ(analyze->Position(2), -1);
    EXPECT_EQ(pointReadout2(), "");
    EXPECT_EQ(analyze->Image(1)->GetPointCount(), image1);
    EXPECT_EQ(analyze->Position(1), 0);

    prompts_.clear();
    Control(*dlg, COrbitraceDlg::kVisualize)->click();
    EXPECT_EQ(prompts_.messageTexts(), std::vector<std::string>{"2.SafeArray2Buffer failed!"});
    prompts_.clear();
    Control(*dlg, COrbitraceDlg::kCompare)->click();
    EXPECT_EQ(WaitForMessage(*dlg), "The signatures could not be compared.");

    prompts_.clear();
    Drop(*dlg, {other_}, CentreOf(*dlg, COrbitraceDlg::kView2Static));
    EXPECT_TRUE(prompts_.shown().empty());
    Control(*dlg, COrbitraceDlg::kVelocityPressure)->click();
    EXPECT_EQ(graph->name2, other_);
    EXPECT_GT(graph->Chart2()->RawData().GetCount(), 0);
    Control(*dlg, COrbitraceDlg::kAnalyze)->click();
    EXPECT_EQ(analyze->Image(2)->GetPointCount(), image2);
    EXPECT_EQ(pointReadout2(), "1(" + std::to_string(image2) + ")");
    prompts_.clear();
  }
}

// ---- Loading a side ---------------------------------------------------------------------------

TEST_F(OrbitraceDialog, AFailedLoadNeverLeavesAViewOnFreedPoints) {
  auto dlg = Started("");
  prompts_.AnswerFile(good_);
  dlg->OnBnClickedImport1();
  ASSERT_GT(dlg->View(1)->GetCount(), 0);
  // Only side 1 holds points: the shared scale is side 1's own, not a value of the empty side.
  float scale = -1.0f;
  dlg->View(1)->ComputeRange(&scale);
  EXPECT_FLOAT_EQ(*dlg->GetCommonScale(), scale);

  // Side 1's slot now holds a blob that does not parse; reloading must leave view 1 empty.
  std::vector<std::uint8_t> corrupt = testsupport::ReadFile(corrupt_);
  dlg->ClearSide(1);
  ASSERT_EQ(dlg->SetSlot(1, 0, std::make_shared<const std::vector<std::uint8_t>>(corrupt)), S_OK);
  double aspect = 1.0;
  EXPECT_EQ(dlg->LoadSideIntoGraph(1, 0, aspect), E_FAIL);
  EXPECT_EQ(aspect, 0.0);
  EXPECT_EQ(dlg->View(1)->GetCount(), 0);
  EXPECT_TRUE(dlg->SidePoints(1).empty());
  EXPECT_EQ(dlg->LoadSideIntoGraph(1, 20, aspect), E_FAIL);

  EXPECT_EQ(dlg->SetSlot(1, 20, std::make_shared<const std::vector<std::uint8_t>>()), E_FAIL);
  EXPECT_EQ(dlg->SetSlot(3, 0, std::make_shared<const std::vector<std::uint8_t>>()), E_FAIL);
  EXPECT_EQ(dlg->SetSlot(1, 0, nullptr), E_FAIL);
  SignDataSlot out;
  EXPECT_EQ(dlg->GetSlot(0, 0, out), E_FAIL);
  EXPECT_EQ(dlg->GetSlot(2, 19, out), S_OK);
  EXPECT_EQ(out, nullptr);
}

TEST_F(OrbitraceDialog, AVersion8BlobKeepsTheClearedMaximumPressureOfItsFirstParse) {
  std::vector<std::uint8_t> v8 = analyzertest::ComparisonFixture("a-v8.sdb");
  v8[26] = 0xFF;  // a version-8 header announcing a maximum pressure
  v8[27] = 0x03;
  const std::string path = (scratch_ / "v8.sdb").string();
  testsupport::WriteFile(path, v8);
  auto dlg = Started(path);
  const std::vector<std::uint8_t> stored = SlotBytes(*dlg, 1);
  ASSERT_EQ(stored.size(), v8.size());
  EXPECT_EQ(stored[26], 0);
  EXPECT_EQ(stored[27], 0);
  EXPECT_GT(dlg->View(1)->GetCount(), 0);
}

TEST_F(OrbitraceDialog, FullDynamicAndFullScalingRedrawBothViewsFromUnchangedSlots) {
  auto dlg = Started("");
  Drop(*dlg, {good_, other_}, QPoint(1, 1));
  SignDataSlot before1, before2;
  dlg->GetSlot(1, 0, before1);
  dlg->GetSlot(2, 0, before2);
  const std::vector<Point3f> pointsBefore(dlg->SidePoints(1).begin(), dlg->SidePoints(1).end());
  ASSERT_TRUE(dlg->GetFullDynamicFlag());

  Control<QCheckBox>(*dlg, COrbitraceDlg::kFullDynamic)->click();
  EXPECT_FALSE(dlg->GetFullDynamicFlag());
  SignDataSlot after1, after2;
  dlg->GetSlot(1, 0, after1);
  dlg->GetSlot(2, 0, after2);
  EXPECT_EQ(after1, before1);
  EXPECT_EQ(after2, before2);
  ASSERT_EQ(dlg->SidePoints(1).size(), pointsBefore.size());
  bool pressureChanged = false;
  for (std::size_t i = 0; i < pointsBefore.size(); ++i) {
    pressureChanged |= dlg->SidePoints(1)[i].z != pointsBefore[i].z;
  }
  EXPECT_TRUE(pressureChanged);  // reloaded with the other pressure dynamic
  EXPECT_GT(dlg->View(1)->GetCount(), 0);
  EXPECT_GT(dlg->View(2)->GetCount(), 0);

  EXPECT_EQ(*dlg->GetFullScalingFlag(), 1);
  Control<QCheckBox>(*dlg, COrbitraceDlg::kFullScaling)->click();
  EXPECT_EQ(*dlg->GetFullScalingFlag(), 0);
  dlg->GetSlot(1, 0, after1);
  EXPECT_EQ(after1, before1);
  EXPECT_GT(dlg->View(2)->GetCount(), 0);
}

// ---- Settings ---------------------------------------------------------------------------------

TEST_F(OrbitraceDialog, ThicknessOutsideOneToTwentyIsRefused) {
  auto dlg = Started(good_);
  auto* edit = Control<QLineEdit>(*dlg, COrbitraceDlg::kThickness);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(dlg->View(1)->GetPointSize(), 3.0f);
  edit->setText("20");
  EXPECT_EQ(dlg->Thickness(), 20);
  EXPECT_EQ(dlg->View(1)->GetPointSize(), 20.0f);
  EXPECT_EQ(dlg->View(2)->GetPointSize(), 20.0f);
  for (const char* refused : {"0", "21"}) {
    edit->setText(refused);
    EXPECT_EQ(dlg->Thickness(), 20);
    EXPECT_EQ(dlg->View(1)->GetPointSize(), 20.0f);
  }
  edit->setText("");
  EXPECT_EQ(prompts_.messageTexts(),
            std::vector<std::string>({"Please enter an integer between 1 and 20.",
                                      "Please enter an integer between 1 and 20.",
                                      "Please enter an integer."}));
  edit->setText("7");
  EXPECT_EQ(dlg->View(2)->GetPointSize(), 7.0f);
}

TEST_F(OrbitraceDialog, BackgroundColourGoesToTheButtonAndBothViews) {
  auto dlg = Started(good_);
  prompts_.AnswerColor(std::nullopt);
  dlg->OnBnClickedBackground();
  EXPECT_EQ(dlg->BackgroundColor(), 0u);
  prompts_.AnswerColor(0x00336699u);
  Control(*dlg, COrbitraceDlg::kBackground)->click();
  EXPECT_EQ(dlg->BackgroundColor(), 0x00336699u);
  EXPECT_EQ(dlg->View(1)->GetBackgroundColor(), 0x00336699u);
  EXPECT_EQ(dlg->View(2)->GetBackgroundColor(), 0x00336699u);
  // The button shows the colour (red 0x99, green 0x66, blue 0x33).
  QWidget* button = Control(*dlg, COrbitraceDlg::kBackground);
  const QImage image = button->grab().toImage();
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(0x99, 0x66, 0x33));
}

TEST_F(OrbitraceDialog, ResetTurnsBothViewsBack) {
  auto dlg = Started(good_);
  dlg->View(1)->SetRotation(30.0f, 40.0f);
  dlg->View(2)->SetRotation(-10.0f, 5.0f);
  Control(*dlg, COrbitraceDlg::kReset3D)->click();
  EXPECT_EQ(dlg->View(1)->GetRotationX(), 0.0f);
  EXPECT_EQ(dlg->View(2)->GetRotationY(), 0.0f);
  EXPECT_TRUE(dlg->View(1)->IsRotationEnabled());
}

// ---- Keys and ways out ----------------------------------------------------------------------

TEST_F(OrbitraceDialog, EscapeAndEnterDoNotCloseTheDialogExitAndTheCloseBoxDo) {
  auto dlg = Started(good_);
  dlg->show();
  ASSERT_TRUE(dlg->isVisible());
  QTest::keyClick(dlg.get(), Qt::Key_Escape);
  QTest::keyClick(dlg.get(), Qt::Key_Return);
  QTest::keyClick(dlg.get(), Qt::Key_Enter);
  // Also with the focus on a button, including Exit.
  QPushButton* exit = Control(*dlg, COrbitraceDlg::kExit);
  exit->setFocus();
  QTest::keyClick(exit, Qt::Key_Return);
  QTest::keyClick(exit, Qt::Key_Escape);
  QTest::keyClick(Control<QLineEdit>(*dlg, COrbitraceDlg::kThickness), Qt::Key_Escape);
  EXPECT_TRUE(dlg->isVisible());
  for (auto* button : dlg->findChildren<QPushButton*>()) {
    EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
  }

  exit->click();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->result(), QDialog::Rejected);

  auto second = Started(good_);
  second->show();
  second->close();
  EXPECT_FALSE(second->isVisible());
}

// ---- Graph dialog ---------------------------------------------------------------------------

TEST_F(OrbitraceDialog, TheGraphButtonShowsBothSidesInTheGraphDialog) {
  auto dlg = Started("");
  Drop(*dlg, {good_, other_}, QPoint(1, 1));
  Control(*dlg, COrbitraceDlg::kVelocityPressure)->click();
  CGraphDlg* graph = dlg->GraphDialog();
  ASSERT_NE(graph, nullptr);
  EXPECT_TRUE(graph->isVisible());
  EXPECT_EQ(graph->name1, good_);
  EXPECT_EQ(graph->name2, other_);
  EXPECT_GT(graph->Chart1()->RawData().GetCount(), 0);
  EXPECT_GT(graph->Chart2()->RawData().GetCount(), 0);
  EXPECT_NE(graph->Chart1()->RawData().GetCount(), graph->Chart2()->RawData().GetCount());
  EXPECT_DOUBLE_EQ(graph->distanceScale1, 2150.0 / (1000.0 / 2.54));

  // Closed, then asked again: the same dialog with the new data.
  graph->close();
  Drop(*dlg, {other_}, CentreOf(*dlg, COrbitraceDlg::kView1Static));
  Control(*dlg, COrbitraceDlg::kVelocityPressure)->click();
  EXPECT_EQ(dlg->GraphDialog(), graph);
  EXPECT_TRUE(graph->isVisible());
  EXPECT_EQ(graph->Chart1()->RawData().GetCount(), graph->Chart2()->RawData().GetCount());
}

TEST_F(OrbitraceDialog, ASideWithoutXResolutionGetsAFiniteDistanceScale) {
  std::vector<std::uint8_t> blob = testsupport::ReadFile(good_);
  blob[12] = blob[13] = 0;  // x resolution 0
  const std::string path = (scratch_ / "nores.sdb").string();
  testsupport::WriteFile(path, blob);
  auto dlg = Started(path);
  Control(*dlg, COrbitraceDlg::kVelocityPressure)->click();
  ASSERT_NE(dlg->GraphDialog(), nullptr);
  EXPECT_TRUE(std::isfinite(dlg->GraphDialog()->distanceScale1));
  EXPECT_GT(dlg->GraphDialog()->distanceScale1, 0.0);
}

// ---- Comparison -----------------------------------------------------------------------------

TEST_F(OrbitraceDialog, CompareNeedsTwoSignatures) {
  auto dlg = Started("");
  Drop(*dlg, {good_}, CentreOf(*dlg, COrbitraceDlg::kView1Static));
  Control(*dlg, COrbitraceDlg::kCompare)->click();
  EXPECT_EQ(prompts_.messageTexts(), std::vector<std::string>({"It requires two signatures!"}));
  EXPECT_EQ(prompts_.shown()[0].type, MB_ICONWARNING);
  EXPECT_FALSE(dlg->IsCompareTimerActive());
  EXPECT_FALSE(dlg->IsComparisonRunning());
}

TEST_F(OrbitraceDialog, TwoCopiesOfOneSignatureMatchAHundredPercent) {
  auto dlg = Started(good_);
  Control(*dlg, COrbitraceDlg::kCompare)->click();
  EXPECT_TRUE(dlg->IsCompareTimerActive());
  EXPECT_EQ(WaitForMessage(*dlg), "Match: 100 Percent");
  EXPECT_EQ(prompts_.shown().back().type, MB_ICONINFORMATION);
  EXPECT_EQ(prompts_.shown().back().caption, "ondrevik Brenmoth");

  // Two different hands: a low percentage, two digits at least.
  prompts_.clear();
  Drop(*dlg, {other_}, CentreOf(*dlg, COrbitraceDlg::kView2Static));
  Control(*dlg, COrbitraceDlg::kCompare)->click();
  const std::string low = WaitForMessage(*dlg);
  EXPECT_TRUE(low.rfind("Match: ", 0) == 0) << low;
  const int percent = std::stoi(low.substr(7));
  EXPECT_LE(percent, 25);
  EXPECT_EQ(
      low, "Match: " + std::string(percent < 10 ? "0" : "") + std::to_string(percent) + " Percent");
}

TEST_F(OrbitraceDialog, AComparisonThatFailsIsShownAsAFailure) {
  auto dlg = Started(good_);
  Drop(*dlg, {corrupt_}, CentreOf(*dlg, COrbitraceDlg::kView2Static));
  prompts_.clear();  // the import has said that the file does not load
  Control(*dlg, COrbitraceDlg::kCompare)->click();
  EXPECT_EQ(WaitForMessage(*dlg), "The signatures could not be compared.");
  EXPECT_EQ(prompts_.shown().back().type, MB_ICONERROR);
}

TEST_F(OrbitraceDialog, ImportAndExitStopARunningComparison) {
  std::atomic<int> started{0};
  components::RegisterFactory(components::kClsidComparison, [&started] {
    return std::make_unique<analyzertest::EndlessComparison>(started);
  });
  auto dlg = Started(good_);
  auto waitStarted = [&](int n) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (started.load() < n && Clock::now() < end) QTest::qWait(1);
    return started.load() >= n;
  };

  Control(*dlg, COrbitraceDlg::kCompare)->click();
  ASSERT_TRUE(waitStarted(1));
  EXPECT_TRUE(dlg->IsComparisonRunning());
  // An import replaces a slot: the comparison stops first, and nothing is reported.
  Drop(*dlg, {other_}, CentreOf(*dlg, COrbitraceDlg::kView2Static));
  EXPECT_FALSE(dlg->IsComparisonRunning());
  EXPECT_EQ(dlg->ComparisonResult(), compare_result::kStopped);
  QTest::qWait(30);
  EXPECT_FALSE(dlg->IsCompareTimerActive());
  EXPECT_TRUE(prompts_.shown().empty());

  // A second click stops the first comparison and starts another.
  Control(*dlg, COrbitraceDlg::kCompare)->click();
  ASSERT_TRUE(waitStarted(2));
  Control(*dlg, COrbitraceDlg::kCompare)->click();
  ASSERT_TRUE(waitStarted(3));
  EXPECT_EQ(dlg->ComparisonResult(), compare_result::kPending);

  // Exit while it runs: stopped and waited for before the dialog goes.
  const auto before = Clock::now();
  Control(*dlg, COrbitraceDlg::kExit)->click();
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(5));
  EXPECT_FALSE(dlg->IsComparisonRunning());
  dlg.reset();
  components::RegisterFactory(components::kClsidComparison, {});
  EXPECT_TRUE(prompts_.shown().empty());
}

}  // namespace
