#pragma once
// The per-thread error code that the verification layer leaves behind for its callers.

#include <cstdint>

inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_OUTOFMEMORY = 14;
inline constexpr std::uint32_t ERROR_READ_FAULT = 30;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_OPEN_FAILED = 110;
inline constexpr std::uint32_t ERROR_NOT_FOUND = 1168;

std::uint32_t GetLastError() noexcept;
void SetLastError(std::uint32_t code) noexcept;
