// The walk over a TIFF document's signatures as "Show the signature data" makes it, per
// signature: its place (GetTiffSignature), its block and texts (GetTiffSignatureInfo), the
// block decoded and read as the viewer takes it, through the TIFF signing component over
// documents of tests/fixtures/make_hostile_sources.py with 10 signatures (one page) and with
// 10,000 (1,000 pages of ten). A walk linear in the number of signatures costs each signature
// about the same in both; the ratio of the two times per signature is printed at the end.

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

#include "bench/per_unit_reporter.h"
#include "platform/components/grennix/grennix.h"
#include "platform/components/grennix/tiff_container.h"
#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "verifier/core/encrypted_signature.h"
#include "verifier/core/tiff_signatures.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFew = 10;
constexpr int kMany = 10000;

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Documents {
  fs::path folder;
  std::map<int, std::vector<std::uint8_t>> tiff;  // by number of signatures
  bool ok = false;
  Documents() {
    folder = fs::temp_directory_path() / ("tiff_walk_bench_" + std::to_string(::getpid()));
    const std::string command = "/usr/bin/python3 " + std::string(ORB_SOURCE_DIR) +
                                "/tests/fixtures/make_hostile_sources.py '" + folder.string() +
                                "' --tiff " + std::to_string(kFew) + " " + std::to_string(kMany);
    if (std::system(command.c_str()) != 0) return;
    for (int n : {kFew, kMany}) tiff[n] = ReadFile(folder / ("tiff-" + std::to_string(n) + ".tif"));
    ok = !tiff[kFew].empty() && !tiff[kMany].empty();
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

int PageCount(const std::vector<std::uint8_t>& file) {
  grennix::TiffContainer container;
  if (grennix::ParseTiffContainer(file, container) != grennix::TiffParse::kOk) return 0;
  return static_cast<int>(container.pages.size());
}

// One run over every signature; the number of signatures the viewer could show.
int ShowWalk(components::IGrennix& grennix, const std::vector<std::uint8_t>& file, int pages) {
  dokmora::TiffWalk walk;
  const dokmora::TiffSignatureSource source{&grennix, file, pages, &walk};
  bool anyEncrypted = false, anyHexText = false;
  const int count = dokmora::CollectTiffSignatures(source, anyEncrypted, anyHexText);
  int shown = 0;
  for (int i = 1; i <= count; ++i) {
    int page = -1;
    Rect32 rect;
    bool highlight = false;
    dokmora::GetTiffSignature(source, i, page, &rect, highlight);
    dokmora::TiffSignatureInfo info;
    if (dokmora::GetTiffSignatureInfo(source, i, info) <= 0) break;
    std::vector<std::uint8_t> block;
    if (dokmora::DecodeTiffBlock(info.block, info.kind, block) == 1 &&
        dokmora::IsShowableSignData(block)) {
      ++shown;
    }
  }
  return shown;
}

void BM_TiffShowWalk(benchmark::State& state) {
  Documents& documents = Files();
  if (!documents.ok) {
    state.SkipWithError("the documents could not be made");
    return;
  }
  const int signatures = static_cast<int>(state.range(0));
  const std::vector<std::uint8_t>& file = documents.tiff[signatures];
  components::ComPtr<components::IGrennix> grennix;
  if (FAILED(components::CreateInstance(components::kClsidGrennix, grennix))) {
    state.SkipWithError("no TIFF signing component");
    return;
  }
  const int pages = PageCount(file);
  for (auto _ : state) {
    if (ShowWalk(*grennix, file, pages) != signatures) {
      state.SkipWithError("not every signature was shown");
      return;
    }
  }
  state.counters["signatures"] = signatures;
  state.counters["per_signature"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * signatures,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_TiffShowWalk)->Arg(kFew)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_TiffShowWalk)->Arg(kMany)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PerUnitReporter reporter("signatures");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double few = 0, many = 0;
  if (reporter.Both(kFew, kMany, few, many)) {
    std::printf("time per signature: %.2f us at %d signatures, %.2f us at %d; ratio %.2f\n",
                few * 1e6, kFew, many * 1e6, kMany, many / few);
  }
  benchmark::Shutdown();
  return 0;
}
