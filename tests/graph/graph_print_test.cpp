// The graph printout: where the charts go on the page, both dialogs' print buttons on a fake
// printer (both halves drawn, charts back on screen afterwards, cancel and failure), and real
// PDF printouts checked with pdfinfo and pdftoppm, one of them through Qt's own print dialog.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <regex>

#include "graph/graph_dlg.h"
#include "graph/main_page.h"
#include "graph/my_print_job.h"
#include "graph/print/qt_print_platform.h"
#include "graph/verifier_graph_dlg.h"
#include "platform/winapi/string_table.h"
#include "support/test_paths.h"
#include "tests/graph/graph_test_support.h"
#include "tests/graph/gui_app.h"
#include "tests/graph/print_fakes.h"
#include "tests/support/test_support.h"

extern const char kDokmoraStrings[];
extern const std::size_t kDokmoraStringsSize;

namespace {

using graphtest::DarkPixels;
using graphtest::FakePrintPlatform;

constexpr double kPi = 3.14159265358979323846;

// A signature-like trace: `strokes` strokes of `perStroke` samples 4 ms apart, each stroke a
// loop moving right, with pressure rising and falling inside the stroke; a pen-up sample starts
// every stroke.
std::vector<_tagSIGPOINTDATA> Handwriting(int strokes, int perStroke, double phase) {
  std::vector<_tagSIGPOINTDATA> points;
  std::uint32_t time = 0;
  for (int s = 0; s < strokes; ++s) {
    for (int i = 0; i <= perStroke; ++i) {
      double t = static_cast<double>(i) / perStroke;
      double x = 300 + s * 420 + 320 * t + 90 * std::sin(2 * kPi * 3 * t + phase);
      double y = 900 + 300 * std::sin(2 * kPi * 2 * t + s + phase);
      int pressure = i == 0 ? 0 : 120 + static_cast<int>(700 * std::sin(kPi * t));
      points.push_back(
          graphtest::P(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), pressure, time));
      time += 4;
    }
    time += 120;  // the pen travels in the air between strokes
  }
  return points;
}

struct ChartState {
  ChartPosition position;
  std::string face;
  int points;
  friend bool operator==(const ChartState&, const ChartState&) = default;
};

ChartState StateOf(const CGraph& chart) {
  return {chart.GetPosition(), chart.FontFace(), chart.FontPoints()};
}

class FakeViewer final : public IVerifierGraphOwner {
 public:
  bool HoldsGraphDialog(const CVerifierGraphDlg* dialog) const override {
    return graphDlg != nullptr && graphDlg == dialog;
  }
  void ReleaseGraphDialog() override { graphDlg = nullptr; }
  void EnableGraphButton(bool) override {}
  CVerifierGraphDlg* graphDlg = nullptr;
};

class GraphPrintout : public ::testing::Test {
 protected:
  void SetUp() override {
    graphtest::GuiApp();
    graphtest::InstallAnalyserStrings();
    SetLanguage(Language::English);
    owner.side1 = 1023;
    owner.side2 = 1023;
    // A page of 600-dpi proportions; the charts' print fonts are sized for 600 dpi.
    platform.printer->width = 3000;
    platform.printer->height = 4000;
    platform.printer->dpi = 600;
  }

  std::unique_ptr<CGraphDlg> Analyser(const std::vector<_tagSIGPOINTDATA>& side1,
                                      const std::vector<_tagSIGPOINTDATA>& side2) {
    auto dlg = std::make_unique<CGraphDlg>(&ownerWindow, &owner);
    dlg->Create();
    dlg->name1 = "/data/first.sdb";
    dlg->name2 = "/data/second.sdb";
    dlg->SetSignData1(side1);
    dlg->SetSignData2(side2);
    dlg->UpdateGraphs(false);
    dlg->SetPrintPlatform(&platform);
    return dlg;
  }

  CVerifierGraphDlg* Verifier() {
    std::vector<std::uint8_t> blob =
        graphtest::Version10Blob(Handwriting(3, 120, 0.0), 1023, 6, true);
    CVerifierGraphDlg* dlg =
        ShowVerifierGraph(viewer.graphDlg, &ownerWindow, viewer, "Unterschrift", blob);
    dlg->SetPrintPlatform(&platform);
    return dlg;
  }

