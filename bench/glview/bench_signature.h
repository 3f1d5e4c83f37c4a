#pragma once
// A long handwriting-like trace as the analyser hands it to a 3D view: (x, y) relative to the
// smallest x and y, pressure as z, a pen-up point every 2,000 points, one colour per point.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "glview/core/colorref.h"
#include "glview/core/point3f.h"

struct BenchSignature {
  std::vector<Point3f> points;
  std::vector<COLORREF> colours;
};

inline BenchSignature MakeBenchSignature(int count) {
  BenchSignature s;
  s.points.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / count;
    const double phase = 2.0 * std::numbers::pi * 60.0 * t;
    const float x = static_cast<float>(std::lround(20000.0 * t + 80.0 * std::cos(phase) + 100.0));
    const float y = static_cast<float>(std::lround(300.0 + 250.0 * std::sin(phase)));
    const float z = (i % 2000 == 0)
                        ? 0.0f
                        : static_cast<float>(std::lround(520.0 + 380.0 * std::sin(phase / 7)));
    s.points.push_back({x, y, z});
  }
  s.colours.assign(s.points.size(), 0x00FFFF);
  return s;
}
