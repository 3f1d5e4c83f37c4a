#include "glview/core/lasso.h"

#include <GL/glu.h>

#include <cmath>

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

  PointBounds bounds(side_max_pressure);
  for (std::int32_t i = 0; i < data.count; ++i) {
    const Point3f& p = data.points[i];
    if (!ranges.IsInRange(p.x, p.y, p.z)) continue;  // also rejects NaN
    CubePoint scene;
    LassoPoint pixel;
    if (!mapping.Placed(p, &scene) || !ProjectToClient(scene, view, &pixel)) continue;
    if (PolygonContains(polygon, pixel.x, pixel.y)) bounds.Add(p);
  }
  if (!bounds.any) return false;

  // The selection's ranges are fixed from now on.
  auto fit = [](AxisRange& axis, float lo, float hi) {
    axis.auto_range = 0;
    FitAxis(axis, lo, hi);
  };
  fit(ranges.x, bounds.min_x, bounds.max_x);
  fit(ranges.y, bounds.min_y, bounds.max_y);
  fit(ranges.z, bounds.min_z, bounds.max_z);
  return true;
}
