// What the field checker, and Dokmora up to its first verdict (tests/verifier/first_box_probe.cpp,
// in builds with the programs' windows), cost on documents shaped to make a check cost much, each
// as a ratio to `qpdf --check` of the same file measured in the same run, with both programs'
// peak resident memory:
//   value_bomb           eight content-signing fields whose values name one stream inflating to
//                        60 MiB (make_update_forgeries.py, cs-value-bomb)
//   fields_revisions     100,000 signature fields sharing one value behind 499 empty updates
//                        (make_hostile_pdfs.py, many-fields-revisions)
//   huge_pages           four pages of 6,320 by 6,320 points sharing one content stream, content
//                        signed (make_cost_shapes.py)
//   huge_record          a content-signing record inflating about 96 times to nearly 64 MiB
//                        (make_cost_shapes.py)
// The bound each must keep: within 10 seconds or 1.5 times `qpdf --check`, and within 512 MiB;
// `within_bound` is 1 where the run kept it. The documents are made once, at the start (about a
// minute).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/verify/measured_child.h"

namespace {

namespace fs = std::filesystem;

constexpr double kBoundSeconds = 10;
constexpr double kBoundRatio = 1.5;
constexpr double kBoundMiB = 512;

struct Documents {
  fs::path folder;
  bool ok = false;
  Documents() {
    folder = fs::temp_directory_path() / ("cost_shape_bench_" + std::to_string(::getpid()));
    const std::string scripts = std::string(ORB_SOURCE_DIR) + "/tests/fixtures/";
    const auto run = [&](const std::string& script, const std::vector<std::string>& arguments) {
      std::string command = "/usr/bin/python3 '" + scripts + script + "'";
      for (const std::string& argument : arguments) command += " '" + argument + "'";
      return std::system((command + " >/dev/null").c_str()) == 0;
    };
    const std::string keys = (folder / "keys").string();
    const std::string honest = (folder / "cs").string();
    const std::string signedFields = (folder / "signed").string();
    ok = run("make_key_files.py", {keys}) && run("make_content_signing.py", {keys, honest}) &&
         run("make_signed_field_documents.py", {signedFields}) &&
         run("make_update_forgeries.py", {honest, signedFields, (folder / "forged").string()}) &&
         run("make_cost_shapes.py", {keys, (folder / "shapes").string()}) &&
         run("make_hostile_pdfs.py",
             {(folder / "hostile").string(), "big", "many-fields-revisions"});
  }
  ~Documents() {
    std::error_code error;
    fs::remove_all(folder, error);
  }
  fs::path File(const std::string& shape) const {
    if (shape == "value_bomb") return folder / "forged" / "cs-value-bomb.pdf";
    if (shape == "fields_revisions") return folder / "hostile" / "many-fields-revisions.pdf";
    if (shape == "huge_pages") return folder / "shapes" / "cs-huge-pages.pdf";
    return folder / "shapes" / "cs-huge-record.pdf";
  }
};

Documents& Made() {
  static Documents documents;
  return documents;
}

// Runs `program` with `arguments` as many times as the state asks, then `qpdf --check` on
// `file` once, and reports the two side by side.
void Measure(benchmark::State& state, const std::string& program,
             const std::vector<std::string>& arguments, const fs::path& file) {
  double ours = 0, peak = 0;
  int runs = 0;
  for (auto _ : state) {
    const benchsupport::Measured run = benchsupport::RunMeasuredChild(program, arguments);
    ours += run.seconds;
    peak = std::max(peak, run.peakMiB);
    ++runs;
  }
  const benchsupport::Measured qpdf =
      benchsupport::RunMeasuredChild("qpdf", {"--check", file.string()});
  const double seconds = ours / runs;
  const double ratio = qpdf.seconds > 0 ? seconds / qpdf.seconds : -1;
  state.counters["ours_s"] = seconds;
  state.counters["qpdf_check_s"] = qpdf.seconds;
  state.counters["ratio_to_qpdf_check"] = ratio;
  state.counters["peak_rss_MiB"] = peak;
  state.counters["qpdf_peak_rss_MiB"] = qpdf.peakMiB;
  state.counters["within_bound"] =
      (seconds <= kBoundSeconds || (ratio >= 0 && ratio <= kBoundRatio)) && peak <= kBoundMiB;
}

void BM_Fieldcheck(benchmark::State& state, const char* shape) {
  const Documents& documents = Made();
  if (!documents.ok) {
    state.SkipWithError("the documents could not be made");
    return;
  }
  const fs::path file = documents.File(shape);
  Measure(state, std::string(ORB_BIN_DIR) + "/fieldcheck",
          {"--pad-makers", (documents.folder / "shapes" / "padmakers").string(), file.string()},
          file);
}

void BM_DokmoraFirstBox(benchmark::State& state, const char* shape) {
  const Documents& documents = Made();
  const std::string probe = std::string(ORB_BIN_DIR) + "/first_box_probe";
  if (!documents.ok || !fs::exists(probe)) {
    state.SkipWithError(documents.ok ? "no first_box_probe in this build"
                                     : "the documents could not be made");
    return;
  }
  const fs::path file = documents.File(shape);
  const fs::path profile = documents.folder / "profile";
  fs::create_directories(profile);
  Measure(state, probe, {file.string(), "check", profile.string()}, file);
}

}  // namespace

#define COST_SHAPE(shape, runs)                        \
  BENCHMARK_CAPTURE(BM_Fieldcheck, shape, #shape)      \
      ->Unit(benchmark::kMillisecond)                  \
      ->Iterations(runs);                              \
  BENCHMARK_CAPTURE(BM_DokmoraFirstBox, shape, #shape) \
      ->Unit(benchmark::kMillisecond)                  \
      ->Iterations(runs)

COST_SHAPE(value_bomb, 3);
COST_SHAPE(fields_revisions, 2);
COST_SHAPE(huge_pages, 3);
COST_SHAPE(huge_record, 3);

BENCHMARK_MAIN();
