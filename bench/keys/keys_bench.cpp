// Decrypting 1 MiB of key-encrypted bio data: 4,096 RSA blocks under a 2048-bit key, the first
// half PKCS #1 v1.5 and the second half OAEP (SHA-1), as DecryptBioDataWithKeyFile takes them
// from a PKCS #12 key file (v1.5 first, OAEP from the first block that needs it).
//
// BM_DecryptBioDataWithKeyFile: ours, the PKCS #12 import included. BM_EvpKnownPadding: the same
// blocks through OpenSSL's EVP_PKEY_decrypt with each block's padding known beforehand (what
// `openssl pkeyutl -decrypt` does for one block). Counters: "ms_per_MiB"; ours also reports
// "pkeyutl_ms", `openssl pkeyutl -decrypt` run over every block of the same MiB (one process
// per block, as the command decrypts one block a call) timed once in the same run, and
// "ratio_to_pkeyutl" = our time / pkeyutl_ms (below 1 is faster).

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "verify/keys/bio_decryption.h"
#include "verify/signature_field_info.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBlocks = 4096;  // 4,096 x 256 bytes = 1 MiB
constexpr std::size_t kBlockLength = 256;

std::vector<std::uint8_t> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

struct Blocks {
  fs::path folder;
  std::vector<std::uint8_t> pkcs12;
  std::vector<std::uint8_t> ciphertext;
  std::vector<std::uint8_t> plaintext;
  EVP_PKEY* key = nullptr;
  double pkeyutlMs = 0;

  Blocks() {
    folder = fs::temp_directory_path() / ("keys_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder / "blocks");
    const std::string f = folder.string();
    Run("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + f + "/key.pem -out " + f +
        "/cert.pem -subj /CN=bench -days 1 2>/dev/null");
    Run("openssl pkcs12 -export -inkey " + f + "/key.pem -in " + f + "/cert.pem -passout " +
        "pass:bench -out " + f + "/key.p12");
    pkcs12 = ReadAll(folder / "key.p12");
    FILE* pem = std::fopen((folder / "key.pem").c_str(), "r");
    key = PEM_read_PrivateKey(pem, nullptr, nullptr, nullptr);
    std::fclose(pem);

    std::mt19937 random(7);
    for (std::size_t i = 0; i < kBlocks; ++i) {
      const bool oaep = i >= kBlocks / 2;
      std::vector<std::uint8_t> chunk(oaep ? kBlockLength - 42 : kBlockLength - 11);
      for (auto& byte : chunk) byte = static_cast<std::uint8_t>(random());
      std::vector<std::uint8_t> block(kBlockLength);
      std::size_t length = block.size();
      EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
      EVP_PKEY_encrypt_init(context);
      EVP_PKEY_CTX_set_rsa_padding(context, oaep ? RSA_PKCS1_OAEP_PADDING : RSA_PKCS1_PADDING);
      EVP_PKEY_encrypt(context, block.data(), &length, chunk.data(), chunk.size());
      EVP_PKEY_CTX_free(context);
      plaintext.insert(plaintext.end(), chunk.begin(), chunk.end());
      ciphertext.insert(ciphertext.end(), block.begin(), block.end());
      char name[32];
      std::snprintf(name, sizeof name, "%s%05zu", oaep ? "oaep" : "v15", i);
      std::ofstream(folder / "blocks" / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(block.data()),
                 static_cast<std::streamsize>(block.size()));
    }

    // openssl pkeyutl over the same blocks, each with its padding.
    const auto start = Clock::now();
    Run("cd " + f + "/blocks && for b in v15*; do openssl pkeyutl -decrypt -inkey ../key.pem " +
        "-pkeyopt rsa_padding_mode:pkcs1 -in $b -out /dev/null || exit 1; done && for b in "
        "oaep*; " +
        "do openssl pkeyutl -decrypt -inkey ../key.pem -pkeyopt rsa_padding_mode:oaep -pkeyopt " +
        "rsa_oaep_md:sha1 -in $b -out /dev/null || exit 1; done");
    pkeyutlMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  ~Blocks() {
    EVP_PKEY_free(key);
    std::error_code error;
    fs::remove_all(folder, error);
  }
};

const Blocks& TheBlocks() {
  static const Blocks blocks;
  return blocks;
}

void BM_DecryptBioDataWithKeyFile(benchmark::State& state) {
  const Blocks& blocks = TheBlocks();
  SignatureFieldInfo record;
  record.keyIsPkcs12 = true;
  std::vector<std::uint8_t> out;
  double totalMs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const HRESULT result =
        DecryptBioDataWithKeyFile(record, blocks.pkcs12, blocks.ciphertext, out, u"bench");
    totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (result != S_OK || out != blocks.plaintext) state.SkipWithError("wrong plaintext");
  }
  const double ms = totalMs / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blocks.ciphertext.size()));
  state.counters["ms_per_MiB"] = ms;
  state.counters["pkeyutl_ms"] = blocks.pkeyutlMs;
  state.counters["ratio_to_pkeyutl"] = ms / blocks.pkeyutlMs;
}

void BM_EvpKnownPadding(benchmark::State& state) {
  const Blocks& blocks = TheBlocks();
  std::vector<std::uint8_t> out(blocks.plaintext.size() + kBlockLength);
  double totalMs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::size_t written = 0;
    for (int oaep = 0; oaep < 2; ++oaep) {
      EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(blocks.key, nullptr);
      EVP_PKEY_decrypt_init(context);
      EVP_PKEY_CTX_set_rsa_padding(context, oaep ? RSA_PKCS1_OAEP_PADDING : RSA_PKCS1_PADDING);
      for (std::size_t i = oaep ? kBlocks / 2 : 0; i < (oaep ? kBlocks : kBlocks / 2); ++i) {
        std::size_t length = kBlockLength;
        EVP_PKEY_decrypt(context, out.data() + written, &length,
                         blocks.ciphertext.data() + i * kBlockLength, kBlockLength);
        written += length;
      }
      EVP_PKEY_CTX_free(context);
    }
    totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    benchmark::DoNotOptimize(out.data());
    if (written != blocks.plaintext.size()) state.SkipWithError("wrong length");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blocks.ciphertext.size()));
  state.counters["ms_per_MiB"] = totalMs / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_DecryptBioDataWithKeyFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EvpKnownPadding)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
