#include "tools/sdbtool/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace sdbtool {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string TooLarge() {
  return "input is larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB";
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadInput(const std::string& path, std::string& error) {
  std::FILE* raw = stdin;
  std::unique_ptr<std::FILE, FileCloser> owned;
  if (path != "-") {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
      error = path + ": no such file";
      return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
      error = path + ": not a regular file";
      return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxInputBytes) {
      error = path + ": " + TooLarge();
      return std::nullopt;
    }
    owned.reset(std::fopen(path.c_str(), "rb"));
    if (!owned) {
      error = path + ": " + std::strerror(errno);
      return std::nullopt;
    }
    raw = owned.get();
  }
  // Read in pieces up to the cap, so a file that grows while read (or a pipe) stays bounded.
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  while (true) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, raw);
    if (n == 0) break;
    if (bytes.size() + n > kMaxInputBytes) {
      error = path + ": " + TooLarge();
      return std::nullopt;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  if (std::ferror(raw)) {
    error = path + ": read error";
    return std::nullopt;
  }
  return bytes;
}

bool WriteOutput(const std::string& path, const std::vector<std::uint8_t>& bytes,
                 std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fclose(file.release()) != 0) {
    error = path + ": write error";
    return false;
  }
  return true;
}

}  // namespace sdbtool
