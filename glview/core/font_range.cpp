#include "glview/core/font_range.h"

#include <limits>

std::optional<std::uint32_t> FindFreeListBase(std::uint32_t base,
                                              const std::function<bool(std::uint32_t)>& is_taken) {
  constexpr std::uint32_t kLast = std::numeric_limits<std::uint32_t>::max();
  if (base == 0) base = kFontListStep;  // id 0 is never a list
  while (base <= kLast - (kFontListCount - 1)) {
    bool taken = false;
    for (std::uint32_t id = base; id < base + kFontListCount; ++id) {
      if (is_taken(id)) {
        taken = true;
        break;
      }
    }
    if (!taken) return base;
    if (base > kLast - kFontListStep) break;
    base += kFontListStep;
  }
  return std::nullopt;
}
