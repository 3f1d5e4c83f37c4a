// The widget flood (tests/fixtures/make_widget_flood.py): the honest content-signing document
// whose record's field has 8,000 widgets, each over the whole page and without an appearance.
// Poppler draws that many widgets on a page at a cost that grows with the square of their number
// where they name their field as parent (minutes for these), so such a page is not drawn: the
// field reads INVALID, since nothing vouches for what the page shows, and fieldcheck says so in
// bounded memory. How the comparison's own work grows with the widgets is the benchmark's
// question (bench/verify/drawn_page_comparison_bench.cpp, ratio of 8,000 areas to 1).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/winapi/string_table.h"
#include "support/test_paths.h"
#include "tests/keys/content_signing_fixtures.h"
#include "tests/support/test_support.h"
#include "verify/dokmora_strings.h"

namespace {

namespace fs = std::filesystem;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#elif defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The bound the check must keep on this shape.
constexpr long kMemoryLimitKiB = 512 * 1024;

const fs::path& FloodDir() {
  static fs::path folder;
  static std::once_flag once;
  std::call_once(once, [] {
    const fs::path honest = keytest::ContentSigningDir();
    const fs::path root = fs::path(testpaths::kFixtureDir) / "widget-flood";
    folder = root / "documents";
    testsupport::MakeOnce(root, {{"make_widget_flood.py", {honest.string(), folder.string()}}});
  });
  return folder;
}

struct MeasuredRun {
  int exit = -1;
  std::vector<testsupport::FieldcheckRow> rows;
  std::string output;
  long peakKiB = 0;  // the largest resident size of fieldcheck itself
};

// fieldcheck with the trusted pad makers on `file`, as a child of its own whose peak resident
// size is read when it ends (no other child of the test counts in it).
MeasuredRun Fieldcheck(const fs::path& file, const fs::path& scratch) {
  MeasuredRun run;
  const std::string program = std::string(testpaths::kBinDir) + "/fieldcheck";
  const std::string makers = (keytest::ContentSigningDir() / "padmakers").string();
  const std::string document = file.string();
  const fs::path answer = scratch / (file.stem().string() + ".out");
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY);
    if (out < 0 || null < 0 || ::dup2(out, 1) < 0 || ::dup2(null, 2) < 0) ::_exit(126);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>("--pad-makers"), const_cast<char*>(makers.c_str()),
                               const_cast<char*>(document.c_str()), nullptr};
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (child < 0) return run;
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return run;
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKiB = usage.ru_maxrss;
  const std::vector<std::uint8_t> bytes = testsupport::ReadFile(answer);
  run.output.assign(bytes.begin(), bytes.end());
  std::stringstream in(run.output);
  testsupport::FieldcheckRow row;
  while (std::getline(in, row.line)) {
    std::stringstream columns(row.line);
    for (std::string* column : {&row.title, &row.status, &row.verdict, &row.trust, &row.note}) {
      column->clear();
      std::getline(columns, *column, '\t');
    }
    run.rows.push_back(row);
  }
  return run;
}

TEST(WidgetFlood, APageOfThousandsOfWidgetsIsNotDrawnAndSaysSo) {
  InstallStringTable({kDokmoraStrings, kDokmoraStringsSize});
  testsupport::ScratchDir scratch("widget-flood-runs");
  const MeasuredRun honest =
      Fieldcheck(keytest::ContentSigningDir() / "cs-valid.pdf", scratch.path());
  ASSERT_EQ(honest.rows.size(), 1u) << honest.output;

  const MeasuredRun flood = Fieldcheck(FloodDir() / "cs-widget-flood.pdf", scratch.path());
  EXPECT_EQ(flood.exit, 0) << flood.output;
  ASSERT_EQ(flood.rows.size(), 1u) << flood.output;
  const testsupport::FieldcheckRow& row = flood.rows[0];
  EXPECT_EQ(row.title, honest.rows[0].title);
  EXPECT_EQ(honest.rows[0].status, "0") << honest.rows[0].note;
  EXPECT_EQ(row.status, "2") << row.note;
  EXPECT_EQ(row.verdict, "INVALID") << row.note;
  // The pages were not drawn, and the note says why.
  const std::string notDrawn = LoadString(2565).substr(0, 40);
  EXPECT_NE(row.note.find(notDrawn), std::string::npos) << row.note;
  EXPECT_NE(row.note.find("page 1 holds 8000 annotations"), std::string::npos) << row.note;
  // The sanitizers' own memory makes the figure meaningless there.
  if (!kSanitized) {
    EXPECT_LT(flood.peakKiB, kMemoryLimitKiB);
  }
}

}  // namespace
