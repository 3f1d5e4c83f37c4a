#pragma once
// Reading a sign-data file for import, and saying why one cannot be loaded. A dropped or chosen
// file is outside input: only a regular file is opened (a pipe or a device could block or never
// end), and its size is capped well above the largest blob a header can describe.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbitrace {

// The largest file imported. A blob's header allows at most 65,535 pen-up and 65,535 pen-down
// points, which decode to about 2.6 MB; a file far beyond that is not sign data.
inline constexpr std::uintmax_t kMaxSignDataFileBytes = 16u << 20;

// Why an import did not load a signature.
enum class ImportProblem {
  kNone,
  kNotSdbName,  // a handed-over name that does not end in "SDB"
  kCannotOpen,  // missing, not a regular file, or unreadable
  kEmpty,       // a file of 0 bytes
  kTooLarge,    // larger than kMaxSignDataFileBytes
  kTooShort,    // shorter than a sign-data header
  kVersion,     // a version the analyser has no reader for (not 8, 9, 10 or 11)
  kDamaged,     // a header that looks right over a payload that gives no signature
};

// The whole file; nothing when it is not a regular file, cannot be read, is empty or is larger
// than kMaxSignDataFileBytes, and `problem` (optional) then says which.
std::optional<std::vector<std::uint8_t>> ReadSignDataFile(const std::filesystem::path& file,
                                                          ImportProblem* problem = nullptr);

// Why `blob`, read whole from a file, gave no signature: too short for the header, a version
// without a reader, or else damaged.
ImportProblem DiagnoseUnloadableBlob(std::span<const std::uint8_t> blob);

// The message for a file that could not be loaded (empty for kNone), in the current language;
// `blob` is the file's content for the problems found after reading it.
std::string ImportProblemText(ImportProblem problem, std::string_view path,
                              std::span<const std::uint8_t> blob = {});

// Stands for a missing file; never opened.
inline constexpr std::string_view kPlaceholderPath = ":DUMMY\\PATH:";

// True when the upper-cased name ends in "SDB". A name shorter than three characters is
// compared as a whole and so never passes.
bool HasSdbSuffix(std::string_view name);

}  // namespace orbitrace
