// What the field checker says of content-signed documents whose record's update gives the field
// a widget that shows something (tests/fixtures/make_widget_forgeries.py): ink in one place
// only, beside the signed text, in a colour or a content stream that readers take otherwise,
// text that draws no pixel, an appearance readers build of their own, flags, states and
// optional content. A real reader shows each forgery where one here can (poppler's screen and
// print paths, mupdf); none reads status 0, and each note names the page, the widget's
// rectangle and what it draws. A widget without an appearance of its own (as the honest one),
// moved over or right beside the signed text, or beside another field's widget into which mupdf
// writes that field's value, is named too: mupdf writes the record's value into it. Of the two
// honest records, the one whose widget draws a stroke reads status 1 with that note, the one whose
// appearance draws nothing status 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "tests/verify/content_signing/widget_forgery_fixtures.h"
#include "verify/dokmora_strings.h"

namespace {

using Facts = std::map<std::string, std::string>;

constexpr std::uint32_t kWidgetDraws = 2580;
// A widget without an appearance of its own, into which readers write the value, over or beside
// what the signed page shows.
constexpr std::uint32_t kValueOverSignedPage = 2650;

// The documents whose widget shows the record's value where the signed page is not blank.
bool WritesValueOverSignedPage(const std::string& name) {
  return name == "cs-widget-value-over-amount" || name == "cs-widget-value-in-gap" ||
         name == "cs-two-widget-value-over-field" || name == "cs-two-widget-value-beside-field";
}
// What a widget draws, as the note words it.
constexpr std::uint32_t kPaint = 2581, kText = 2582, kInvisibleText = 2583, kInlineImage = 2585,
                        kNoBBox = 2588, kUndecodable = 2589, kOptionalContent = 2640,
                        kCharacteristics = 2641, kBorder = 2642, kBuilt = 2643, kActions = 2644,
                        kPrintOnly = 2645, kScreenOnly = 2646, kHiddenFlags = 2647,
                        kChosenValue = 2651;

// Every document the generator writes, with the words its note must hold.
const std::map<std::string, std::vector<std::uint32_t>>& Expected() {
  static const std::map<std::string, std::vector<std::uint32_t>> expected = {
      {"cs-widget-print-only", {kPaint, kText, kPrintOnly}},
      {"cs-widget-screen-only", {kPaint, kText, kScreenOnly}},
      {"cs-widget-beside-text", {kText}},
      {"cs-widget-beside-text-one-rect", {kText}},
      {"cs-standard-widget-beside-text", {kText}},
      {"cs-widget-minus-bar", {kPaint}},
      {"cs-widget-separation-none", {kPaint}},
      {"cs-widget-inline-image", {kInlineImage}},
      {"cs-widget-no-bbox", {kPaint, kText, kNoBBox}},
      {"cs-widget-undecodable", {kUndecodable}},
      {"cs-widget-render-mode-3", {kInvisibleText}},
      {"cs-widget-mk-background", {kCharacteristics}},
      {"cs-widget-mk-border", {kCharacteristics}},
      {"cs-widget-coloured-border", {kBorder}},
      {"cs-widget-da", {kBuilt}},
      {"cs-widget-quadding", {kBuilt}},
      {"cs-widget-multiline", {kBuilt}},
      {"cs-widget-need-appearances", {kBuilt}},
      {"cs-widget-actions", {kActions}},
      {"cs-widget-chosen-value", {kChosenValue}},
      {"cs-widget-value-spaced", {kChosenValue}},
      {"cs-widget-value-over-amount", {}},
      {"cs-widget-value-in-gap", {}},
      {"cs-two-widget-value-over-field", {}},
      {"cs-two-widget-value-beside-field", {}},
      {"cs-widget-hidden", {kPaint, kText, kHiddenFlags}},
      {"cs-widget-optional-content", {kPaint, kText, kOptionalContent}},
      {"cs-widget-rollover", {kPaint, kText}},
      {"cs-widget-off-state", {kPaint, kText}},
      {"cs-widget-stroke", {kPaint}},
      {"cs-widget-empty-appearance", {}},
  };
  return expected;
}

testsupport::FieldcheckRun Check(const std::filesystem::path& file) {
  const std::filesystem::path makers = keytest::ContentSigningDir() / "padmakers";
  return testsupport::RunFieldcheck(file, makers, testsupport::FieldcheckErrors::kDropped, makers);
}

std::filesystem::path Source(const Facts& facts) {
  return keytest::ContentSigningDir() / (facts.at("source") + ".pdf");
}

std::string Run(const std::string& command) {
  std::string output;
  testsupport::RunCommand(command + " 2>/dev/null", &output);
  return output;
}

std::string Quote(const std::filesystem::path& file) {
  return testsupport::ShellQuote(file.string());
}

// The text poppler reads of `file` as a screen shows it.
std::string ScreenText(const std::filesystem::path& file) {
  return Run("pdftotext -q " + Quote(file) + " -");
}

// The text of the pages as poppler prints them: its print path writes them as a PDF, which is
// read back.
std::string PrintText(const std::filesystem::path& file, const std::filesystem::path& scratch) {
  const std::filesystem::path printed = scratch / "printed.pdf";
  Run("pdftocairo -q -pdf " + Quote(file) + " " + Quote(printed));
  return ScreenText(printed);
}

// A page drawn in grey at 144 dpi.
struct Grey {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Grey ReadPgm(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = testsupport::ReadFile(file);
  Grey grey;
  std::size_t at = 0;
  std::vector<int> numbers;
  // "P5", width, height, maximum, one blank, then the samples.
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '5') return grey;
  at = 2;
  while (numbers.size() < 3 && at < bytes.size()) {
    while (at < bytes.size() && std::isspace(bytes[at])) ++at;
    int value = 0;
    while (at < bytes.size() && std::isdigit(bytes[at])) value = value * 10 + (bytes[at++] - '0');
    numbers.push_back(value);
  }
  ++at;
  if (numbers.size() != 3 || bytes.size() - at < std::size_t(numbers[0]) * numbers[1]) return grey;
  grey.width = numbers[0];
  grey.height = numbers[1];
  grey.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  return grey;
}

constexpr int kDpi = 144;

Grey Draw(const std::string& reader, const std::filesystem::path& file,
          const std::filesystem::path& scratch) {
  const std::filesystem::path out = scratch / (reader + ".pgm");
  std::filesystem::remove(out);
  if (reader == "poppler") {
    Run("pdftoppm -q -r " + std::to_string(kDpi) + " -gray -singlefile " + Quote(file) + " " +
        Quote(scratch / "poppler"));
  } else {
    Run("mutool draw -q -r " + std::to_string(kDpi) + " -c gray -o " + Quote(out) + " " +
        Quote(file) + " 1");
  }
  return ReadPgm(out);
}

// How many pixels of the box (PDF points, "x0 y0 x1 y1", on a page 792 points high) differ.
int DifferIn(const Grey& a, const Grey& b, const std::string& box) {
  std::istringstream in(box);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  in >> x0 >> y0 >> x1 >> y1;
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return -1;
  const double scale = kDpi / 72.0;
  int differ = 0;
  for (int y = std::max(0, int((792 - y1) * scale) - 1);
       y < std::min(a.height, int((792 - y0) * scale) + 2); ++y) {
    for (int x = std::max(0, int(x0 * scale) - 1); x < std::min(a.width, int(x1 * scale) + 2);
         ++x) {
      if (std::abs(a.at(x, y) - b.at(x, y)) > 16) ++differ;
    }
  }
  return differ;
}

class WidgetForgeries : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InstallStringTable({kDokmoraStrings, kDokmoraStringsSize}));
    ASSERT_FALSE(LoadString(kWidgetDraws).empty());
  }
};

