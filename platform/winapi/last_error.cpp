#include "last_error.h"

namespace {
thread_local std::uint32_t t_lastError = ERROR_SUCCESS;
}

std::uint32_t GetLastError() noexcept {
  return t_lastError;
}

void SetLastError(std::uint32_t code) noexcept {
  t_lastError = code;
}
