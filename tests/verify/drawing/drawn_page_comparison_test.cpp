// The drawn-page comparison on document pairs of tests/verify/drawing/make_drawn_pages.py: a signed
// revision and the current document after an update: changed text, a changed digit of body
// text, pages added, lost, resized or turned, ink signed into an area and text whited out inside
// one, on pages turned every way under an offset crop box, a widget shown on screen or in print
// only; and documents that cannot be drawn. Unless a test says otherwise, the screen's and the
// print's drawing must agree.

#include "verify/drawing/drawn_page_comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path& PairDir() {
  static testsupport::ScratchDir scratch("drawn-pages");
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string script =
        (fs::path(testpaths::kSourceDir) / "tests" / "verify" / "drawing" / "make_drawn_pages.py")
            .string();
    std::string output;
    const int status = testsupport::RunCommand(
        testsupport::ShellQuote(testpaths::kPython) + " " + testsupport::ShellQuote(script) + " " +
            testsupport::ShellQuote(scratch.path().string()) + " 2>&1",
        &output);
    if (status != 0) throw std::runtime_error("make_drawn_pages.py failed: " + output);
  });
  return scratch.path();
}

std::string Bytes(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = testsupport::ReadFile(file);
  return std::string(bytes.begin(), bytes.end());
}

struct Pair {
  std::string current, signedRevision;
  std::vector<InkArea> areas;
};

Pair Load(const std::string& name) {
  Pair pair;
  pair.current = Bytes(PairDir() / (name + "-current.pdf"));
  pair.signedRevision = Bytes(PairDir() / (name + "-signed.pdf"));
  std::ifstream in(PairDir() / (name + ".areas"));
  InkArea area;
  while (in >> area.page >> area.left >> area.bottom >> area.right >> area.top) {
    pair.areas.push_back(area);
  }
  return pair;
}

// The verdict of one drawing in a few words: "" when the pages are the same, else the
// differences as "count", "size@N", "pixels@N" and "ink@N", or "not compared". The count and the
// size of the pages belong to both drawings.
std::string Describe(const DrawnPageComparison& result, PageDrawing drawing) {
  if (!result.compared) return "not compared";
  std::string text;
  for (const DrawnPageDifference& difference : result.differences) {
    const bool both = difference.kind == DrawnPageDifference::Kind::kPageCount ||
                      difference.kind == DrawnPageDifference::Kind::kPageSize;
    if (!both && difference.drawing != drawing) continue;
    if (!text.empty()) text += ' ';
    switch (difference.kind) {
      case DrawnPageDifference::Kind::kPageCount:
        text += "count";
        continue;
      case DrawnPageDifference::Kind::kPageSize:
        text += "size";
        break;
      case DrawnPageDifference::Kind::kPixels:
        text += "pixels";
        break;
      case DrawnPageDifference::Kind::kInkRemoved:
        text += "ink";
        break;
      case DrawnPageDifference::Kind::kNotBlank:
        text += "blank";
        break;
    }
    text += '@' + std::to_string(difference.page);
  }
  return text;
}

// The verdict of both drawings: their words where they agree, else "screen: A; print: B".
std::string Describe(const DrawnPageComparison& result) {
  const std::string screen = Describe(result, PageDrawing::kScreen);
  const std::string print = Describe(result, PageDrawing::kPrint);
  return screen == print ? screen : "screen: " + screen + "; print: " + print;
}

DrawnPageComparison Compare(const Pair& pair, const std::vector<InkArea>& areas,
                            const PageDrawLimits& limits = {}) {
  return CompareDrawnPages(pair.current, pair.signedRevision, areas, limits);
}

struct PairCase {
  const char* name;
  bool withAreas;       // the pair's ink areas given, or none
  int pages;            // of the current document
  const char* verdict;  // as Describe writes it
};

TEST(DrawnPageComparison, TellsWhatAnUpdateChangedOnThePages) {
  const PairCase cases[] = {
      {"same", false, 1, ""},
      {"amount", false, 1, "pixels@1"},  // "1,000 EUR" became "9,000,000 EUR"
      {"digit", false, 1, "pixels@1"},   // one digit of 10-point body text
      {"extra-page", false, 2, "count"},
      {"lost-page", false, 1, "count"},
      {"page-size", false, 2, "size@2"},
      {"page-turned", false, 2, "size@2"},  // same size, turned upside down
      {"text-3", true, 3, ""},              // signed into an empty area
      {"text-3", false, 3, "pixels@1"},     // the same ink, allowed nowhere
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.withAreas ? " with its areas" : ""));
    const Pair pair = Load(c.name);
    const DrawnPageComparison result =
        Compare(pair, c.withAreas ? pair.areas : std::vector<InkArea>{});
    EXPECT_TRUE(result.compared) << result.problem;
    EXPECT_EQ(Describe(result), c.verdict);
    EXPECT_EQ(result.pages, c.pages);
    EXPECT_EQ(result.same(), std::string(c.verdict).empty());
  }
}

