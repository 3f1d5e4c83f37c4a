#pragma once
// Where a message box goes so that it leaves a part of the screen in sight (the mark of the
// field the message is about). Free of Qt, so the arithmetic is tested headless and under the
// sanitizers: the mark's edges come from a document and may lie anywhere.

#include <cstdint>

#include "signdata/rect32.h"

namespace controls {

struct Point32 {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(const Point32&, const Point32&) = default;
};

// The top left corner for a box of `width` x `height` pixels:
//  - at `preferred` (where it would stand anyway) when the box there leaves `keep` uncovered;
//  - else beside `keep`, `gap` pixels from it (to its right, left, below or above), inside
//    `screen`, at the place nearest `preferred`;
//  - when no place beside fits on the screen, the place inside the screen that covers the
//    least of `keep`, nearest `preferred` among equals.
// A box larger than the screen stands at the screen's top left corner in that direction. An
// empty `keep` leaves the box at `preferred`.
Point32 PlaceBeside(std::int32_t width, std::int32_t height, const Rect32& keep,
                    const Rect32& screen, Point32 preferred, std::int32_t gap);

}  // namespace controls