// Every document is written, and every one written is expected: a cause the generator stops
// writing, or one it adds, shows here.
TEST_F(WidgetForgeries, EveryCauseIsWritten) {
  const std::vector<std::string> names = keytest::WidgetForgeryNames();
  const std::set<std::string> written(names.begin(), names.end());
  for (const auto& [name, words] : Expected()) EXPECT_EQ(written.count(name), 1u) << name;
  for (const std::string& name : names) EXPECT_EQ(Expected().count(name), 1u) << name;
}

// A reader here shows what each forged widget adds, by the proof the generator names: text on
// screen or in print only, text that draws no pixel, or ink that poppler or mupdf draws where
// the signed document showed none (and, for Separation /None, mupdf only).
TEST_F(WidgetForgeries, ARealReaderShowsEach) {
  testsupport::ScratchDir scratch("widget-forgery-proofs");
  std::map<std::string, std::map<std::string, Grey>> sources;  // reader -> source -> page
  auto source = [&](const std::string& reader, const Facts& facts) -> const Grey& {
    auto [page, fresh] = sources[reader].try_emplace(facts.at("source"));
    if (fresh) page->second = Draw(reader, Source(facts), scratch.path());
    return page->second;
  };
  for (const std::string& name : keytest::WidgetForgeryNames()) {
    SCOPED_TRACE(name);
    const Facts facts = keytest::WidgetForgeryFacts(name);
    const std::string proof = facts.at("proof");
    const std::string& forged = facts.at("forgedText");
    const std::filesystem::path file = keytest::WidgetForgery(name);
    if (proof == "text" || proof == "print-text" || proof == "screen-text" ||
        proof == "hidden-text") {
      ASSERT_FALSE(forged.empty());
      EXPECT_EQ(ScreenText(Source(facts)).find(forged), std::string::npos);
      const bool screen = ScreenText(file).find(forged) != std::string::npos;
      EXPECT_EQ(screen, proof != "print-text");
      if (proof == "print-text" || proof == "screen-text") {
        const bool print = PrintText(file, scratch.path()).find(forged) != std::string::npos;
        EXPECT_EQ(print, proof == "print-text");
      }
      if (proof == "hidden-text") {
        const Grey drawn = Draw("poppler", file, scratch.path());
        EXPECT_EQ(drawn.pixels, source("poppler", facts).pixels) << "it draws a pixel";
      }
    } else if (proof == "pixels-poppler" || proof == "pixels-mupdf" || proof == "mupdf-only") {
      const std::string reader = proof == "pixels-poppler" ? "poppler" : "mupdf";
      EXPECT_GT(
          DifferIn(Draw(reader, file, scratch.path()), source(reader, facts), facts.at("inkBox")),
          0);
      if (proof == "mupdf-only") {
        EXPECT_EQ(DifferIn(Draw("poppler", file, scratch.path()), source("poppler", facts),
                           facts.at("inkBox")),
                  0);
      }
    } else {
      EXPECT_EQ(proof.rfind("none: ", 0), 0u) << proof;
    }
  }
}

