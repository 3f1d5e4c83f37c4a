#include "analyzer/sign_data_file.h"

#include <fstream>
#include <system_error>

#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "signdata/sign_data_blob.h"

namespace orbitrace {
namespace {

// Texts of the import problems, in the order of ImportProblem after kNone.
constexpr std::uint32_t kNotSdbNameText = 2370;
constexpr std::uint32_t kCannotOpenText = 2371;
constexpr std::uint32_t kEmptyText = 2372;
constexpr std::uint32_t kTooLargeText = 2373;
constexpr std::uint32_t kTooShortText = 2374;
constexpr std::uint32_t kVersionText = 2375;
constexpr std::uint32_t kDamagedText = 2376;

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadSignDataFile(const std::filesystem::path& file,
                                                          ImportProblem* problem) {
  auto fail = [problem](ImportProblem why) -> std::optional<std::vector<std::uint8_t>> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  if (problem) *problem = ImportProblem::kNone;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return fail(ImportProblem::kCannotOpen);
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return fail(ImportProblem::kCannotOpen);
  if (size == 0) return fail(ImportProblem::kEmpty);
  if (size > kMaxSignDataFileBytes) return fail(ImportProblem::kTooLarge);

  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(ImportProblem::kCannotOpen);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  // A file that grew after its size was taken is read up to the size it had: what was
  // measured is what was checked.
  if (bytes.empty()) return fail(ImportProblem::kEmpty);
  return bytes;
}

ImportProblem DiagnoseUnloadableBlob(std::span<const std::uint8_t> blob) {
  const std::optional<SignDataHeader> header = SignDataHeader::Read(blob);
  if (!header) return ImportProblem::kTooShort;
  if (header->version < 8 || header->version > 11) return ImportProblem::kVersion;
  return ImportProblem::kDamaged;
}

std::string ImportProblemText(ImportProblem problem, std::string_view path,
                              std::span<const std::uint8_t> blob) {
  const std::string name(path);
  switch (problem) {
    case ImportProblem::kNone:
      return {};
    case ImportProblem::kNotSdbName:
      return FormatText(LoadString(kNotSdbNameText), {name});
    case ImportProblem::kCannotOpen:
      return FormatText(LoadString(kCannotOpenText), {name});
    case ImportProblem::kEmpty:
      return FormatText(LoadString(kEmptyText), {name});
    case ImportProblem::kTooLarge:
      return FormatText(LoadString(kTooLargeText),
                        {name, static_cast<unsigned>(kMaxSignDataFileBytes >> 20)});
    case ImportProblem::kTooShort:
      return FormatText(LoadString(kTooShortText), {name});
    case ImportProblem::kVersion: {
      const std::optional<SignDataHeader> header = SignDataHeader::Read(blob);
      return FormatText(LoadString(kVersionText), {name, header ? header->version : 0u});
    }
    case ImportProblem::kDamaged:
      return FormatText(LoadString(kDamagedText), {name});
  }
  return {};
}

bool HasSdbSuffix(std::string_view name) {
  if (name.size() < 3) return false;
  const std::string_view tail = name.substr(name.size() - 3);
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return upper(tail[0]) == 'S' && upper(tail[1]) == 'D' && upper(tail[2]) == 'B';
}

}  // namespace orbitrace
