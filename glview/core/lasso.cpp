#include "glview/core/lasso.h"

#include <GL/glu.h>

#include <cmath>
#include <limits>

#include "glview/core/significant.h"

bool PolygonContains(const std::vector<LassoPoint>& polygon, std::int32_t x, std::int32_t y) {
  if (polygon.size() < 3) return false;
  const double px = static_cast<double>(x) + 0.5;
  const double py = static_cast<double>(y) + 0.5;
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const double xi = polygon[i].x, yi = polygon[i].y;
    const double xj = polygon[j].x, yj = polygon[j].y;
    if ((yi > py) != (yj > py)) {
      const double cross_x = xi + (py - yi) * (xj - xi) / (yj - yi);
      if (px < cross_x) inside = !inside;
    }
  }
  return inside;
}

bool ProjectToClient(const CubePoint& scene, const ViewMatrices& view, LassoPoint* out) {
  GLdouble wx = 0, wy = 0, wz = 0;
  GLint viewport[4] = {view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]};
  if (gluProject(scene.x, scene.y, scene.z, view.model.data(), view.projection.data(), viewport,
                 &wx, &wy, &wz) != GL_TRUE) {
    return false;
  }
  const double cx = std::trunc(wx);
  const double cy = std::trunc(static_cast<double>(view.viewport[3]) - wy - 1.0);
  // Only convert what an int32 can hold; anything that far off lies outside every lasso.
  constexpr double kLimit = 1.0e9;
  if (!std::isfinite(cx) || !std::isfinite(cy) || std::fabs(cx) > kLimit ||
      std::fabs(cy) > kLimit) {
    return false;
  }
  out->x = static_cast<std::int32_t>(cx);
  out->y = static_cast<std::int32_t>(cy);
  return true;
}

bool SelectRangesInLasso(ScatterRanges& ranges, const ScatterData& data,
                         const FrameMapping& mapping, const ViewMatrices& view,
                         const std::vector<LassoPoint>& polygon, std::int32_t side_max_pressure) {
  if (polygon.size() < 3 || !data.HasPoints() || !mapping.draws()) return false;

  constexpr float kMax = std::numeric_limits<float>::max();
  float max_x = -kMax, min_x = kMax, max_y = -kMax, min_y = kMax;
  float min_z = kMax;
  float max_z = static_cast<float>(side_max_pressure);
  bool selected = false;
  for (std::int32_t i = 0; i < data.count; ++i) {
    const Point3f& p = data.points[i];
    if (!ranges.IsInRange(p.x, p.y, p.z)) continue;  // also rejects NaN
    CubePoint scene;
    LassoPoint pixel;
    if (!mapping.Placed(p, &scene) || !ProjectToClient(scene, view, &pixel)) continue;
    if (!PolygonContains(polygon, pixel.x, pixel.y)) continue;
    selected = true;
    if (p.x > max_x) max_x = p.x;
    if (p.x < min_x) min_x = p.x;
    if (p.y > max_y) max_y = p.y;
    if (p.y < min_y) min_y = p.y;
    if (p.z < min_z) min_z = p.z;
    if (p.z > max_z) max_z = p.z;
  }
  if (!selected) return false;

  constexpr int kDigits = 5;
  auto fit = [](AxisRange& axis, float lo, float hi) {
    axis.auto_range = 0;
    axis.maximum = RoundUpSignificant(hi, kDigits);
    axis.minimum = RoundDownSignificant(lo, kDigits);
  };
  fit(ranges.x, min_x, max_x);
  fit(ranges.y, min_y, max_y);
  fit(ranges.z, min_z, max_z);
  return true;
}
