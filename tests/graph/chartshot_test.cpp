// tools/chartshot: the seven charts (and the gallery) as PNG files, one-line errors on bad input.

#include <gtest/gtest.h>

#include <QImage>

#include "support/test_paths.h"
#include "tests/graph/graph_test_support.h"
#include "tests/graph/gui_app.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::ShellQuote;

// Runs the built chartshot program through the shell on signature files written to a scratch
// directory, then judges it by exit status, images and messages. The command builder quotes the
// program's path but passes the arguments through untouched, so callers quote each path
// themselves. A good run must return 0 and leave PNG files that QImage can load; a bad one must
// return 1 with a single prefixed line.
std::string Chartshot(const std::string& arguments) {
  return ShellQuote(std::string(testpaths::kBinDir) + "/chartshot") + " " + arguments;
}

// Counts newline characters, so "a\nb" gives 1: a last line without its newline is not counted.
int CountLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Chartshot, RendersTheSevenChartsOfOneOrTwoFilesAndTheGallery) {
  graphtest::GuiApp();
  testsupport::ScratchDir dir("chartshot");
  auto a = dir / "a.sdb";
  auto b = dir / "b.sdb";
  testsupport::WriteFile(a, graphtest::Version10Blob(graphtest::Strokes(3, 30, 500), 1023));
  testsupport::WriteFile(b,
                         graphtest::Version10Blob(graphtest::Strokes(2, 50, 300), 1023, 6, true));

  std::string out1 = (dir / "one").string();
  ASSERT_EQ(testsupport::RunCommand(
                Chartshot("--gallery " + ShellQuote(a.string()) + " " + ShellQuote(out1))),
            0);
  QImage pressure(QString::fromStdString(out1 + "/1-pressure-t.png"));
  ASSERT_FALSE(pressure.isNull());
  // The chart's background fills most of the image.
  EXPECT_EQ(pressure.pixelColor(pressure.width() / 2, 5), QColor(192, 192, 192));
  for (const char* name : {"2-velocity-pts.png", "3-velocity-t.png", "4-acceleration-pts.png",
                           "5-acceleration-t.png", "6-motion-x.png", "7-motion-y.png",
                           "g00-square.png", "g09-series.png", "g11-histogram-absolute.png"}) {
    EXPECT_FALSE(QImage(QString::fromStdString(out1 + "/" + name)).isNull()) << name;
  }

  std::string out2 = (dir / "two").string();
  ASSERT_EQ(testsupport::RunCommand(Chartshot(ShellQuote(a.string()) + " " +
                                              ShellQuote(b.string()) + " " + ShellQuote(out2))),
            0);
  QImage both(QString::fromStdString(out2 + "/3-velocity-t.png"));
  ASSERT_FALSE(both.isNull());
  EXPECT_GT(both.height(), pressure.height() * 2);  // two charts and the buttons
  // Without --gallery the gallery images must be absent; loading a file that does not exist gives
  // a null QImage.
  EXPECT_TRUE(QImage(QString::fromStdString(out2 + "/g00-square.png")).isNull());
}

TEST(Chartshot, BadInputGivesOneLineAndStatusOne) {
  testsupport::ScratchDir dir("chartshot_bad");
  auto junk = dir / "junk.sdb";
  testsupport::WriteFile(junk, {1, 2, 3, 4, 5});
  auto v11 = dir / "v11.sdb";
  std::vector<std::uint8_t> blob = graphtest::Version10Blob(graphtest::Strokes(1, 5), 100);
  // The first byte carries the format version, so this blob differs from a version 10 one in that
  // byte alone.
  blob[0] = 11;
  testsupport::WriteFile(v11, blob);
  std::string out = ShellQuote((dir / "out").string());
  const std::string cases[] = {
      Chartshot(ShellQuote(junk.string()) + " " + out),
      Chartshot(ShellQuote(v11.string()) + " " + out),
      Chartshot(ShellQuote((dir / "missing.sdb").string()) + " " + out),
      Chartshot(out),
  };
  for (const std::string& command : cases) {
    std::string output;
    // The redirection merges standard error into the captured output, so the line count covers
    // both streams.
    EXPECT_EQ(testsupport::RunCommand(command + " 2>&1", &output), 1) << command;
    EXPECT_EQ(CountLines(output), 1) << command << "\n" << output;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(output.rfind("chartshot: ", 0), 0u) << output;
  }
}

}  // namespace
