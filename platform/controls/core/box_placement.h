#pragma once
// Where a message box goes so that it leaves a part of the screen in sight (the mark of the
// field the message is about) and stays off its owner window's controls (the button row above
// the document view). Free of Qt, so the arithmetic is tested headless and under the sanitizers:
// the mark's edges come from a document and may lie anywhere.

#include <cstdint>
#include <optional>
#include <vector>

#include "signdata/rect32.h"

namespace controls {

struct Point32 {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(const Point32&, const Point32&) = default;
};

// A place for the top left corner of a box of `width` x `height` pixels inside `screen` that
// leaves `keep` uncovered and does not meet `avoid` (empty: nothing to avoid):
//  - `preferred` (where the box would stand anyway) when it is such a place;
//  - else beside `keep`, `gap` pixels from it (to its right, left, below or above), the other
//    coordinate as near the preferred one as the screen allows (to the right and left, moved
//    below `avoid` where it would meet it), at the place nearest `preferred`;
//  - nothing when no place beside `keep` is such a place.
std::optional<Point32> ClearPlace(std::int32_t width, std::int32_t height, const Rect32& keep,
                                  const Rect32& screen, Point32 preferred, std::int32_t gap,
                                  const Rect32& avoid = {});

// The top left corner for a box of `width` x `height` pixels: ClearPlace when there is one; else
// the place inside `screen` that covers the least of `keep`, nearest `preferred` among equals,
// below `avoid` where the box fits between `avoid` and the screen's bottom. A box larger than
// the screen stands at the screen's top left corner in that direction. An empty `keep` leaves
// the box at `preferred`.
Point32 PlaceBeside(std::int32_t width, std::int32_t height, const Rect32& keep,
                    const Rect32& screen, Point32 preferred, std::int32_t gap,
                    const Rect32& avoid = {});

// How far to scroll the view that shows `keep` (`view`: the part of the screen it shows) so that
// a box of `height` pixels finds room below or above `keep`, `gap` pixels from it, inside
// `screen` and below `avoid`, while all of `keep` stays inside `view`: the pixels the view's
// content moves up (positive) or down (negative), the smaller move first. Empty when no move
// makes room (the mark is too tall, or the view too short).
std::vector<std::int32_t> ScrollsMakingRoom(std::int32_t height, const Rect32& keep,
                                            const Rect32& view, const Rect32& screen,
                                            std::int32_t gap, const Rect32& avoid = {});

}  // namespace controls
