#pragma once
// The signatures of the comparison tests, made once per test program by
// tests/fixtures/make_comparison_signatures.py into the build's fixture folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace analyzertest {

// The folder holding a.sdb, a-moved.sdb, ... and long-N.sdb for N in 2000, 20000.
const std::filesystem::path& ComparisonFixtureDir();

// The bytes of one of them.
std::vector<std::uint8_t> ComparisonFixture(const std::string& name);

}  // namespace analyzertest
