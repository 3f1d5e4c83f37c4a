// The field checker's status 0 against three readers the verdict does not use (poppler, mupdf
// and pdf.js), over mutations of the honest content-signed documents, of their field's widget,
// and of the field's tree, the kinds of its values, its type and its entries
// (tests/fixtures/check_mutations.py): whenever a field reads status 0, every reader draws every
// page on screen, prints it and extracts its text exactly as it does for the revision before the
// record's update (or the honest document, whose field mupdf draws a line of the record into).
// No ink is allowed anywhere, the widget included, but for what the honest field shows in mupdf
// (tests/fixtures/value_allowance.py): the honest record's value written into a widget without
// an appearance of its own, on blank paper.
//
// The mutations follow from a fixed seed, so a run is repeatable. A few dozen of the whole mix
// run here; set ORB_MUTATIONS to run that many per document instead (thousands for a search by
// hand, see the script's text for a long run's command line), and ORB_MUTATION_SEED for other
// ones. Each case that breaks the rule is printed with its mutation and kept, with a note and the
// command that replays it, in the test's findings folder under the build's fixtures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"

namespace {

constexpr const char* kMutationsPerDocument = "40";

std::string Environment(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

bool HasLine(const std::string& output, const std::string& line) {
  std::stringstream in(output);
  std::string read;
  while (std::getline(in, read)) {
    if (read == line) return true;
  }
  return false;
}

TEST(ContentSigningMutations, StatusZeroMeansEveryReaderShowsTheSignedRevision) {
  const std::filesystem::path documents = keytest::ContentSigningDir();
  const std::filesystem::path findings =
      std::filesystem::path(testpaths::kFixtureDir) / "content-signing-mutation-findings";
  std::filesystem::remove_all(findings);
  std::string output;
  const int exit = testsupport::RunFixtureScript(
      "check_mutations.py",
      {"--fieldcheck", std::string(testpaths::kBinDir) + "/fieldcheck", "--pad-makers",
       (documents / "padmakers").string(), "--documents", documents.string(), "--count",
       Environment("ORB_MUTATIONS", kMutationsPerDocument), "--jobs", "2", "--findings",
       findings.string(), "cs-valid", "cs-standard-sha256"},
      &output);
  EXPECT_EQ(exit, 0) << output;
  // The honest documents themselves read status 0 and every reader shows them, on screen, in
  // print and as text: the rule was checked on real cases, not passed by reading nothing.
  EXPECT_TRUE(HasLine(output, "unmutated cs-valid: status 0, every reader agrees")) << output;
  EXPECT_TRUE(HasLine(output, "unmutated cs-standard-sha256: status 0, every reader agrees"))
      << output;
  EXPECT_NE(output.find("summary: mutations "), std::string::npos) << output;
}

// The one thing mupdf may show beyond the signed revision, checked on pages made for it: the
// honest value's ink inside the widget's rectangle where the signed page is blank 12 points
// around it, and its line of text; one pixel, one point or one character further is a finding.
TEST(ContentSigningMutations, MupdfMayShowOnlyTheHonestValueOnBlankPaper) {
  std::string output;
  const int exit = testsupport::RunFixtureScript("value_allowance.py", {"--self-test"}, &output);
  EXPECT_EQ(exit, 0) << output;
  EXPECT_TRUE(HasLine(output, "value allowance: holds")) << output;
}

}  // namespace
