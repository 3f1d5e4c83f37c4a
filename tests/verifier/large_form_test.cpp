// Dokmora on a form of 100,000 signature fields sharing one value, as is and behind 499 empty
// updates (tests/fixtures/make_hostile_pdfs.py): opening it and checking it come to the first
// field's verdict within 512 MiB, reading the form once (the opening, its content-signing scan and
// the check share that reading). Each runs in a process of its own (tests/verifier/
// first_box_probe.cpp), whose peak memory is its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verifier/gui_harness.h"

namespace {

using namespace verifiertest;

constexpr bool kSanitized = testsupport::kAddressSanitized;

// qpdf itself needs about 400 MiB to read every field dictionary of such a form.
constexpr long kMemoryLimitKiB = 512 * 1024;

const std::filesystem::path& Folder() {
  static std::filesystem::path folder;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::filesystem::path root =
        std::filesystem::path(testpaths::kFixtureDir) / "large-forms";
    folder = root / "files";
    testsupport::MakeOnce(root,
                          {{"make_hostile_pdfs.py",
                            {folder.string(), "big", "many-fields", "many-fields-revisions"}}});
  });
  return folder;
}

struct Case {
  const char* file;
  const char* command;
  std::string first;  // how the first box begins
};

TEST(LargeForms, TheFirstBoxComesWithinBoundedMemory) {
  const std::string changed = "--- C H A N G E D   A F T E R   S I G N I N G ----";
  const std::string valid = "-- V A L I D";  // a verdict with notes (an untrusted signer)
  const Case cases[] = {
      {"many-fields.pdf", "open", ""},
      {"many-fields.pdf", "check", valid},
      {"many-fields.pdf", "show", Text(2054, {"Sig1"})},
      {"many-fields-revisions.pdf", "check", changed},
      {"many-fields-revisions.pdf", "export", ""},
  };
  GuiApp();  // the string table of the expected texts
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.command);
    testsupport::ScratchDir profile("large-forms-profile");
    const std::filesystem::path file = Folder() / c.file;
    const testsupport::MeasuredRun run =
        testsupport::RunMeasured({std::string(testpaths::kBinDir) + "/first_box_probe",
                                  file.string(), c.command, profile.path().string()});
    ASSERT_EQ(run.exit, 0) << run.output;
    if (std::string(c.command) == "open") {
      EXPECT_EQ(run.output, file.string() + "\n");
    } else if (std::string(c.command) == "export") {
      EXPECT_NE(run.output.find("Sig1"), std::string::npos) << run.output;
    } else {
      EXPECT_NE(run.output.find(c.first), std::string::npos) << run.output.substr(0, 300);
      if (std::string(c.command) == "check") {
        EXPECT_NE(run.output.find("Signature field: Sig1\n"), std::string::npos) << run.output;
      }
    }
    // The sanitizers' own memory makes the figure meaningless there.
    if (!kSanitized) {
      EXPECT_LT(run.peakKiB, kMemoryLimitKiB);
    }
  }
}

}  // namespace
