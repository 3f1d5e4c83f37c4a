// How long the field checker takes on documents built to keep a check busy
// (tests/fixtures/make_hostile_pdfs.py at full size), each as a ratio to `qpdf --check` of the
// same file measured in the same run (reading the document once, as any PDF reader must), with
// the seconds per MiB of the file and the checker's peak resident memory.
//
// The shapes: 3 MB of escaped blanks in a signature dictionary's /Filter, an object stream
// inflating to 1 GiB, 100,000 signature fields sharing one signed value (as is, and behind 499
// empty updates), 20,000 numbered bio-data parts written as literal strings starting with '<'.
//
// The forms of 100,000 fields are also opened in Dokmora and checked up to the first field's
// verdict (tests/verifier/first_box_probe.cpp, in builds with the programs' windows), against
// the same `qpdf --check`.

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

struct Shapes {
  fs::path folder;
  bool ok = false;
  Shapes() {
    folder = fs::temp_directory_path() / ("hostile_bench_" + std::to_string(::getpid()));
    ok = std::system(("/usr/bin/python3 " + std::string(ORB_SOURCE_DIR) +
                      "/tests/fixtures/make_hostile_pdfs.py '" + folder.string() + "' big")
                         .c_str()) == 0;
  }
  ~Shapes() {
    std::error_code error;
    fs::remove_all(folder, error);
  }
};

Shapes& Files() {
  static Shapes shapes;
  return shapes;
}

using benchsupport::Measured;

// Runs `program` on `file` (output discarded) and reads its own time and peak memory.
Measured RunChecker(const std::string& program, const std::vector<std::string>& arguments) {
  return benchsupport::RunMeasuredChild(program, arguments);
}

void BM_FieldcheckOnHostileShape(benchmark::State& state, const char* file) {
  Shapes& shapes = Files();
  if (!shapes.ok) {
    state.SkipWithError("the documents could not be made");
    return;
  }
  const fs::path path = shapes.folder / file;
  double ours = 0, peak = 0;
  int runs = 0;
  for (auto _ : state) {
    const Measured run = RunChecker(std::string(ORB_BIN_DIR) + "/fieldcheck", {path.string()});
    ours += run.seconds;
    peak = std::max(peak, run.peakMiB);
    ++runs;
  }
  const Measured qpdf = RunChecker("qpdf", {"--check", path.string()});
  const double mebibytes = static_cast<double>(fs::file_size(path)) / (1 << 20);
  state.counters["ours_s"] = ours / runs;
  state.counters["qpdf_check_s"] = qpdf.seconds;
  state.counters["ratio_to_qpdf_check"] = qpdf.seconds > 0 ? (ours / runs) / qpdf.seconds : -1;
  state.counters["s_per_MiB"] = (ours / runs) / mebibytes;
  state.counters["peak_rss_MiB"] = peak;
  state.counters["qpdf_peak_rss_MiB"] = qpdf.peakMiB;
}

// Dokmora opening `file` and running `command` up to its first message box.
void BM_DokmoraFirstBox(benchmark::State& state, const char* file, const char* command) {
  Shapes& shapes = Files();
  const std::string probe = std::string(ORB_BIN_DIR) + "/first_box_probe";
  if (!shapes.ok || !fs::exists(probe)) {
    state.SkipWithError(shapes.ok ? "no first_box_probe in this build"
                                  : "the documents could not be made");
    return;
  }
  const fs::path path = shapes.folder / file;
  const fs::path profile = shapes.folder / "profile";
  fs::create_directories(profile);
  double ours = 0, peak = 0;
  int runs = 0;
  for (auto _ : state) {
    const Measured run = RunChecker(probe, {path.string(), command, profile.string()});
    ours += run.seconds;
    peak = std::max(peak, run.peakMiB);
    ++runs;
  }
  const Measured qpdf = RunChecker("qpdf", {"--check", path.string()});
  state.counters["ours_s"] = ours / runs;
  state.counters["qpdf_check_s"] = qpdf.seconds;
  state.counters["ratio_to_qpdf_check"] = qpdf.seconds > 0 ? (ours / runs) / qpdf.seconds : -1;
  state.counters["peak_rss_MiB"] = peak;
  state.counters["qpdf_peak_rss_MiB"] = qpdf.peakMiB;
}

}  // namespace

BENCHMARK_CAPTURE(BM_FieldcheckOnHostileShape, filter_blanks, "filter-blanks.pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FieldcheckOnHostileShape, bio_parts, "bio-parts.pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FieldcheckOnHostileShape, objstm_bomb, "objstm-bomb.pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FieldcheckOnHostileShape, many_fields, "many-fields.pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_FieldcheckOnHostileShape, many_fields_revisions, "many-fields-revisions.pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_DokmoraFirstBox, many_fields_check, "many-fields.pdf", "check")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_DokmoraFirstBox, many_fields_revisions_check, "many-fields-revisions.pdf",
                  "check")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_MAIN();
