#pragma once
// The fixtures of the component-signature, TIFF-signature and saved-revision tests, made by
// tests/fixtures/make_component_documents.py (independent of the code under test) with the key
// files of make_key_files.py (see dokmora_fixtures.h), and the facts its manifest records; and
// those of make_hostile_sources.py with its manifest.

#include <filesystem>
#include <string>
#include <vector>

#include "signdata/rect32.h"
#include "tests/verifier/dokmora_fixtures.h"

namespace verifiertest {

inline std::filesystem::path SourceFile(const std::string& name) {
  return SourceDir() / name;
}

// A manifest value; the test fails (and an empty text comes back) when it is missing.
std::string ManifestValue(const std::string& key);
int ManifestNumber(const std::string& key);
Rect32 ManifestRect(const std::string& key);

// The documents of make_hostile_sources.py and the values of its manifest.
inline std::filesystem::path HostileFile(const std::string& name) {
  return HostileSourceDir() / name;
}
std::string HostileValue(const std::string& key);
long long HostileNumber(const std::string& key);

}  // namespace verifiertest