// A widget over the amount paints a white box and another amount, under each set of annotation
// flags: the drawing that shows it names it, the other sees the signed page. A page that shows
// the forgery only in print is exactly what a comparison of the screen's drawing alone misses.
TEST(DrawnPageComparison, EachDrawingShowsWidgetsByTheirFlags) {
  struct FlagCase {
    const char* name;
    const char* screen;
    const char* print;
  };
  const FlagCase cases[] = {
      {"print", "ink@1", "ink@1"},    // Print: shown both ways
      {"noview-print", "", "ink@1"},  // NoView and Print: printed only
      {"no-print", "ink@1", ""},      // neither: shown on screen only
      {"hidden-print", "", ""},       // Hidden and Print: shown nowhere
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Pair pair = Load(std::string("flags-") + c.name);
    const DrawnPageComparison result = Compare(pair, pair.areas);
    ASSERT_TRUE(result.compared) << result.problem;
    EXPECT_EQ(Describe(result, PageDrawing::kScreen), c.screen);
    EXPECT_EQ(Describe(result, PageDrawing::kPrint), c.print);
    EXPECT_EQ(result.same(), std::string(c.screen).empty() && std::string(c.print).empty());
    // Allowed nowhere, the drawing that shows the widget changes pixels instead.
    const DrawnPageComparison nowhere = Compare(pair, {});
    EXPECT_EQ(Describe(nowhere, PageDrawing::kScreen), *c.screen ? "pixels@1" : "");
    EXPECT_EQ(Describe(nowhere, PageDrawing::kPrint), *c.print ? "pixels@1" : "");
  }
}

// Ten pages, page i showing "Total due: 4i7.25 EUR" in 10-point and in 6-point text, against the
// same pages with every other digit in its place: each of the 90 ordered pairs of different
// digits changes pixels at the default resolution.
TEST(DrawnPageComparison, EveryChangedDigitOfSmallTextChangesPixels) {
  for (const char* size : {"10", "6"}) {
    for (int shift = 1; shift <= 9; ++shift) {
      SCOPED_TRACE(std::string(size) + " points, shift " + std::to_string(shift));
      const DrawnPageComparison result =
          Compare(Load("digits" + std::string(size) + "-" + std::to_string(shift)), {});
      EXPECT_EQ(Describe(result),
                "pixels@1 pixels@2 pixels@3 pixels@4 pixels@5 pixels@6 pixels@7 pixels@8 "
                "pixels@9 pixels@10");
    }
  }
}

// Ink areas are the widget's /Rect in default user space; the page may be turned and cut by a
// crop box that does not start at the origin. Strokes signed into an empty area are allowed
// there and nowhere else; a white box signed over text inside an area removes ink.
TEST(DrawnPageComparison, InkAreasFollowTheTurnAndCropOfThePage) {
  for (int rotate : {0, 90, 180, 270}) {
    const std::string turned = "turned" + std::to_string(rotate);
    SCOPED_TRACE(turned);
    const Pair strokes = Load(turned + "-strokes");
    const Pair whiteout = Load(turned + "-whiteout");
    ASSERT_EQ(strokes.areas.size(), 1u);
    ASSERT_EQ(whiteout.areas.size(), 1u);
    const InkArea area = strokes.areas[0];
    const double width = area.right - area.left, height = area.top - area.bottom;
    InkArea beside = area, below = area;
    beside.left += width;
    beside.right += width;
    below.bottom -= height;
    below.top -= height;

    EXPECT_EQ(Describe(Compare(strokes, strokes.areas)), "");
    EXPECT_EQ(Describe(Compare(strokes, {})), "pixels@1");
    EXPECT_EQ(Describe(Compare(strokes, {beside})), "pixels@1");
    EXPECT_EQ(Describe(Compare(strokes, {below})), "pixels@1");
    EXPECT_EQ(Describe(Compare(whiteout, whiteout.areas)), "ink@1");
    EXPECT_EQ(Describe(Compare(whiteout, {})), "pixels@1");
  }
}