  // Dark pixels inside the plot area of a chart printed at `where` (the chart's margins are
  // taken from its print font).
  static int PlotInk(const QImage& page, const CGraph& chart, const ChartPosition& where) {
    CGraph probe(nullptr, where.left, where.top, where.width, where.height);
    probe.SetFont(chart.FontFace(), graph::kPrintChartPoints);
    probe.SetPosition(where.left, where.top, where.width, where.height);
    Rect32 plot = probe.GetPlotRect();
    return DarkPixels(page, QRect(plot.left + 2, plot.top + 2, static_cast<int>(plot.Width()) - 4,
                                  static_cast<int>(plot.Height()) - 4));
  }

  QWidget ownerWindow;
  graphtest::FakeOwner owner;
  FakeViewer viewer;
  FakePrintPlatform platform;
};

TEST(ChartPlacement, TheWiderChartFillsTheWidthAndEachTakesHalfTheHeight) {
  std::array<ChartPosition, 2> where = StackedChartPositions(Rect32{0, 0, 4800, 6001}, 776, 700);
  EXPECT_EQ(where[0], (ChartPosition{0, 0, 4800, 3000}));
  EXPECT_EQ(where[1], (ChartPosition{0, 3000, 4329, 3000}));
  where = StackedChartPositions(Rect32{100, 50, 4900, 6050}, 500, 1000);
  EXPECT_EQ(where[0], (ChartPosition{100, 50, 2400, 3000}));
  EXPECT_EQ(where[1], (ChartPosition{100, 3050, 4800, 3000}));
  EXPECT_EQ(WholePagePosition(Rect32{10, 20, 4810, 6620}), (ChartPosition{10, 20, 4800, 6600}));
}

TEST_F(GraphPrintout, AnalyserPrintsBothChartsStackedAndPutsThemBack) {
  auto dlg = Analyser(Handwriting(4, 150, 0.0), Handwriting(3, 200, 1.0));
  ChartState before1 = StateOf(*dlg->Chart1());
  ChartState before2 = StateOf(*dlg->Chart2());

  ASSERT_EQ(dlg->OnPrintGraphs(), GPrintJob::kPrinted);
  EXPECT_TRUE(platform.prompts.shown().empty());
  ASSERT_EQ(platform.printer->pages.size(), 1u);
  const QImage& page = platform.printer->pages[0];
  std::array<ChartPosition, 2> where = StackedChartPositions(
      Rect32{0, 0, 3000, 4000}, before1.position.width, before2.position.width);
  EXPECT_GT(PlotInk(page, *dlg->Chart1(), where[0]), 500);
  EXPECT_GT(PlotInk(page, *dlg->Chart2(), where[1]), 500);
  // No background fill: the page's corners stay white.
  EXPECT_EQ(DarkPixels(page, QRect(0, 0, 40, 40), 250), 0);

  EXPECT_EQ(StateOf(*dlg->Chart1()), before1);
  EXPECT_EQ(StateOf(*dlg->Chart2()), before2);
  EXPECT_EQ(before1.points, graph::kDialogChartPoints);
}

TEST_F(GraphPrintout, VerifierPrintsItsChartOverTheWholePage) {
  CVerifierGraphDlg* dlg = Verifier();
  ChartState before = StateOf(*dlg->Chart());
  ASSERT_EQ(dlg->OnPrintGraphs(), GPrintJob::kPrinted);
  ASSERT_EQ(platform.printer->pages.size(), 1u);
  const QImage& page = platform.printer->pages[0];
  EXPECT_GT(PlotInk(page, *dlg->Chart(), WholePagePosition(Rect32{0, 0, 3000, 4000})), 500);
  // One chart: ink in both halves of its plot.
  EXPECT_GT(DarkPixels(page, QRect(1000, 800, 1900, 1000)), 100);
  EXPECT_GT(DarkPixels(page, QRect(1000, 2000, 1900, 1400)), 100);
  EXPECT_EQ(StateOf(*dlg->Chart()), before);
  dlg->close();
}

