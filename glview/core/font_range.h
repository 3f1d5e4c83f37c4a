#pragma once
// Where a view's 255 font display lists go: the first range base … base + 254 in which no id is
// taken yet, trying base, base + 256, base + 512, …

#include <cstdint>
#include <functional>
#include <optional>

inline constexpr std::uint32_t kFontListCount = 255;
inline constexpr std::uint32_t kFontListStep = 256;

// is_taken(id) tells whether the context already has a display list with that id. No free
// range before the ids run out gives std::nullopt.
std::optional<std::uint32_t> FindFreeListBase(std::uint32_t base,
                                              const std::function<bool(std::uint32_t)>& is_taken);
