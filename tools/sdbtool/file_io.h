#pragma once
// Whole-file reading and writing for sdbtool, with a size cap on what it reads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sdbtool {

// The largest file sdbtool reads. The biggest blob a header can describe decodes to about
// 2.6 MB; anything far beyond that is not sign data.
inline constexpr std::uintmax_t kMaxInputBytes = 64u << 20;

// The file's bytes, or nothing with `error` set ("-" reads standard input).
std::optional<std::vector<std::uint8_t>> ReadInput(const std::string& path, std::string& error);
bool WriteOutput(const std::string& path, const std::vector<std::uint8_t>& bytes,
                 std::string& error);

}  // namespace sdbtool
