/*
 * Provides the folders of generated key and bio fixtures and small helpers for reading and
 * changing their contents. The first call of KeyDir or BioDir in a process runs the set-up in
 * Made, and later calls return the stored paths. The remaining functions work on the path, text or
 * bytes they are given and do not start the generators themselves.
 */
#include "tests/verify/keys/key_fixtures.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "support/test_paths.h"
#include "tests/support/test_support.h"

namespace keytest {

namespace {

struct Fixtures {
  std::filesystem::path keys;
  std::filesystem::path bio;
};

// call_once lets one thread do the set-up while others wait; if it throws, the next call tries
// again. The key generator is listed first because the bio generator is handed its output folder.
const Fixtures& Made() {
  static Fixtures fixtures;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::filesystem::path root = std::filesystem::path(testpaths::kFixtureDir) / "keys";
    fixtures.keys = root / "files";
    fixtures.bio = root / "bio";
    testsupport::MakeOnce(
        root, {{"make_key_files.py", {fixtures.keys.string()}},
               {"make_bio_fixtures.py",
                {fixtures.keys.string(), testpaths::kSecretsFile, fixtures.bio.string()}}});
  });
  return fixtures;
}

}  // namespace

const std::filesystem::path& KeyDir() {
  return Made().keys;
}

const std::filesystem::path& BioDir() {
  return Made().bio;
}

// Checks for the file first so that a missing fixture is named in the error.
std::vector<std::uint8_t> Read(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) throw std::runtime_error("no fixture " + file.string());
  return testsupport::ReadFile(file);
}

std::map<std::string, std::string> ReadItems(const std::filesystem::path& file) {
  return testsupport::ReadFacts(file);
}

// Reads two digits at a time and ignores an odd last one, so "abc" gives the single byte 0xAB. A
// pair that does not start with a number makes std::stoi throw.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Writes the high half of each byte first and keeps leading zeros: 0x0A becomes "0a".
std::string ToHex(const std::vector<std::uint8_t>& bytes, bool upper) {
  static const char* lower = "0123456789abcdef";
  static const char* capital = "0123456789ABCDEF";
  const char* digits = upper ? capital : lower;
  std::string out;
  for (std::uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

std::u16string PathText(const std::filesystem::path& file) {
  return file.u16string();
}

// Takes the bytes by value, so the caller's vector stays as it was. A position past the end
// throws, and flipping twice with the same mask restores the byte.
std::vector<std::uint8_t> Flipped(std::vector<std::uint8_t> bytes, std::size_t at,
                                  std::uint8_t mask) {
  bytes.at(at) ^= mask;
  return bytes;
}

}  // namespace keytest
