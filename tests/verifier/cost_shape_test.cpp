// Documents shaped to make a check cost much, each checked by fieldcheck and, where the programs'
// windows are built, opened in Dokmora and checked up to its first verdict
// (tests/verifier/first_box_probe.cpp), every run in a process of its own whose peak memory is its
// own:
//   - eight content-signing fields whose values all name one stream that inflates to 60 MiB
//     (cs-value-bomb of tests/fixtures/make_update_forgeries.py);
//   - 100,000 signature fields sharing one value behind 499 empty updates
//     (many-fields-revisions of tests/fixtures/make_hostile_pdfs.py);
//   - a content-signed document of four pages of 6,320 by 6,320 points that share one content
//     stream, and a record whose XML inflates about 96 times to nearly 64 MiB
//     (tests/fixtures/make_cost_shapes.py).
// Each comes to its verdict within 512 MiB, and says what it says. The time is the benchmark's
// question (bench/verify/cost_shape_bench.cpp, as a ratio to `qpdf --check` of the same file);
// here a generous bound only tells a hang from a slow machine.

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
#include "tests/verify/content_signing/forgery_fixtures.h"
#include "tests/verify/keys/key_fixtures.h"
#include "verifier/integrity/field_verification.h"
#include "verify/dokmora_strings.h"

namespace {

namespace fs = std::filesystem;

constexpr bool kSanitized = testsupport::kAddressSanitized;
constexpr long kMemoryLimitKiB = 512 * 1024;
// Far beyond what any of them takes (a few seconds), even under the sanitizers on a busy machine.
constexpr double kHangSeconds = 300;

const fs::path& LargeForms() {
  static fs::path folder;
  static std::once_flag once;
  std::call_once(once, [] {
    // Made as tests/verifier/large_form_test.cpp makes it, so that both share one making.
    const fs::path root = fs::path(testpaths::kFixtureDir) / "large-forms";
    folder = root / "files";
    testsupport::MakeOnce(root,
                          {{"make_hostile_pdfs.py",
                            {folder.string(), "big", "many-fields", "many-fields-revisions"}}});
  });
  return folder;
}

const fs::path& ShapeDir() {
  static fs::path folder;
  static std::once_flag once;
  std::call_once(once, [] {
    const fs::path keys = keytest::KeyDir();
    const fs::path root = fs::path(testpaths::kFixtureDir) / "cost-shapes";
    folder = root / "documents";
    testsupport::MakeOnce(root, {{"make_cost_shapes.py", {keys.string(), folder.string()}}});
  });
  return folder;
}

std::string Text(std::uint32_t id, std::initializer_list<FormatArg> args = {}) {
  return FormatText(LoadString(id), args);
}

struct Shape {
  const char* name;
  fs::path file;
  // What fieldcheck says: its exit status and, for every row, its status and verdict.
  int exit;
  const char* status;
  const char* verdict;
  // A part of every row's note, and of Dokmora's first box.
  std::string note;
  std::string firstBox;
};

std::vector<Shape> Shapes() {
  const fs::path value = keytest::Forgery("cs-value-bomb");
  const auto bomb = keytest::ForgeryFacts("cs-value-bomb");
  const auto pages = keytest::ReadItems(ShapeDir() / "cs-huge-pages.txt");
  const long long side = std::stoll(pages.at("pageSide"));
  const std::string pixels = std::to_string(std::stoll(pages.at("pages")) * side * side);
  const std::string notDrawn = Text(2565, {"the pages come to " + pixels + " pixels at 72 dpi"});
  return {
      {"value shared by eight fields", value, 5, "4", "DAMAGED", dokmora::DamagedFieldNote(),
       Text(2382, {bomb.at("field")})},
      {"100,000 fields behind 499 updates", LargeForms() / "many-fields-revisions.pdf", 0, "1",
       "VALID", "The signature is valid for what it covers: revision 1 of ",
       "--- C H A N G E D   A F T E R   S I G N I N G ----"},
      {"four pages of 6,320 points", ShapeDir() / "cs-huge-pages.pdf", 0, "2", "INVALID",
       notDrawn.substr(0, notDrawn.find(" pixels at 72 dpi") + 17), "--- I N V A L I D ----"},
      {"a record of 64 MiB", ShapeDir() / "cs-huge-record.pdf", 0, "0", "VALID", Text(2421),
       "--- V A L I D ----"},
  };
}

void ExpectBounded(const testsupport::MeasuredRun& run) {
  EXPECT_LT(run.seconds, kHangSeconds);
  // The sanitizers' own memory makes the figure meaningless there.
  if (!kSanitized) {
    EXPECT_LT(run.peakKiB, kMemoryLimitKiB);
  }
}

class CostShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallStringTable({kDokmoraStrings, kDokmoraStringsSize});
    SetLanguage(Language::English);
  }
};

TEST_F(CostShapes, TheFieldCheckerComesToItsVerdictsWithinBoundedMemory) {
  // The record of 64 MiB is what its file claims to be: within the record's bounds, and close
  // to them.
  const auto record = keytest::ReadItems(ShapeDir() / "cs-huge-record.txt");
  EXPECT_LT(std::stoll(record.at("xmlLength")), 64ll << 20);
  EXPECT_GT(std::stoll(record.at("xmlLength")), 60ll << 20);
  EXPECT_GT(std::stoll(record.at("xmlLength")), 90 * std::stoll(record.at("compressedLength")));
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    const testsupport::MeasuredRun run =
        testsupport::RunMeasured({std::string(testpaths::kBinDir) + "/fieldcheck", "--pad-makers",
                                  (ShapeDir() / "padmakers").string(), shape.file.string()});
    EXPECT_EQ(run.exit, shape.exit) << run.output.substr(0, 2000);
    const std::vector<testsupport::FieldcheckRow> rows = testsupport::FieldcheckRows(run.output);
    ASSERT_FALSE(rows.empty()) << run.output.substr(0, 2000);
    for (const testsupport::FieldcheckRow& row : rows) {
      SCOPED_TRACE(row.title);
      EXPECT_EQ(row.status, shape.status) << row.note;
      EXPECT_EQ(row.verdict, shape.verdict) << row.note;
      EXPECT_NE(row.note.find(shape.note), std::string::npos) << row.note;
    }
    ExpectBounded(run);
  }
}

TEST_F(CostShapes, DokmoraComesToItsFirstVerdictWithinBoundedMemory) {
  const std::string probe = std::string(testpaths::kBinDir) + "/first_box_probe";
  if (!fs::exists(probe)) GTEST_SKIP() << "built without the programs' windows";
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    testsupport::ScratchDir profile("cost-shapes-profile");
    const testsupport::MeasuredRun run =
        testsupport::RunMeasured({probe, shape.file.string(), "check", profile.path().string()});
    ASSERT_EQ(run.exit, 0) << run.output.substr(0, 2000);
    EXPECT_NE(run.output.find(shape.firstBox), std::string::npos) << run.output.substr(0, 2000);
    ExpectBounded(run);
  }
}

}  // namespace
