#pragma once
// Reading a sign-data file for import. A dropped or chosen file is outside input: only a
// regular file is opened (a pipe or a device could block or never end), and its size is capped
// well above the largest blob a header can describe.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace orbitrace {

// The largest file imported. A blob's header allows at most 65,535 pen-up and 65,535 pen-down
// points, which decode to about 2.6 MB; a file far beyond that is not sign data.
inline constexpr std::uintmax_t kMaxSignDataFileBytes = 16u << 20;

// The whole file; nothing when it is not a regular file, cannot be read, is empty or is larger
// than kMaxSignDataFileBytes.
std::optional<std::vector<std::uint8_t>> ReadSignDataFile(const std::filesystem::path& file);

// Stands for a missing file; never opened.
inline constexpr std::string_view kPlaceholderPath = ":DUMMY\\PATH:";

// True when the upper-cased name ends in "SDB". A name shorter than three characters is
// compared as a whole and so never passes.
bool HasSdbSuffix(std::string_view name);

}  // namespace orbitrace