TEST_F(GraphPrintout, CancellingPrintsNothingAndLeavesTheChartsAlone) {
  auto dlg = Analyser(Handwriting(2, 50, 0.0), Handwriting(2, 50, 1.0));
  ChartState before = StateOf(*dlg->Chart1());
  platform.script = [](gprint::PrintDlg&) { return gprint::kIdCancel; };
  EXPECT_EQ(dlg->OnPrintGraphs(), GPrintJob::kDialogCancelled);
  EXPECT_EQ(platform.printer->devicesMade, 0);
  EXPECT_TRUE(platform.prompts.shown().empty());
  EXPECT_EQ(StateOf(*dlg->Chart1()), before);

  // Cancelling the file name says nothing either.
  platform.script = [this](gprint::PrintDlg& s) {
    s.flags |= gprint::PD_PRINTTOFILE;
    graphtest::ConfirmWithFake(s, platform.printer);
    return gprint::kIdOk;
  };
  EXPECT_EQ(dlg->OnPrintGraphs(), GPrintJob::kFileNameCancelled);
  EXPECT_EQ(platform.prompts.messageTexts().size(), 0u);
}

TEST_F(GraphPrintout, AMissingChartGivesADocumentWithoutPages) {
  auto dlg = Analyser(Handwriting(2, 50, 0.0), Handwriting(2, 50, 1.0));
  MyPrintJob job(platform, dlg->Chart1(), nullptr);
  EXPECT_EQ(job.Print(), GPrintJob::kPrinted);
  EXPECT_EQ(platform.printer->calls, (std::vector<std::string>{"StartDoc", "EndDoc"}));
  MyPrintJob none(platform, nullptr);
  EXPECT_EQ(none.Print(), GPrintJob::kPrinted);
  EXPECT_TRUE(platform.printer->pages.empty());
}

TEST_F(GraphPrintout, AFailedPrintoutIsReportedAndTheChartsComeBack) {
  auto dlg = Analyser(Handwriting(2, 50, 0.0), Handwriting(2, 50, 1.0));
  ChartState before = StateOf(*dlg->Chart2());
  for (bool failStartDoc : {false, true}) {
    SCOPED_TRACE(failStartDoc);
    platform.prompts.clear();
    platform.printer->failStartPage = !failStartDoc;
    platform.printer->failStartDoc = failStartDoc;
    EXPECT_EQ(dlg->OnPrintGraphs(), GPrintJob::kFailed);
    ASSERT_EQ(platform.prompts.messageTexts().size(), 1u);
    EXPECT_EQ(platform.prompts.messageTexts()[0], LoadString(CGraphDlg::kPrintFailedText));
    EXPECT_EQ(platform.prompts.shown()[0].caption, "ondrevik Brenmoth");
    EXPECT_EQ(StateOf(*dlg->Chart2()), before);
  }
  EXPECT_NE(LoadString(CGraphDlg::kPrintFailedText).find("could not be printed"),
            std::string::npos);
  EXPECT_NE(LoadString(CGraphDlg::kPrintFailedText, Language::German).find("nicht gedruckt"),
            std::string::npos);

  ASSERT_TRUE(InstallStringTable(std::string_view(kDokmoraStrings, kDokmoraStringsSize)));
  CVerifierGraphDlg* verifier = Verifier();
  platform.prompts.clear();
  EXPECT_EQ(verifier->OnPrintGraphs(), GPrintJob::kFailed);
  ASSERT_EQ(platform.prompts.messageTexts().size(), 1u);
  EXPECT_EQ(platform.prompts.messageTexts()[0], LoadString(CVerifierGraphDlg::kPrintFailedText));
  EXPECT_NE(platform.prompts.messageTexts()[0].find("graph could not be printed"),
            std::string::npos);
  EXPECT_EQ(platform.prompts.shown()[0].caption, "ondrevik Dokmora");
  verifier->close();
}

// ---- Real PDF printouts --------------------------------------------------------------------

