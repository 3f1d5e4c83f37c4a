#include "tests/verifier/source_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace verifiertest {
namespace {

using Manifest = std::map<std::string, std::string>;

Manifest ReadManifest(const std::filesystem::path& file) {
  Manifest manifest;
  std::ifstream lines(file);
  std::string line;
  while (std::getline(lines, line)) {
    const auto space = line.find(' ');
    if (space != std::string::npos) manifest[line.substr(0, space)] = line.substr(space + 1);
  }
  return manifest;
}

std::string Value(const Manifest& manifest, const std::string& key) {
  const auto found = manifest.find(key);
  EXPECT_NE(found, manifest.end()) << "no manifest value " << key;
  return found == manifest.end() ? std::string() : found->second;
}

}  // namespace

std::string ManifestValue(const std::string& key) {
  static const Manifest manifest = ReadManifest(SourceDir() / "manifest.txt");
  return Value(manifest, key);
}

std::string HostileValue(const std::string& key) {
  static const Manifest manifest = ReadManifest(HostileSourceDir() / "manifest.txt");
  return Value(manifest, key);
}

long long HostileNumber(const std::string& key) {
  return std::stoll("0" + HostileValue(key));
}

int ManifestNumber(const std::string& key) {
  return std::stoi("0" + ManifestValue(key));
}

Rect32 ManifestRect(const std::string& key) {
  std::istringstream in(ManifestValue(key));
  Rect32 rect;
  in >> rect.left >> rect.top >> rect.right >> rect.bottom;
  return rect;
}

}  // namespace verifiertest
