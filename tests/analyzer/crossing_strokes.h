#pragma once
// A side whose strokes cross each other all over the image, for tests that redraw parts of a
// drawing: where strokes cross, the order in which they are drawn shows.

#include <algorithm>
#include <vector>

#include "analyzer/analyze/core/sign_point_segments.h"

namespace testsupport {

// Strokes of 1 to 9 points that cross each other all over the pad, pressures from
// 0 to past 1000, some points repeated (squares instead of lines), times ascending.
inline SignPointSegments CrossingStrokes() {
  std::vector<_tagSIGPOINTDATA> points;
  std::uint32_t seed = 12345;
  auto next = [&](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  std::uint32_t t = 0;
  for (int stroke = 0; stroke < 24; ++stroke) {
    const int length = 1 + stroke % 9;
    int x = 10 + next(900), y = 10 + next(600);
    for (int i = 0; i < length; ++i) {
      if (i > 0 && next(5) != 0) {
        x = std::clamp(x + next(400) - 200, 10, 1000);
        y = std::clamp(y + next(300) - 150, 10, 700);
      }
      points.push_back({x, y, i == 0 ? 0 : 1 + next(1200), t});
      t += 7;
    }
  }
  SignPointSegments content;
  content.SetPoints(points.data(), points.size(), nullptr);
  return content;
}

}  // namespace testsupport