class PdfPrintout : public GraphPrintout {
 protected:
  void SetUp() override {
    GraphPrintout::SetUp();
    platform.script = graphtest::ConfirmWithPdfPrinter;
  }

  // pdfinfo's "Pages:" value, or -1.
  static int PdfPages(const std::filesystem::path& pdf, std::string* info = nullptr) {
    std::string output;
    if (testsupport::RunCommand("pdfinfo " + testsupport::ShellQuote(pdf.string()), &output) != 0) {
      return -1;
    }
    if (info != nullptr) *info = output;
    std::smatch match;
    if (!std::regex_search(output, match, std::regex("Pages:\\s+(\\d+)"))) return -1;
    return std::stoi(match[1]);
  }

  // The first page rendered by pdftoppm at `dpi`.
  static QImage Render(const std::filesystem::path& pdf, const std::filesystem::path& png,
                       int dpi) {
    std::string base = (png.parent_path() / png.stem()).string();
    std::string command = "pdftoppm -r " + std::to_string(dpi) + " -png -singlefile " +
                          testsupport::ShellQuote(pdf.string()) + " " +
                          testsupport::ShellQuote(base);
    if (testsupport::RunCommand(command) != 0) return {};
    return QImage(QString::fromStdString(png.string()));
  }
};

TEST_F(PdfPrintout, TwoSignaturesPrintOnOnePageWithBothHalvesDrawn) {
  testsupport::ScratchDir dir("graph_printout");
  std::filesystem::path pdf = dir / "graphs.pdf";
  platform.prompts.AnswerFile(pdf.string());
  auto dlg = Analyser(Handwriting(4, 150, 0.0), Handwriting(3, 220, 1.3));
  ASSERT_EQ(dlg->OnPrintGraphs(), GPrintJob::kPrinted);

  std::string info;
  ASSERT_EQ(PdfPages(pdf, &info), 1) << info;
  QImage page = Render(pdf, dir / "graphs.png", 60);
  ASSERT_FALSE(page.isNull());
  // Keep a copy to look at.
  page.save(QString::fromStdString(std::string(testpaths::kFixtureDir) + "/graph_printout.png"));

  int w = page.width();
  int h = page.height();
  // Each half holds a chart: text and curves well inside it, the grid's light grey lines, and
  // white paper between the charts' plots.
  QRect upper(w / 4, h / 10, w / 2, h / 4);
  QRect lower(w / 4, h / 2 + h / 10, w / 2, h / 4);
  EXPECT_GT(DarkPixels(page, upper), 200);
  EXPECT_GT(DarkPixels(page, lower), 200);
  auto light = [&page](const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        int g = qGray(page.pixel(x, y));
        n += g > 190 && g < 250 ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(light(upper), 100);
  EXPECT_GT(light(lower), 100);
}

TEST_F(PdfPrintout, AHundredThousandPointSignaturePrints) {
  testsupport::ScratchDir dir("graph_printout_large");
  std::filesystem::path pdf = dir / "large.pdf";
  platform.prompts.AnswerFile(pdf.string());
  std::vector<_tagSIGPOINTDATA> large = Handwriting(250, 399, 0.4);
  ASSERT_EQ(large.size(), 100'000u);
  auto dlg = Analyser(large, Handwriting(3, 100, 0.0));
  ASSERT_EQ(dlg->OnPrintGraphs(), GPrintJob::kPrinted);
  EXPECT_EQ(PdfPages(pdf), 1);
  QImage page = Render(pdf, dir / "large.png", 30);
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(DarkPixels(page, QRect(page.width() / 4, page.height() / 10, page.width() / 2,
                                   page.height() / 4)),
            200);
}

// ---- Through Qt's print dialog ----------------------------------------------------------------

// What the user does in Qt's print dialog when it opens: note the copy count it offers, then
// choose its PDF printer with `pdf` as the file and `copies` copies and confirm, or cancel when
// `pdf` is empty.
class QtPrintDialogUser : public QObject {
 public:
  QtPrintDialogUser(std::string pdf, int copies) : pdf_(std::move(pdf)), copies_(copies) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    timer_.start();
  }

  int offeredCopies = -1;
  QPrinter* printer = nullptr;
  bool answered = false;

 private:
  void Look() {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    timer_.stop();
    answered = true;
    printer = dialog->printer();
    auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
    ASSERT_NE(copies, nullptr);
    offeredCopies = copies->value();
    if (pdf_.empty()) {
      dialog->reject();
      return;
    }
    // The PDF printer is the entry that lets the file name be edited.
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(printers, nullptr);
    ASSERT_NE(file, nullptr);
    for (int i = printers->count() - 1; i >= 0 && !file->isEnabled(); --i) {
      printers->setCurrentIndex(i);
    }
    ASSERT_TRUE(file->isEnabled());
    file->setText(QString::fromStdString(pdf_));
    copies->setValue(copies_);
    dialog->accept();
  }

  std::string pdf_;
  int copies_;
  QTimer timer_;
};

// The programs' own print platform: Qt's print dialog over the printer kept from job to job,
// its PDF printer writing the file named in the dialog. The job prints one page into that file,
// of the page size the dialog left, with both charts drawn; the copy count the user chose is
// not offered again to the next job.
TEST_F(PdfPrintout, QtsPrintDialogPrintsToItsPdfFileAndTheNextJobOffersOneCopy) {
  testsupport::ScratchDir dir("graph_printout_qt");
  const std::filesystem::path pdf = dir / "qt-dialog.pdf";
  auto dlg = Analyser(Handwriting(4, 150, 0.0), Handwriting(3, 220, 1.3));
  testsupport::ScriptedPrompts prompts;
  QtPrintPlatform qtPlatform(dlg.get(), &prompts);
  dlg->SetPrintPlatform(&qtPlatform);

  QtPrintDialogUser first(pdf.string(), 3);
  ASSERT_EQ(dlg->OnPrintGraphs(), GPrintJob::kPrinted);
  ASSERT_TRUE(first.answered);
  EXPECT_EQ(first.offeredCopies, 1);
  EXPECT_TRUE(prompts.shown().empty());  // the dialog named the file: nothing asked again

  std::string info;
  ASSERT_EQ(PdfPages(pdf, &info), 1) << info;
  std::smatch size;
  ASSERT_TRUE(std::regex_search(info, size, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")))
      << info;
  ASSERT_NE(first.printer, nullptr);
  const QSizeF expected = first.printer->pageLayout().fullRectPoints().size();
  EXPECT_NEAR(std::stod(size[1]), expected.width(), 1.0);
  EXPECT_NEAR(std::stod(size[2]), expected.height(), 1.0);
  const QImage page = Render(pdf, dir / "qt-dialog.png", 40);
  ASSERT_FALSE(page.isNull());
  const int w = page.width(), h = page.height();
  EXPECT_GT(DarkPixels(page, QRect(w / 4, h / 10, w / 2, h / 4)), 100);
  EXPECT_GT(DarkPixels(page, QRect(w / 4, h / 2 + h / 10, w / 2, h / 4)), 100);

  // The next job starts from one copy; cancelling it prints nothing.
  QtPrintDialogUser second("", 0);
  EXPECT_EQ(dlg->OnPrintGraphs(), GPrintJob::kDialogCancelled);
  ASSERT_TRUE(second.answered);
  EXPECT_EQ(second.printer, first.printer);  // the program's printer, kept from job to job
  EXPECT_EQ(second.offeredCopies, 1);
}

TEST_F(PdfPrintout, AnUnwritableFileFailsAndLeavesNothing) {
  testsupport::ScratchDir dir("graph_printout_bad");
  std::filesystem::path pdf = dir / "missing-folder" / "graphs.pdf";
  platform.prompts.AnswerFile(pdf.string());
  auto dlg = Analyser(Handwriting(2, 50, 0.0), Handwriting(2, 50, 1.0));
  EXPECT_EQ(dlg->OnPrintGraphs(), GPrintJob::kFailed);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(platform.prompts.messageTexts().size(), 1u);
}

}  // namespace