// A field may have thousands of widgets, overlapping anywhere: the areas count as the one region
// they cover together. The strokes' area cut into overlapping quarters, each given 2,000 times,
// judges as the area itself; 8,000 areas over the whole page allow the strokes and still find
// the text whited out.
TEST(DrawnPageComparison, ManyAreasJudgeAsTheRegionTheyCover) {
  for (int rotate : {0, 90}) {
    const std::string turned = "turned" + std::to_string(rotate);
    SCOPED_TRACE(turned);
    for (const char* kind : {"strokes", "whiteout"}) {
      SCOPED_TRACE(kind);
      const Pair pair = Load(turned + "-" + kind);
      ASSERT_EQ(pair.areas.size(), 1u);
      const InkArea area = pair.areas[0];
      const double midX = (area.left + area.right) / 2, midY = (area.bottom + area.top) / 2;
      std::vector<InkArea> quarters;
      for (int copy = 0; copy < 2000; ++copy) {
        quarters.push_back({1, area.left, area.bottom, midX + 3, midY + 3});
        quarters.push_back({1, midX - 3, area.bottom, area.right, midY + 3});
        quarters.push_back({1, area.left, midY - 3, midX + 3, area.top});
        quarters.push_back({1, midX - 3, midY - 3, area.right, area.top});
      }
      const std::string alone = Describe(Compare(pair, pair.areas));
      EXPECT_EQ(alone, std::string(kind) == "strokes" ? "" : "ink@1");
      EXPECT_EQ(Describe(Compare(pair, quarters)), alone);
      const std::vector<InkArea> page(8000, InkArea{1, -1e6, -1e6, 1e6, 1e6});
      EXPECT_EQ(Describe(Compare(pair, page)), alone);
    }
  }
}

// Where other readers write a widget's value, the signed page must be blank paper, and 12 points
// around: a rectangle over the text, or just above it, would put what they write over or against
// it. "Pay to: Alice Example" stands in 14-point type at (100, 400) of a turned, cropped page.
TEST(DrawnPageComparison, BlankAreasMustLieOnBlankPaper) {
  struct BlankCase {
    const char* where;
    InkArea area;
    const char* verdict;
  };
  const BlankCase cases[] = {
      {"empty paper", {1, 300.4, 150.3, 500.6, 230.7}, ""},
      {"over the text", {1, 90, 390, 330, 430}, "blank@1"},
      {"5 points above the text", {1, 100, 415, 200, 420}, "blank@1"},
      {"16 points above the text", {1, 100, 426, 200, 431}, ""},
  };
  for (int rotate : {0, 90}) {
    const Pair pair = Load("turned" + std::to_string(rotate) + "-strokes");
    for (const BlankCase& c : cases) {
      SCOPED_TRACE("turned " + std::to_string(rotate) + ", " + c.where);
      const DrawnPageComparison result =
          CompareDrawnPages(pair.current, pair.signedRevision, pair.areas, {}, {c.area});
      ASSERT_TRUE(result.compared) << result.problem;
      EXPECT_EQ(Describe(result), c.verdict);
    }
  }
}

// Areas as a forged or careless caller might give them: what lies beyond the page is clamped to
// it, corners come in either order, an area of no number or of another page allows nothing.
TEST(DrawnPageComparison, AreasOfAnyValueAreBoundToTheirPage) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Pair pair = Load("turned90-strokes");
  const InkArea area = pair.areas[0];
  struct AreaCase {
    const char* what;
    InkArea area;
    const char* verdict;
  };
  const AreaCase cases[] = {
      {"corners swapped", {1, area.right, area.top, area.left, area.bottom}, ""},
      {"infinite", {1, -inf, -inf, inf, inf}, ""},
      {"infinite, reversed", {1, inf, inf, -inf, -inf}, ""},
      {"far beyond the page", {1, -1e300, -1e300, 1e300, 1e300}, ""},
      {"not a number", {1, nan, area.bottom, area.right, area.top}, "pixels@1"},
      {"page 0", {0, area.left, area.bottom, area.right, area.top}, "pixels@1"},
      {"page 2 of 1", {2, area.left, area.bottom, area.right, area.top}, "pixels@1"},
      {"of no size", {1, area.left, area.bottom, area.left, area.bottom}, "pixels@1"},
      {"wholly off the page", {1, -5000, -5000, -4000, -4000}, "pixels@1"},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Describe(Compare(pair, {c.area})), c.verdict);
  }
}

