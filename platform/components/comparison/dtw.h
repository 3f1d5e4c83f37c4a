#pragma once
// Dynamic time warping of two feature sequences inside a Sakoe-Chiba band, keeping two rows of
// the cost matrix (memory linear in the longer sequence), and the same recurrence written
// plainly over a full matrix, which the tests and the benchmark hold it against.
//
// Recurrence (1-based): D(0,0) = 0, D(i,0) = D(0,j) = infinity,
//   D(i,j) = d(a_i, b_j) + min(D(i-1,j-1), D(i-1,j), D(i,j-1))   for (i,j) inside the band,
// with d the weighted Euclidean distance of two feature vectors. The distance of the two
// sequences is D(n,m) / (n + m): the mean local distance along the warping path.
//
// The band follows the straight line from (1,1) to (n,m): row i admits the columns within
// `radius` of that line's column at i. The radius is at least the line's slope, so consecutive
// rows always connect and (n,m) is always reachable.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stop_token>

#include "platform/components/comparison/signature_features.h"

namespace comparison {

struct FeatureWeights {
  float position = 1.0f;  // x and y
  float pressure = 0.5f;
  float velocity = 0.5f;  // velocity x and y
};

// The weighted Euclidean distance of two feature vectors.
float LocalDistance(const FeatureVector& a, const FeatureVector& b, const FeatureWeights& w);

struct DtwOutcome {
  enum class Status { kDone, kStopped, kEmpty };
  Status status = Status::kEmpty;
  double distance = 0.0;        // D(n,m) / (n + m) when done
  std::uint64_t cells = 0;      // cells of the matrix computed
  std::size_t memoryBytes = 0;  // bytes of cost matrix the computation held
};

inline constexpr std::size_t kNoBand = std::numeric_limits<std::size_t>::max();

// The band's half-width for sequences of n and m samples (n <= m or not): the larger of
// `fraction` of the longer one, `minRadius`, and the slope of the diagonal, rounded up.
std::size_t BandRadius(std::size_t n, std::size_t m, double fraction, std::size_t minRadius);

// The columns [first, last] that row i (1 ... n) admits in an n x m matrix with `radius`.
struct BandRow {
  std::size_t first;
  std::size_t last;
};
BandRow BandWindow(std::size_t i, std::size_t n, std::size_t m, std::size_t radius);

// Two-row banded DTW. Checks `stop` every few rows and ends with kStopped when a stop was
// requested. kEmpty when a sequence is empty.
DtwOutcome BandedDtw(std::span<const FeatureVector> a, std::span<const FeatureVector> b,
                     const FeatureWeights& weights, std::size_t radius, std::stop_token stop = {});

// The same recurrence over a full (n+1) x (m+1) matrix, the textbook way; `radius` kNoBand
// fills every cell. For tests and the benchmark only: its memory grows with n * m.
DtwOutcome FullMatrixDtw(std::span<const FeatureVector> a, std::span<const FeatureVector> b,
                         const FeatureWeights& weights, std::size_t radius = kNoBand);

}  // namespace comparison
