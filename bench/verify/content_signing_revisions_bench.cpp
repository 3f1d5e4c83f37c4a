// The content-signing check of a document as the integrity check and the field checker make it
// (its fields read through the PDF library, the file read for its revisions, each field's place
// and update found and its record judged), on the honest content-signed document of
// tests/fixtures/make_content_signing.py with its record behind empty updates
// (tests/fixtures/pad_revisions.py): 10 revisions and 500. The revisions are read from the
// cross-reference chain in one pass, so the time per revision is about the same in both, or less
// at 500 where the record's own check weighs less; the ratio of the two is printed at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench/per_unit_reporter.h"
#include "platform/pdflib/pdf_library_binding.h"
#include "verify/content_signing/content_signing_check.h"
#include "verify/content_signing/content_signing_fields.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFew = 10;
constexpr int kMany = 500;

bool Run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

struct Documents {
  fs::path folder;
  std::map<int, fs::path> padded;  // by number of revisions
  bool ok = false;
  Documents() {
    folder = fs::temp_directory_path() /
             ("content_signing_revisions_bench_" + std::to_string(::getpid()));
    const std::string scripts = std::string(ORB_SOURCE_DIR) + "/tests/fixtures/";
    const fs::path keys = folder / "keys", honest = folder / "honest";
    if (!Run("/usr/bin/python3 " + scripts + "make_key_files.py '" + keys.string() +
             "' > /dev/null") ||
        !Run("/usr/bin/python3 " + scripts + "make_content_signing.py '" + keys.string() + "' '" +
             honest.string() + "' > /dev/null")) {
      return;
    }
    // The original document and the record's update stand around the empty updates.
    for (int revisions : {kFew, kMany}) {
      padded[revisions] = folder / ("padded-" + std::to_string(revisions) + ".pdf");
      if (!Run("/usr/bin/python3 " + scripts + "pad_revisions.py '" +
               (honest / "cs-valid.pdf").string() + "' '" + padded[revisions].string() + "' " +
               std::to_string(revisions - 2))) {
        return;
      }
    }
    ok = true;
  }
  ~Documents() {
    std::error_code error;
    fs::remove_all(folder, error);
  }
};

Documents& Files() {
  static Documents documents;
  return documents;
}

void BM_ContentSigningCheck(benchmark::State& state) {
  Documents& documents = Files();
  if (!documents.ok) {
    state.SkipWithError("the documents could not be made");
    return;
  }
  const int revisions = static_cast<int>(state.range(0));
  const fs::path& document = documents.padded[revisions];
  pdflib::PdfLibraryBinding library;
  if (!library.usable()) {
    state.SkipWithError("no PDF library");
    return;
  }
  SignatureFieldInfo record;
  for (auto _ : state) {
    if (library.LoadFromFile(document) != 1) {
      state.SkipWithError("the document cannot be loaded");
      return;
    }
    const int loaded = library.SelectedDocument();
    std::vector<ContentSigningFieldRecord> fields = ReadContentSigningFields(library);
    LocateContentSigningRevisions(document, fields, library);
    const std::vector<ContentSigningJudgement> judged =
        JudgeContentSigningFields(fields, document, record);
    library.RemoveDocument(loaded);
    if (judged.size() != 1 || judged[0].standing != ContentSigningStanding::kValid ||
        fields[0].place.revisions != revisions) {
      state.SkipWithError("the record does not read valid in the last of its revisions");
      return;
    }
  }
  state.counters["revisions"] = revisions;
}

}  // namespace

BENCHMARK(BM_ContentSigningCheck)->Arg(kFew)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ContentSigningCheck)->Arg(kMany)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PerUnitReporter reporter("revisions");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double few = 0, many = 0;
  if (reporter.Both(kFew, kMany, few, many)) {
    std::printf("time per revision: %.1f us at %d revisions, %.1f us at %d; ratio %.2f\n",
                few * 1e6, kFew, many * 1e6, kMany, many / few);
  }
  benchmark::Shutdown();
  return 0;
}
