// The whole-file seal check (CheckRawFileSeal) over a 64 MiB document, MD5 and SHA-512 form,
// against the bare digest of the same bytes (the hash it has to compute anyway), as a ratio
// measured in the same run (ours / digest; 1.0 = no cost beyond the hash). The marker search
// and the search for the hash's own padding must add little, also over bytes made of the
// padding's pieces (every 55th byte 0x80, zeros between), where every 0x80 is a candidate.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "verify/signatures/document_seal.h"
#include "verify/signatures/md5_checksum.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kDocumentBytes = std::size_t{64} << 20;
constexpr char kMarker[] = "/ondrevikCrypt (";

// A document of `filler` bytes with a seal of the form near its start, sealed as the maker's
// software does (checksum over the file with the placeholder in its place).
std::vector<std::uint8_t> SealedDocument(bool md5, bool padded) {
  std::vector<std::uint8_t> bytes(kDocumentBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = padded ? (i % 55 == 0 ? 0x80 : 0) : static_cast<std::uint8_t>('a' + i % 23);
  }
  const std::size_t size = md5 ? 32 : 128;
  const std::size_t at = 1024;
  std::memcpy(&bytes[at], kMarker, 16);
  std::memcpy(&bytes[at + 16], md5 ? BuildSealPlaceholder32() : BuildSealPlaceholder128(), size);
  bytes[at + 16 + size] = ')';
  const std::string digest = md5 ? CMD5Checksum::GetMD5(bytes.data(), bytes.size())
                                 : Sha512Hex(bytes.data(), bytes.size());
  std::memcpy(&bytes[at + 16], digest.data(), size);
  return bytes;
}

void Measure(benchmark::State& state, bool md5, bool padded) {
  std::vector<std::uint8_t> document = SealedDocument(md5, padded);
  const std::vector<std::uint8_t> original = document;
  double ours = 0, digest = 0;
  for (auto _ : state) {
    std::memcpy(document.data() + 1024, original.data() + 1024, 16 + 129);
    const auto t0 = Clock::now();
    const RawFileSealCheck check = CheckRawFileSeal(document);
    const auto t1 = Clock::now();
    const std::string text = md5 ? CMD5Checksum::GetMD5(document.data(), document.size())
                                 : Sha512Hex(document.data(), document.size());
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(text);
    if (check.result != S_OK) {
      state.SkipWithError("the seal does not hold");
      return;
    }
    ours += std::chrono::duration<double>(t1 - t0).count();
    digest += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio_to_digest"] = ours / digest;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDocumentBytes));
}

void BM_RawFileSealMd5(benchmark::State& state) {
  Measure(state, true, false);
}
void BM_RawFileSealSha512(benchmark::State& state) {
  Measure(state, false, false);
}
void BM_RawFileSealMd5OverPaddingPieces(benchmark::State& state) {
  Measure(state, true, true);
}
void BM_RawFileSealSha512OverPaddingPieces(benchmark::State& state) {
  Measure(state, false, true);
}

}  // namespace

BENCHMARK(BM_RawFileSealMd5)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawFileSealSha512)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawFileSealMd5OverPaddingPieces)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawFileSealSha512OverPaddingPieces)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
