#include "graph/line_clip.h"

#include <cmath>

namespace graph {

bool ClipLine(ClipSegment& segment, const ClipBox& box) {
  if (std::isnan(segment.x1) || std::isnan(segment.y1) || std::isnan(segment.x2) ||
      std::isnan(segment.y2)) {
    return false;
  }
  double dx = segment.x2 - segment.x1;
  double dy = segment.y2 - segment.y1;
  double t0 = 0.0;
  double t1 = 1.0;
  // Each edge as p * t <= q.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {segment.x1 - box.left, box.right - segment.x1, segment.y1 - box.top,
                       box.bottom - segment.y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;  // parallel to this edge and outside it
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  double x1 = segment.x1;
  double y1 = segment.y1;
  if (t1 < 1.0) {
    segment.x2 = x1 + t1 * dx;
    segment.y2 = y1 + t1 * dy;
  }
  if (t0 > 0.0) {
    segment.x1 = x1 + t0 * dx;
    segment.y1 = y1 + t0 * dy;
  }
  return true;
}

}  // namespace graph