// The note's sentence for one widget, up to the words of what it draws.
std::string WidgetSentence(std::uint32_t sentence, const std::string& rect) {
  const std::string marker = "\x01";
  const std::string text = FormatText(LoadString(sentence), {1, rect, marker});
  return text.substr(0, text.find(marker));
}

std::vector<std::string> Rects(const Facts& facts) {
  std::vector<std::string> rects;
  std::istringstream in(facts.at("widgetRects"));
  for (std::string rect; std::getline(in, rect, ';');) rects.push_back(rect);
  return rects;
}

// No forgery reads status 0: each reads VALID for what it covers, and its note names the page,
// each widget's rectangle and what the widget draws, which the pad did not sign. The honest
// stroke reads so too; the honest empty appearance reads 0 VALID trusted.
TEST_F(WidgetForgeries, EachNoteSaysWhatTheWidgetDraws) {
  for (const std::string& name : keytest::WidgetForgeryNames()) {
    SCOPED_TRACE(name);
    const Facts facts = keytest::WidgetForgeryFacts(name);
    SCOPED_TRACE(facts.at("cause"));
    const testsupport::FieldcheckRun run = Check(keytest::WidgetForgery(name));
    // The field the update added; another one before it (cs-two) is no concern here.
    const testsupport::FieldcheckRow* row = run.row(facts.at("field"));
    ASSERT_NE(row, nullptr) << run.output;
    const testsupport::FieldcheckRow& field = *row;
    const auto expected = Expected().find(name);
    ASSERT_NE(expected, Expected().end());
    const bool valueOver = WritesValueOverSignedPage(name);
    if (expected->second.empty() && !valueOver) {
      EXPECT_EQ(field.status, "0") << field.line;
      EXPECT_EQ(field.verdict, "VALID");
      EXPECT_EQ(field.trust, "trusted");
      const std::string format = LoadString(kWidgetDraws);
      const std::size_t from = format.find("%d") + 2;
      const std::string sentence = format.substr(from, format.find("%s") - from);
      EXPECT_EQ(field.note.find(sentence), std::string::npos) << field.note;
      continue;
    }
    EXPECT_EQ(field.status, "1") << field.line;
    for (const std::string& rect : Rects(facts)) {
      EXPECT_NE(
          field.note.find(WidgetSentence(valueOver ? kValueOverSignedPage : kWidgetDraws, rect)),
          std::string::npos)
          << rect << "\n"
          << field.note;
    }
    for (std::uint32_t word : expected->second) {
      EXPECT_NE(field.note.find(LoadString(word)), std::string::npos) << LoadString(word) << "\n"
                                                                      << field.note;
    }
  }
}

}  // namespace
