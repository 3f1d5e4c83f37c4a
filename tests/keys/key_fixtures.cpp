#include "tests/keys/key_fixtures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "support/test_paths.h"
#include "tests/support/test_support.h"

namespace keytest {

namespace {

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Changes whenever a generator or the secrets file changes.
std::string Fingerprint() {
  const std::filesystem::path fixtures =
      std::filesystem::path(testpaths::kSourceDir) / "tests" / "fixtures";
  const std::string all = FileText(fixtures / "make_key_files.py") +
                          FileText(fixtures / "make_bio_fixtures.py") +
                          FileText(testpaths::kSecretsFile);
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : all) hash = (hash ^ c) * 1099511628211ull;
  return std::to_string(hash);
}

struct Fixtures {
  std::filesystem::path keys;
  std::filesystem::path bio;
};

const Fixtures& Made() {
  static Fixtures fixtures;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::filesystem::path root = std::filesystem::path(testpaths::kFixtureDir) / "keys";
    std::filesystem::create_directories(root);
    fixtures.keys = root / "files";
    fixtures.bio = root / "bio";
    // Test programs may run at the same time; one makes the fixtures, the others wait.
    const int lock = ::open((root / "lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    const std::string fingerprint = Fingerprint();
    if (FileText(root / "stamp") != fingerprint) {
      std::filesystem::remove_all(fixtures.keys);
      std::filesystem::remove_all(fixtures.bio);
      const std::filesystem::path scripts =
          std::filesystem::path(testpaths::kSourceDir) / "tests" / "fixtures";
      using testsupport::ShellQuote;
      std::string output;
      const std::string python = ShellQuote(testpaths::kPython);
      if (testsupport::RunCommand(python + " " + ShellQuote((scripts / "make_key_files.py")) + " " +
                                      ShellQuote(fixtures.keys) + " 2>&1",
                                  &output) != 0 ||
          testsupport::RunCommand(python + " " + ShellQuote(scripts / "make_bio_fixtures.py") +
                                      " " + ShellQuote(fixtures.keys) + " " +
                                      ShellQuote(testpaths::kSecretsFile) + " " +
                                      ShellQuote(fixtures.bio) + " 2>&1",
                                  &output) != 0) {
        if (lock >= 0) ::close(lock);
        throw std::runtime_error("the key fixtures could not be made: " + output);
      }
      std::ofstream(root / "stamp") << fingerprint;
    }
    if (lock >= 0) ::close(lock);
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

std::vector<std::uint8_t> Read(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) throw std::runtime_error("no fixture " + file.string());
  return testsupport::ReadFile(file);
}

std::map<std::string, std::string> ReadItems(const std::filesystem::path& file) {
  std::map<std::string, std::string> items;
  std::istringstream in(FileText(file));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) items[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return items;
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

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

std::vector<std::uint8_t> Flipped(std::vector<std::uint8_t> bytes, std::size_t at,
                                  std::uint8_t mask) {
  bytes.at(at) ^= mask;
  return bytes;
}

}  // namespace keytest
