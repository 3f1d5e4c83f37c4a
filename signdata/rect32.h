#pragma once
// A rectangle with the meaning of a Windows RECT: int32 edges, right and bottom exclusive in the
// sense that width = right - left. Shared by the sign-data record, the charts and the 3D view;
// deliberately free of Qt (QRect's right edge is inclusive, which would shift every extent).

#include <cstdint>

struct Rect32 {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  // Widths and heights in 64 bits: the edges may span the whole int32 range.
  constexpr std::int64_t Width() const { return std::int64_t{right} - left; }
  constexpr std::int64_t Height() const { return std::int64_t{bottom} - top; }
  // As IsRectEmpty: no area when the width or the height is 0 or less.
  constexpr bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }

  friend constexpr bool operator==(const Rect32&, const Rect32&) = default;
};
