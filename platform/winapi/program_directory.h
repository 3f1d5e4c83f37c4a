#pragma once
// The folder of the running program, where its libraries and components lie beside it, as the
// platform's module path gives it. Header only, so the bindings that load those libraries need
// no further link.

#include <filesystem>
#include <optional>
#include <system_error>

// Nothing when the program's own path cannot be read (/proc not mounted); each caller decides
// what to fall back on.
inline std::optional<std::filesystem::path> ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return program.parent_path();
}
