// The drawn-page comparison of a signed revision and its current document (the revision with a
// signature signed into page 1), on documents of 10 and of 100 pages of body text made by
// tests/verify/drawing/make_drawn_pages.py. Pages are drawn (on screen and in print) and compared
// one at a time, so the time per page is about the same for both; the ratio of the two is printed
// at the end. The 10-page document is also compared with 1 and with 8,000 ink areas, each over the
// whole of page 1 (a field with that many widgets): the work per page does not grow with the
// areas, and the ratio of the two times is printed too.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "verify/drawing/drawn_page_comparison.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFew = 10;
constexpr int kMany = 100;
constexpr int kFlood = 8000;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Pair {
  std::string current, signedRevision;
  std::vector<InkArea> areas;
};

struct Documents {
  fs::path folder;
  std::map<int, Pair> pairs;  // by number of pages
  bool ok = false;
  Documents() {
    folder =
        fs::temp_directory_path() / ("drawn_page_comparison_bench_" + std::to_string(::getpid()));
    const std::string script =
        std::string(ORB_SOURCE_DIR) + "/tests/verify/drawing/make_drawn_pages.py";
    for (int pages : {kFew, kMany}) {
      const std::string command = "/usr/bin/python3 '" + script + "' text-pages " +
                                  std::to_string(pages) + " '" + folder.string() + "'";
      if (std::system(command.c_str()) != 0) return;
      const std::string name = "text-" + std::to_string(pages);
      Pair& pair = pairs[pages];
      pair.current = Bytes(folder / (name + "-current.pdf"));
      pair.signedRevision = Bytes(folder / (name + "-signed.pdf"));
      std::ifstream in(folder / (name + ".areas"));
      InkArea area;
      while (in >> area.page >> area.left >> area.bottom >> area.right >> area.top) {
        pair.areas.push_back(area);
      }
      if (pair.current.empty() || pair.signedRevision.empty() || pair.areas.empty()) return;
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

void BM_CompareDrawnPages(benchmark::State& state) {
  Documents& documents = Files();
  if (!documents.ok) {
    state.SkipWithError("the documents could not be made");
    return;
  }
  const int pages = static_cast<int>(state.range(0));
  const Pair& pair = documents.pairs[pages];
  for (auto _ : state) {
    const DrawnPageComparison result =
        CompareDrawnPages(pair.current, pair.signedRevision, pair.areas);
    if (!result.same() || result.pages != pages) {
      state.SkipWithError(("the signed pages do not read the same: " + result.problem).c_str());
      return;
    }
  }
  state.counters["pages"] = pages;
}

// The 10-page document with `widgets` ink areas, each over the whole of page 1, as a field with
// that many widgets gives them.
void BM_CompareWithWidgets(benchmark::State& state) {
  Documents& documents = Files();
  if (!documents.ok) {
    state.SkipWithError("the documents could not be made");
    return;
  }
  const Pair& pair = documents.pairs[kFew];
  const std::vector<InkArea> areas(static_cast<std::size_t>(state.range(0)),
                                   InkArea{1, 0, 0, 612, 792});
  for (auto _ : state) {
    const DrawnPageComparison result = CompareDrawnPages(pair.current, pair.signedRevision, areas);
    if (!result.same() || result.pages != kFew) {
      state.SkipWithError(("the signed pages do not read the same: " + result.problem).c_str());
      return;
    }
  }
  state.counters["pages"] = kFew;
}

// Keeps each run's real time per page, by the run's function and arguments ("BM_X/10").
class PerPageReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
      const auto pages = run.counters.find("pages");
      if (pages == run.counters.end() || pages->second.value <= 0) continue;
      perPage[run.run_name.function_name + "/" + run.run_name.args] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) /
          pages->second.value;
    }
  }

  // The seconds per page of runs `a` and `b`; false when either is missing.
  bool Both(const std::string& a, const std::string& b, double& atA, double& atB) const {
    const auto x = perPage.find(a), y = perPage.find(b);
    if (x == perPage.end() || y == perPage.end() || x->second <= 0) return false;
    atA = x->second;
    atB = y->second;
    return true;
  }

 private:
  std::map<std::string, double> perPage;
};

}  // namespace

BENCHMARK(BM_CompareDrawnPages)->Arg(kFew)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CompareDrawnPages)->Arg(kMany)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CompareWithWidgets)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CompareWithWidgets)->Arg(kFlood)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
  KeepPageImagesInTheHeap();  // as the programs that compare pages do
  benchmark::Initialize(&argc, argv);
  PerPageReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double few = 0, many = 0;
  if (reporter.Both("BM_CompareDrawnPages/" + std::to_string(kFew),
                    "BM_CompareDrawnPages/" + std::to_string(kMany), few, many)) {
    std::printf(
        "time per page (both documents drawn): %.2f ms at %d pages, %.2f ms at %d; "
        "ratio %.2f\n",
        few * 1e3, kFew, many * 1e3, kMany, many / few);
  }
  double one = 0, flood = 0;
  if (reporter.Both("BM_CompareWithWidgets/1", "BM_CompareWithWidgets/" + std::to_string(kFlood),
                    one, flood)) {
    std::printf(
        "time per page with areas over the whole of page 1: %.2f ms with 1 area, %.2f ms with "
        "%d; ratio %.2f\n",
        one * 1e3, flood * 1e3, kFlood, flood / one);
  }
  benchmark::Shutdown();
  return 0;
}
