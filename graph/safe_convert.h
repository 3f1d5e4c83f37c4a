#pragma once
// Conversions from double to int for pixel coordinates. The charts truncate toward zero, as the
// original's casts do, but a casted NaN or out-of-range double is undefined behaviour and the
// values come from outside files (pressures, times, coordinates, scales), so every conversion
// saturates at the int range and maps NaN to 0.

#include <climits>
#include <cmath>

namespace graph {

constexpr int TruncToInt(double value) {
  if (value != value) return 0;  // NaN
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace graph
