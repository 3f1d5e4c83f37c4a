#pragma once
// The standard initial P-array and S-boxes of Blowfish.

#include <array>
#include <cstdint>

namespace blowfish_tables {

extern const std::array<std::uint32_t, 18> kInitialP;
extern const std::array<std::array<std::uint32_t, 256>, 4> kInitialS;

}  // namespace blowfish_tables
