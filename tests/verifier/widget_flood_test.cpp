// The widget floods (tests/fixtures/make_widget_flood.py): thousands of widgets over the whole
// page, each without an appearance. Poppler draws that many widgets on a page at a cost that
// grows with the square of their number where they name their field as parent (minutes for
// these), so such a page is not drawn: an honest signature over a page that held them reads
// INVALID, since nothing vouches for what the page shows, and fieldcheck says so in bounded
// memory. Where the record's own field has them (a forger's update), the field is no field the
// signing software writes: it reads VALID for what it covers, naming its kids, as quickly. How
// the comparison's own work grows with the widgets is the benchmark's question
// (bench/verify/drawn_page_comparison_bench.cpp, ratio of 8,000 areas to 1).

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "tests/verify/keys/key_fixtures.h"
#include "verify/dokmora_strings.h"

namespace {

namespace fs = std::filesystem;

constexpr bool kSanitized = testsupport::kAddressSanitized;

// The bound the check must keep on this shape.
constexpr long kMemoryLimitKiB = 512 * 1024;

const fs::path& FloodDir() {
  static fs::path folder;
  static std::once_flag once;
  std::call_once(once, [] {
    const fs::path honest = keytest::ContentSigningDir();
    const fs::path root = fs::path(testpaths::kFixtureDir) / "widget-flood";
    folder = root / "documents";
    testsupport::MakeOnce(root, {{"make_widget_flood.py",
                                  {keytest::KeyDir().string(), honest.string(), folder.string()}}});
  });
  return folder;
}

struct FieldcheckAnswer {
  testsupport::MeasuredRun run;
  std::vector<testsupport::FieldcheckRow> rows;
};

// fieldcheck with the trusted pad makers on `file`, in a process of its own whose peak resident
// size is read when it ends.
FieldcheckAnswer Fieldcheck(const fs::path& file) {
  FieldcheckAnswer answer;
  answer.run = testsupport::RunMeasured(
      {std::string(testpaths::kBinDir) + "/fieldcheck", "--pad-makers",
       (keytest::ContentSigningDir() / "padmakers").string(), file.string()});
  answer.rows = testsupport::FieldcheckRows(answer.run.output);
  return answer;
}

TEST(WidgetFlood, APageOfThousandsOfWidgetsIsNotDrawnAndSaysSo) {
  InstallStringTable({kDokmoraStrings, kDokmoraStringsSize});
  const FieldcheckAnswer honest = Fieldcheck(keytest::ContentSigningDir() / "cs-valid.pdf");
  ASSERT_EQ(honest.rows.size(), 1u) << honest.run.output;
  EXPECT_EQ(honest.rows[0].status, "0") << honest.rows[0].note;

  // The honest signature over a page that held the flood before it was signed.
  const FieldcheckAnswer flood = Fieldcheck(FloodDir() / "cs-annotation-flood.pdf");
  const auto facts = keytest::ReadItems(FloodDir() / "cs-annotation-flood.txt");
  EXPECT_EQ(flood.run.exit, 0) << flood.run.output;
  ASSERT_EQ(flood.rows.size(), 1u) << flood.run.output;
  const testsupport::FieldcheckRow& row = flood.rows[0];
  EXPECT_EQ(row.title, honest.rows[0].title);
  EXPECT_EQ(row.status, "2") << row.note;
  EXPECT_EQ(row.verdict, "INVALID") << row.note;
  // The pages were not drawn, and the note says why.
  const std::string notDrawn = LoadString(2565).substr(0, 40);
  EXPECT_NE(row.note.find(notDrawn), std::string::npos) << row.note;
  EXPECT_NE(row.note.find("page 1 holds " + facts.at("annotations") + " annotations"),
            std::string::npos)
      << row.note;
  // The sanitizers' own memory makes the figure meaningless there.
  if (!kSanitized) {
    EXPECT_LT(flood.run.peakKiB, kMemoryLimitKiB);
  }
}

TEST(WidgetFlood, TheRecordsFieldWithThousandsOfWidgetsIsNoFieldTheSoftwareWrites) {
  InstallStringTable({kDokmoraStrings, kDokmoraStringsSize});
  const FieldcheckAnswer flood = Fieldcheck(FloodDir() / "cs-widget-flood.pdf");
  const auto facts = keytest::ReadItems(FloodDir() / "cs-widget-flood.txt");
  EXPECT_EQ(flood.run.exit, 0) << flood.run.output;
  ASSERT_EQ(flood.rows.size(), 1u) << flood.run.output;
  const testsupport::FieldcheckRow& row = flood.rows[0];
  EXPECT_EQ(row.status, "1") << row.note;
  EXPECT_EQ(row.verdict, "VALID") << row.note;
  const std::string kids =
      FormatText(LoadString(2670), {std::stoi(facts.at("fieldObject")), std::string("/Kids")});
  EXPECT_NE(row.note.find(kids), std::string::npos) << row.note;
  if (!kSanitized) {
    EXPECT_LT(flood.run.peakKiB, kMemoryLimitKiB);
  }
}

}  // namespace
