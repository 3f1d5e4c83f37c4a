#pragma once
// The lasso: a free polygon drawn over the view selects the points drawn inside it, and the
// value ranges zoom to them. Each point is projected on the CPU from the view's own matrices,
// exactly as the frame places it, so the selection works whichever way the points are drawn.

#include <array>
#include <cstdint>
#include <vector>

#include "glview/core/scatter_model.h"

// A point of the polygon, in client coordinates (y downwards).
struct LassoPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Whether the pixel (x, y) lies inside the polygon under the alternate (even-odd) fill rule;
// the pixel's centre is tested. Fewer than three points enclose nothing.
bool PolygonContains(const std::vector<LassoPoint>& polygon, std::int32_t x, std::int32_t y);

// The matrices a frame is drawn with: model-view (rotation applied), projection, viewport.
struct ViewMatrices {
  std::array<double, 16> model{};
  std::array<double, 16> projection{};
  std::array<std::int32_t, 4> viewport{};
};

// The client pixel on which a scene position lands; false when it does not land on a
// representable pixel (not finite, behind the projection, or far outside the window).
bool ProjectToClient(const CubePoint& scene, const ViewMatrices& view, LassoPoint* out);

// New ranges from the points that are in range and drawn inside the polygon: every axis is fitted
// to them (the top of z at least the side's maximum pressure), rounded outwards to 5 significant
// digits, and auto-ranging is switched off. Returns false and leaves the ranges alone when the
// polygon has fewer than three points or selects nothing.
bool SelectRangesInLasso(ScatterRanges& ranges, const ScatterData& data,
                         const FrameMapping& mapping, const ViewMatrices& view,
                         const std::vector<LassoPoint>& polygon, std::int32_t side_max_pressure);
