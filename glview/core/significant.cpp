#include "glview/core/significant.h"

#include <cmath>
#include <limits>

namespace {

// The digits are counted from trunc(log10 |x|) + 1, so values below 1 keep one digit fewer
// than asked. The step is applied by multiplying or
// dividing by an exact power of ten in double, so exact values such as 100 or 1023 stay exact.
template <typename Round>
float RoundSignificant(float x, int n, Round round) {
  if (x == 0.0f) return 0.0f;
  if (!std::isfinite(x)) return x;
  const double exponent = std::trunc(std::log10(std::fabs(static_cast<double>(x))) + 1.0) - n;
  const double power = std::pow(10.0, std::fabs(exponent));
  double rounded;
  if (exponent < 0) {
    rounded = round(static_cast<double>(x) * power) / power;
  } else {
    rounded = round(static_cast<double>(x) / power) * power;
  }
  // Rounding the largest floats up can step past the float range; keep the value then.
  if (!(std::fabs(rounded) <= static_cast<double>(std::numeric_limits<float>::max()))) return x;
  return static_cast<float>(rounded);
}

}  // namespace

float RoundUpSignificant(float x, int n) {
  return RoundSignificant(x, n, [](double v) { return std::ceil(v); });
}

float RoundDownSignificant(float x, int n) {
  return RoundSignificant(x, n, [](double v) { return std::floor(v); });
}
