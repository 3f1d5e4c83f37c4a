/*
 * Builds repeatable input for the 3D view tests, from raw signature samples to the float points
 * the view draws. SyntheticSignature computes samples by formula, with no randomness. LoadSide
 * feeds samples to a temporary record, which PointsForView reads back through its accessors. A
 * refused load and a record without readable points both give an empty view.
 */
#include "signature_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace glviewtest {

std::vector<_tagSIGPOINTDATA> SyntheticSignature(int points) {
  std::vector<_tagSIGPOINTDATA> out;
  if (points <= 0) return out;
  out.reserve(static_cast<std::size_t>(points));
  constexpr int kStrokes = 4;
  // With 10 points each stroke gets 2 samples and the last one takes the remaining 4. The floor of
  // 2 also prevents a division by zero when there are fewer than 4 points.
  const int per_stroke = std::max(points / kStrokes, 2);
  std::uint32_t time = 0;
  for (int i = 0; i < points; ++i) {
    const int stroke = std::min(i / per_stroke, kStrokes - 1);
    const int in_stroke = i - stroke * per_stroke;
    const double t = static_cast<double>(i) / points;  // 0 … 1 along the whole signature
    const double phase = 2.0 * std::numbers::pi * 9.0 * t;
    const double x = 150.0 + 1700.0 * t + 70.0 * std::cos(phase);
    const double y =
        400.0 + 220.0 * std::sin(phase) * (0.6 + 0.4 * std::sin(3.0 * t + stroke)) + 40.0 * stroke;
    const bool pen_up = in_stroke == 0;
    const double pressure = 525.0 + 375.0 * std::sin(phase * 0.37 + stroke);
    out.push_back({static_cast<std::int32_t>(std::lround(x)),
                   static_cast<std::int32_t>(std::lround(y)),
                   pen_up ? 0 : static_cast<std::int32_t>(std::lround(pressure)), time});
    time += 4;
  }
  return out;
}

ViewPoints PointsForView(const CRawData& record) {
  ViewPoints view;
  const std::int32_t count = record.GetCount();
  std::int32_t min_x = std::numeric_limits<std::int32_t>::max();
  std::int32_t min_y = std::numeric_limits<std::int32_t>::max();
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t x = 0, y = 0;
    if (!record.GetPoint(i, &x, &y, nullptr, nullptr)) continue;
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
  }
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t x = 0, y = 0, p = 0;
    if (!record.GetPoint(i, &x, &y, &p, nullptr)) continue;
    // The difference is taken in 64 bits because two int32 coordinates far apart would overflow
    // before the conversion to float.
    view.points.push_back({static_cast<float>(static_cast<std::int64_t>(x) - min_x),
                           static_cast<float>(static_cast<std::int64_t>(y) - min_y),
                           static_cast<float>(p)});
  }
  view.colours.assign(view.points.size(), kTraceColour);
  return view;
}

ViewPoints LoadSide(const std::vector<_tagSIGPOINTDATA>& points, FakeOwner& owner) {
  CRawData record(1, &owner);
  if (record.LoadPoints(points, false) != 0) return {};
  return PointsForView(record);
}

}  // namespace glviewtest
