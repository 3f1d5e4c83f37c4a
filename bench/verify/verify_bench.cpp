// Benchmarks of the verification layer's hot paths, each with its baseline measured in the same
// run and reported as a ratio (ours / baseline; below 1 is faster):
//  - hash 1 (CreateHashFromPDFFile, SHA-256) over a 512 MiB file against `openssl dgst -sha256`
//    of the same file;
//  - the check of one detached CMS signature over a 200 MiB PDF (VerifyPdfSignatureDictionary)
//    against `pdfsig -nocert` on the same file, and against its limit: one SHA-256 pass over the
//    same two byte ranges, read here with plain 1 MiB reads ("ratio_to_one_hash"); a check
//    cannot be faster than hashing what the signature covers once.
// The big files are made in a temporary folder at start and removed at the end. The peak
// resident memory of this process is reported too: the ranges are streamed, so it stays far
// below the file sizes.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "verify/keys/document_hash.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/byte_range.h"
#include "verify/signatures/pdf_signature_dictionary.h"
#include "verify/text_convert.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kHashFileMiB = 512;
constexpr int kSignedPdfMiB = 200;

struct BigFiles {
  fs::path folder;
  fs::path hashFile;
  fs::path signedPdf;
  std::u16string dictionary;
  bool ok = false;

  BigFiles() {
    folder = fs::temp_directory_path() / ("verify_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    hashFile = folder / "big.bin";
    signedPdf = folder / "big-signed.pdf";
    std::ofstream out(hashFile, std::ios::binary);
    std::vector<char> chunk(1 << 20);
    std::mt19937_64 random(42);
    for (std::uint64_t i = 0; i < kHashFileMiB; ++i) {
      for (std::size_t k = 0; k < chunk.size(); k += 8) {
        const std::uint64_t value = random();
        std::memcpy(&chunk[k], &value, 8);
      }
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    out.close();
    const std::string command = std::string("/usr/bin/python3 ") + ORB_SOURCE_DIR +
                                "/tests/fixtures/make_signed_pdfs.py big '" + signedPdf.string() +
                                "' " + std::to_string(kSignedPdfMiB);
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
      ok = ::pclose(pipe) == 0;
    }
    while (!text.empty() && (text.back() == '\n')) text.pop_back();
    dictionary = BytesToChars(text);
  }
  ~BigFiles() {
    std::error_code error;
    fs::remove_all(folder, error);
  }
};

BigFiles& Files() {
  static BigFiles files;
  return files;
}

double SecondsOf(const std::string& command) {
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return status == 0 ? seconds : -1.0;
}

// One SHA-256 pass over the two ranges the dictionary names: the limit of a check.
double SecondsOfOneHash(const fs::path& file, const std::u16string& dictionary) {
  const std::size_t at = dictionary.find(u"/ByteRange");
  if (at == std::u16string::npos) return -1;
  std::size_t open = dictionary.find(u'[', at);
  const std::optional<ByteRanges> ranges =
      open == std::u16string::npos
          ? std::nullopt
          : ParseByteRange(std::u16string_view(dictionary).substr(open + 1));
  if (!ranges) return -1;
  const auto start = Clock::now();
  FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return -1;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  std::vector<unsigned char> buffer(1 << 20);
  bool ok = true;
  for (auto [offset, length] : {std::pair{ranges->a, ranges->b}, std::pair{ranges->c, ranges->d}}) {
    ok = ok && fseeko(in, offset, SEEK_SET) == 0;
    while (ok && length > 0) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::int64_t>(length, std::int64_t{1} << 20));
      ok = std::fread(buffer.data(), 1, want, in) == want;
      EVP_DigestUpdate(context, buffer.data(), want);
      length -= static_cast<std::int64_t>(want);
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context, digest, &size);
  benchmark::DoNotOptimize(digest);
  EVP_MD_CTX_free(context);
  std::fclose(in);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return ok ? seconds : -1;
}

double PeakResidentMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_Hash1AgainstOpenSsl(benchmark::State& state) {
  BigFiles& files = Files();
  SignatureFieldInfo record;
  record.contentLength = static_cast<std::uint32_t>(
      kHashFileMiB << 20 > 0xFFFFFFFFu ? 0xFFFFFFFFu : kHashFileMiB << 20);
  double ours = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (CreateHashFromPDFFile(record, files.hashFile, 32) != S_OK) {
      state.SkipWithError("CreateHashFromPDFFile failed");
      return;
    }
    ours += std::chrono::duration<double>(Clock::now() - start).count();
    ++runs;
  }
  const double openssl =
      SecondsOf("openssl dgst -sha256 '" + files.hashFile.string() + "' > /dev/null");
  state.counters["ours_s"] = ours / runs;
  state.counters["openssl_s"] = openssl;
  state.counters["ratio_to_openssl"] = openssl > 0 ? (ours / runs) / openssl : -1;
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
  state.SetBytesProcessed(static_cast<std::int64_t>(runs) * record.contentLength);
}

void BM_SignatureCheckAgainstPdfsig(benchmark::State& state) {
  BigFiles& files = Files();
  if (!files.ok) {
    state.SkipWithError("the signed PDF could not be made");
    return;
  }
  double ours = 0, oneHash = 0;
  int runs = 0;
  for (auto _ : state) {
    oneHash += SecondsOfOneHash(files.signedPdf, files.dictionary);
    SignatureFieldInfo record;
    bool valid = false;
    const auto start = Clock::now();
    VerifyPdfSignatureDictionary(record, files.signedPdf, files.dictionary, valid);
    ours += std::chrono::duration<double>(Clock::now() - start).count();
    ++runs;
    if (!valid) {
      state.SkipWithError("the signature did not verify");
      return;
    }
  }
  const double pdfsig =
      SecondsOf("pdfsig -nocert '" + files.signedPdf.string() + "' > /dev/null 2>&1");
  state.counters["ours_s"] = ours / runs;
  state.counters["pdfsig_s"] = pdfsig;
  state.counters["ratio_to_pdfsig"] = pdfsig > 0 ? (ours / runs) / pdfsig : -1;
  state.counters["one_hash_s"] = oneHash / runs;
  const double size = static_cast<double>(fs::file_size(files.signedPdf));
  state.counters["ours_MBps"] = size * runs / ours / 1e6;
  state.counters["one_hash_MBps"] = oneHash > 0 ? size * runs / oneHash / 1e6 : -1;
  state.counters["ratio_to_one_hash"] = oneHash > 0 ? ours / oneHash : -1;
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
  state.SetBytesProcessed(static_cast<std::int64_t>(runs) *
                          static_cast<std::int64_t>(fs::file_size(files.signedPdf)));
}

}  // namespace

BENCHMARK(BM_Hash1AgainstOpenSsl)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SignatureCheckAgainstPdfsig)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
