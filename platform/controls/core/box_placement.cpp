#include "platform/controls/core/box_placement.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>

namespace controls {
namespace {

// Everything in 64 bits: edges from a document may span the whole int32 range.
struct Box {
  std::int64_t x, y, w, h;
};

std::int64_t Overlap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
  return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// The area of `keep` that the box covers (saturated: it only orders places).
std::int64_t Covered(const Box& b, const Rect32& keep) {
  const std::int64_t w = Overlap(b.x, b.x + b.w, keep.left, keep.right);
  const std::int64_t h = Overlap(b.y, b.y + b.h, keep.top, keep.bottom);
  if (w == 0 || h == 0) return 0;
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  return w > kMost / h ? kMost : w * h;
}

// `at` moved the least to put [at, at + size) inside [low, high); at `low` when it is larger.
std::int64_t Inside(std::int64_t at, std::int64_t size, std::int64_t low, std::int64_t high) {
  return std::max(low, std::min(at, high - size));
}

bool OnScreen(const Box& b, const Rect32& screen) {
  return b.x >= screen.left && b.y >= screen.top && b.x + b.w <= screen.right &&
         b.y + b.h <= screen.bottom;
}

// Squared distance, saturated.
std::int64_t Distance(const Box& b, Point32 to) {
  const double dx = static_cast<double>(b.x - to.x), dy = static_cast<double>(b.y - to.y);
  const double d = dx * dx + dy * dy;
  return d >= 9.0e18 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(d);
}

// Whether the box meets `area` (an empty area meets nothing).
bool Meets(const Box& b, const Rect32& area) {
  return !area.IsEmpty() && Covered(b, area) != 0;
}

std::int32_t ToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

Point32 ToPoint(const Box& b) {
  return {ToInt32(b.x), ToInt32(b.y)};
}

// A box of `w` x `h` `g` pixels from `keep`: to its right and left at height `y`, below and
// above it at `x`.
std::array<Box, 4> FourSides(const Rect32& keep, std::int64_t g, std::int64_t w, std::int64_t h,
                             std::int64_t x, std::int64_t y) {
  return {Box{std::int64_t{keep.right} + g, y, w, h}, Box{std::int64_t{keep.left} - g - w, y, w, h},
          Box{x, std::int64_t{keep.bottom} + g, w, h},
          Box{x, std::int64_t{keep.top} - g - h, w, h}};
}

}  // namespace

std::optional<Point32> ClearPlace(std::int32_t width, std::int32_t height, const Rect32& keep,
                                  const Rect32& screen, Point32 preferred, std::int32_t gap,
                                  const Rect32& avoid) {
  const std::int64_t w = std::max(0, width), h = std::max(0, height), g = std::max(0, gap);
  const Box atPreferred{preferred.x, preferred.y, w, h};
  if (keep.IsEmpty()) return preferred;
  if (Covered(atPreferred, keep) == 0 && !Meets(atPreferred, avoid)) return preferred;

  // Beside the mark, the other coordinate as near the preferred one as the screen allows; to
  // its right and left also moved below what is to be avoided.
  const std::int64_t x = Inside(preferred.x, w, screen.left, screen.right);
  const std::int64_t y = Inside(preferred.y, h, screen.top, screen.bottom);
  const std::int64_t lowered = avoid.IsEmpty() ? y
                                               : Inside(std::max<std::int64_t>(y, avoid.bottom), h,
                                                        screen.top, screen.bottom);
  // Below and above the mark the lowered places are the same as the others.
  std::optional<Box> best;
  for (const std::int64_t atY : {y, lowered}) {
    for (const Box& b : FourSides(keep, g, w, h, x, atY)) {
      if (!OnScreen(b, screen) || Covered(b, keep) != 0 || Meets(b, avoid)) continue;
      if (!best || Distance(b, preferred) < Distance(*best, preferred)) best = b;
    }
  }
  if (!best) return std::nullopt;
  return ToPoint(*best);
}

Point32 PlaceBeside(std::int32_t width, std::int32_t height, const Rect32& keep,
                    const Rect32& screen, Point32 preferred, std::int32_t gap,
                    const Rect32& avoid) {
  if (const std::optional<Point32> clear =
          ClearPlace(width, height, keep, screen, preferred, gap, avoid)) {
    return *clear;
  }
  const std::int64_t w = std::max(0, width), h = std::max(0, height), g = std::max(0, gap);
  // Nowhere beside: the places pushed onto the screen, below what is to be avoided where the
  // box fits there, covering the least of the mark.
  Rect32 room = screen;
  if (!avoid.IsEmpty() && avoid.bottom > screen.top &&
      h <= std::int64_t{screen.bottom} - avoid.bottom) {
    room.top = avoid.bottom;
  }
  const std::int64_t x = Inside(preferred.x, w, room.left, room.right);
  const std::int64_t y = Inside(preferred.y, h, room.top, room.bottom);
  const std::array<Box, 4> beside = FourSides(keep, g, w, h, x, y);
  Box chosen{x, y, w, h};
  std::int64_t least = Covered(chosen, keep);
  for (const Box& b : beside) {
    const Box on{Inside(b.x, w, room.left, room.right), Inside(b.y, h, room.top, room.bottom), w,
                 h};
    const std::int64_t covered = Covered(on, keep);
    if (covered < least ||
        (covered == least && Distance(on, preferred) < Distance(chosen, preferred))) {
      chosen = on;
      least = covered;
    }
  }
  return ToPoint(chosen);
}

std::vector<std::int32_t> ScrollsMakingRoom(std::int32_t height, const Rect32& keep,
                                            const Rect32& view, const Rect32& screen,
                                            std::int32_t gap, const Rect32& avoid) {
  std::vector<std::int32_t> moves;
  if (keep.IsEmpty() || view.IsEmpty()) return moves;
  const std::int64_t h = std::max(0, height), g = std::max(0, gap);
  // Below the mark: its content moves up until the box ends at the screen's bottom, as long as
  // the mark's top stays in the view.
  const std::int64_t up = std::int64_t{keep.bottom} + g + h - screen.bottom;
  const bool below = up > 0 && std::int64_t{keep.top} - up >= view.top;
  // Above it: down until the box starts below what is to be avoided (and on the screen), as
  // long as the mark's bottom stays in the view.
  const std::int64_t top =
      avoid.IsEmpty() ? screen.top : std::max<std::int64_t>(screen.top, avoid.bottom);
  const std::int64_t down = top - (std::int64_t{keep.top} - g - h);
  const bool above = down > 0 && std::int64_t{keep.bottom} + down <= view.bottom;
  if (below) moves.push_back(ToInt32(up));
  if (above) moves.push_back(ToInt32(-down));
  if (moves.size() == 2 && down < up) std::swap(moves[0], moves[1]);
  return moves;
}

}  // namespace controls
