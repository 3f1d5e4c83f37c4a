#include "tests/support/secrets_file.h"

#include <fstream>
#include <regex>

#include "support/test_paths.h"

namespace testsupport {

std::vector<std::uint8_t> SecretFromFile(const std::string& name) {
  std::ifstream in(testpaths::kSecretsFile);
  std::string line;
  const std::regex entry(R"(^\s*([a-z0-9_]+)\s*=\s*([0-9a-fA-F]+)\s*$)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (!std::regex_match(line, m, entry) || m[1] != name) continue;
    std::vector<std::uint8_t> bytes;
    std::string hex = m[2];
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
  }
  return {};
}

}  // namespace testsupport