TEST(DrawnPageComparison, DocumentsThatCannotBeDrawnAreNotCompared) {
  const Pair good = Load("same");
  std::string garbage(4096, '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 131 + 7);
  const std::string headerOnly = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
  struct Unusable {
    const char* what;
    std::string current, signedRevision;
    int pages;
  };
  const Unusable cases[] = {
      {"empty", "", "", 0},
      {"garbage", garbage, garbage, 0},
      {"a header only", headerOnly, headerOnly, 0},
      {"current garbage", garbage, good.signedRevision, 0},
      {"signed garbage", good.current, garbage, 1},
  };
  for (const Unusable& c : cases) {
    SCOPED_TRACE(c.what);
    const DrawnPageComparison result = CompareDrawnPages(c.current, c.signedRevision, {});
    EXPECT_FALSE(result.compared);
    EXPECT_FALSE(result.same());
    EXPECT_FALSE(result.problem.empty());
    EXPECT_EQ(result.pages, c.pages);
  }
}

TEST(DrawnPageComparison, LimitsStopTheComparisonRatherThanSkipPages) {
  const DrawnPageComparison large = Compare(Load("large-page"), {});
  EXPECT_FALSE(large.compared);
  EXPECT_NE(large.problem.find("limit"), std::string::npos) << large.problem;

  const Pair extra = Load("extra-page");
  PageDrawLimits onePage;
  onePage.maxPages = 1;
  const DrawnPageComparison many = Compare(extra, {}, onePage);
  EXPECT_FALSE(many.compared);
  EXPECT_NE(many.problem.find("limit"), std::string::npos) << many.problem;

  for (const PageDrawLimits& wrong :
       {PageDrawLimits{0, 10, 100}, PageDrawLimits{72, 0, 100}, PageDrawLimits{72, 10, 0},
        PageDrawLimits{100000, 10, 1}, PageDrawLimits{72, 10, std::int64_t{1} << 62},
        PageDrawLimits{72, 10, 100, 0}}) {
    EXPECT_FALSE(Compare(extra, {}, wrong).compared);
  }
  // The same page at a small budget of pixels: a letter page at 72 dpi is 484,704 pixels.
  PageDrawLimits tight;
  tight.maxPixelsPerPage = 484'704;
  EXPECT_TRUE(Compare(Load("same"), {}, tight).same());
  tight.maxPixelsPerPage = 484'703;
  EXPECT_FALSE(Compare(Load("same"), {}, tight).compared);
}

// The pages of a document together: pages within the limit of one page each, and more pixels
// than the document's limit in all, are not compared, and that is told before any is drawn (the
// ink on page 1 is not found). Within it they are compared as ever.
TEST(DrawnPageComparison, ADocumentBeyondItsPixelsIsNotDrawnAtAll) {
  const Pair three = Load("text-3");  // three letter pages, ink added on page 1
  constexpr std::int64_t kLetterPage = 612 * 792;
  PageDrawLimits limits;
  limits.maxPixelsPerPage = kLetterPage;
  limits.maxPixelsPerDocument = 3 * kLetterPage - 1;
  const DrawnPageComparison over = Compare(three, {}, limits);
  EXPECT_FALSE(over.compared);
  EXPECT_TRUE(over.differences.empty()) << Describe(over);
  EXPECT_EQ(over.pages, 3);
  EXPECT_NE(over.problem.find("the pages come to 1454112 pixels at 72 dpi"), std::string::npos)
      << over.problem;
  EXPECT_NE(over.problem.find("for a document"), std::string::npos) << over.problem;

  limits.maxPixelsPerDocument = 3 * kLetterPage;
  EXPECT_EQ(Describe(Compare(three, {}, limits)), "pixels@1");
  // Pages drawn at other sizes are not drawn, and do not count.
  const Pair resized = Load("page-size");
  limits.maxPixelsPerDocument = kLetterPage;
  EXPECT_EQ(Describe(Compare(resized, {}, limits)), "size@2");
}

// A document encrypted with a user password cannot be drawn without it; one encrypted with an
// owner password only opens for anyone, and is drawn like its plain text.
TEST(DrawnPageComparison, EncryptedDocuments) {
  const fs::path plain = PairDir() / "digit-current.pdf";
  const fs::path locked = PairDir() / "locked.pdf", open = PairDir() / "open.pdf";
  for (const auto& [user, file] : {std::pair{"secret", locked}, std::pair{"", open}}) {
    const std::string command = "qpdf --encrypt " + testsupport::ShellQuote(user) +
                                " owner-secret 256 -- " + testsupport::ShellQuote(plain.string()) +
                                " " + testsupport::ShellQuote(file.string()) + " 2>&1";
    std::string output;
    ASSERT_EQ(testsupport::RunCommand(command, &output), 0) << output;
  }
  const std::string plainBytes = Bytes(plain);
  const DrawnPageComparison refused = CompareDrawnPages(Bytes(locked), plainBytes, {});
  EXPECT_FALSE(refused.compared);
  EXPECT_NE(refused.problem.find("password"), std::string::npos) << refused.problem;

  const DrawnPageComparison drawn = CompareDrawnPages(Bytes(open), plainBytes, {});
  EXPECT_TRUE(drawn.same()) << drawn.problem;
  const DrawnPageComparison changed =
      CompareDrawnPages(Bytes(open), Bytes(PairDir() / "digit-signed.pdf"), {});
  EXPECT_EQ(Describe(changed), "pixels@1");
}

}  // namespace
