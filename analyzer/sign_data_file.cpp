#include "analyzer/sign_data_file.h"

#include <fstream>
#include <system_error>

namespace orbitrace {

std::optional<std::vector<std::uint8_t>> ReadSignDataFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size == 0 || size > kMaxSignDataFileBytes) return std::nullopt;

  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  // A file that grew after its size was taken is read up to the size it had: what was
  // measured is what was checked.
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

bool HasSdbSuffix(std::string_view name) {
  if (name.size() < 3) return false;
  const std::string_view tail = name.substr(name.size() - 3);
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return upper(tail[0]) == 'S' && upper(tail[1]) == 'D' && upper(tail[2]) == 'B';
}

}  // namespace orbitrace
