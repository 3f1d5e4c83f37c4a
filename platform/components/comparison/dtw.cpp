#include "platform/components/comparison/dtw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace comparison {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Rows between two looks at the stop token: often enough to stop within a millisecond on long
// sequences, rare enough to cost nothing.
constexpr std::size_t kStopCheckRows = 32;

double Min3(double a, double b, double c) {
  return std::min(a, std::min(b, c));
}

}  // namespace

float LocalDistance(const FeatureVector& a, const FeatureVector& b, const FeatureWeights& w) {
  const float dx = a[kX] - b[kX];
  const float dy = a[kY] - b[kY];
  const float dp = a[kPressure] - b[kPressure];
  const float dvx = a[kVelocityX] - b[kVelocityX];
  const float dvy = a[kVelocityY] - b[kVelocityY];
  return std::sqrt(w.position * (dx * dx + dy * dy) + w.pressure * dp * dp +
                   w.velocity * (dvx * dvx + dvy * dvy));
}

std::size_t BandRadius(std::size_t n, std::size_t m, double fraction, std::size_t minRadius) {
  const std::size_t shorter = std::min(n, m);
  const std::size_t longer = std::max(n, m);
  std::size_t radius = std::max<std::size_t>(minRadius, 1);
  if (fraction > 0.0) {
    radius = std::max(radius, static_cast<std::size_t>(std::ceil(fraction * longer)));
  }
  // The slope of the diagonal, (longer - 1) / (shorter - 1), rounded up; a one-sample sequence
  // must reach every column from its one row.
  const std::size_t slope = shorter <= 1 ? longer : (longer - 1 + shorter - 2) / (shorter - 1);
  return std::max(radius, slope);
}

BandRow BandWindow(std::size_t i, std::size_t n, std::size_t m, std::size_t radius) {
  if (radius == kNoBand || radius >= m) return {1, m};
  // The diagonal's column at row i is 1 + (i - 1)(m - 1) / (n - 1); row 1 sits at column 1.
  std::size_t below = 0, above = 0;  // floor and ceiling of (i - 1)(m - 1) / (n - 1)
  if (n > 1) {
    const std::uint64_t num = static_cast<std::uint64_t>(i - 1) * (m - 1);
    below = static_cast<std::size_t>(num / (n - 1));
    above = below + (num % (n - 1) != 0 ? 1 : 0);
  }
  const std::size_t first = above + 1 > radius ? above + 1 - radius : 1;
  const std::size_t last = std::min(m, below + 1 + radius);
  return {std::max<std::size_t>(first, 1), last};
}

DtwOutcome BandedDtw(std::span<const FeatureVector> a, std::span<const FeatureVector> b,
                     const FeatureWeights& weights, std::size_t radius, std::stop_token stop) {
  DtwOutcome outcome;
  const std::size_t n = a.size(), m = b.size();
  if (n == 0 || m == 0) return outcome;

  // Row i - 1 and row i, each over columns 0 ... m. Cells outside a row's window must read as
  // infinity: a fresh row starts so, and a recycled one gets infinity just left of its window
  // (the window only moves right) and just right of it (so the next row, whose window may
  // reach further, never reads a value two rows old).
  std::vector<double> previous(m + 1, kInfinity), current(m + 1, kInfinity);
  outcome.memoryBytes = 2 * (m + 1) * sizeof(double);
  previous[0] = 0.0;
  for (std::size_t i = 1; i <= n; ++i) {
    if (i % kStopCheckRows == 0 && stop.stop_requested()) {
      outcome.status = DtwOutcome::Status::kStopped;
      return outcome;
    }
    const BandRow row = BandWindow(i, n, m, radius);
    current[row.first - 1] = kInfinity;
    const FeatureVector& ai = a[i - 1];
    for (std::size_t j = row.first; j <= row.last; ++j) {
      const double best = Min3(previous[j - 1], previous[j], current[j - 1]);
      current[j] = LocalDistance(ai, b[j - 1], weights) + best;
    }
    if (row.last < m) current[row.last + 1] = kInfinity;
    outcome.cells += row.last - row.first + 1;
    std::swap(previous, current);
  }
  outcome.status = DtwOutcome::Status::kDone;
  outcome.distance = previous[m] / static_cast<double>(n + m);
  return outcome;
}

DtwOutcome FullMatrixDtw(std::span<const FeatureVector> a, std::span<const FeatureVector> b,
                         const FeatureWeights& weights, std::size_t radius) {
  DtwOutcome outcome;
  const std::size_t n = a.size(), m = b.size();
  if (n == 0 || m == 0) return outcome;
  std::vector<std::vector<double>> d(n + 1, std::vector<double>(m + 1, kInfinity));
  outcome.memoryBytes = (n + 1) * (m + 1) * sizeof(double);
  d[0][0] = 0.0;
  for (std::size_t i = 1; i <= n; ++i) {
    const BandRow row = BandWindow(i, n, m, radius);
    for (std::size_t j = 1; j <= m; ++j) {
      if (j < row.first || j > row.last) continue;
      d[i][j] = LocalDistance(a[i - 1], b[j - 1], weights) +
                Min3(d[i - 1][j - 1], d[i - 1][j], d[i][j - 1]);
      ++outcome.cells;
    }
  }
  outcome.status = DtwOutcome::Status::kDone;
  outcome.distance = d[n][m] / static_cast<double>(n + m);
  return outcome;
}

}  // namespace comparison
