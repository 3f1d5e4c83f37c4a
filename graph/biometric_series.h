#pragma once
// The measures the biometric charts plot, computed over one signature's samples in value space
// (no pixels): velocity and acceleration over segments of pen-down samples, pressure and the x/y
// motion over elapsed time, each with its pen-up and stroke-start marks.
//
// Velocity segments: a segment starts at a reference sample (sample 0 is the first). Every
// following sample adds its distance from the reference (not from the previous sample), times
// the distance scale, to the segment's sum; the segment's duration is the sample's time minus
// the reference's (unsigned 32-bit). A pen-up sample discards the sum and becomes the new
// reference. A pen-down sample closes the segment when the duration exceeds the threshold (1 ms
// for velocity, 10 ms for acceleration): velocity = sum / duration, and the sample becomes the
// new reference. With samples further apart than the threshold every segment holds one step and
// the measure equals the path length per time; a segment of several samples sums each one's
// distance from the reference instead, which weighs the later samples more (this is the measure
// users of the original programs know, and it is kept).

#include <cstdint>
#include <span>
#include <vector>

#include "signdata/sign_data_blob.h"

namespace graph {

// A signature's samples as the charts read them: the record's counted points, with sample 0
// always a pen-up sample whatever pressure is stored.
class SampleView {
 public:
  SampleView() = default;
  explicit SampleView(std::span<const _tagSIGPOINTDATA> points) : points_(points) {}

  std::size_t size() const { return points_.size(); }
  bool empty() const { return points_.empty(); }
  _tagSIGPOINTDATA operator[](std::size_t index) const {
    _tagSIGPOINTDATA p = points_[index];
    if (index == 0) p.pressure = 0;
    return p;
  }

 private:
  std::span<const _tagSIGPOINTDATA> points_;
};

inline constexpr std::uint32_t kVelocityThresholdMs = 1;
inline constexpr std::uint32_t kAccelerationThresholdMs = 10;

// Largest segment velocity (threshold 1 ms); 0 for no samples, never below 0.
double ComputeMaxVelocity(SampleView samples, double distanceScale);

struct ValueRange {
  double minimum = 0.0;
  double maximum = 0.0;
  friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

// Range of the accelerations (threshold 10 ms) a = (v - v') / (dt + dt') over consecutive closed
// segments; starts at [0, 0]. v' and dt' survive pen-up samples.
ValueRange ComputeAccelerationRange(SampleView samples, double distanceScale);

// Sum over samples 1..n-1 of the unsigned 32-bit time differences, each taken as a double: a
// decreasing time stamp adds almost 2^32 ms.
double TotalElapsedTime(SampleView samples);
// Largest pressure (sample 0 as 0), starting from 0.
std::int32_t LargestPressure(SampleView samples);
enum class Coordinate { kX, kY };
// Largest x or y coordinate, starting from 0.
std::int32_t LargestCoordinate(SampleView samples, Coordinate coordinate);

enum class SeriesMark : std::uint8_t {
  kPoint,        // a pen-down sample inside a stroke
  kPenUp,        // a pen-up sample (sample 0 always is one)
  kStrokeStart,  // the first pen-down sample after a pen-up sample
};

// One entry per sample, in sample order.
struct SeriesPoint {
  double x = 0.0;      // sample index or elapsed milliseconds
  double value = 0.0;  // the plotted measure (0 at pen-up samples of velocity and acceleration)
  SeriesMark mark = SeriesMark::kPoint;
  friend bool operator==(const SeriesPoint&, const SeriesPoint&) = default;
};

enum class SeriesAxis { kSampleIndex, kTime };

// Velocity per sample. By time, x is the elapsed time of the segment's reference: a sample that
// leaves its segment open keeps the previous velocity and the previous x.
std::vector<SeriesPoint> VelocitySeries(SampleView samples, double distanceScale, SeriesAxis axis);
// Latest acceleration per sample (0 before the first closed segment).
std::vector<SeriesPoint> AccelerationSeries(SampleView samples, double distanceScale,
                                            SeriesAxis axis);
// Pressure over elapsed time.
std::vector<SeriesPoint> PressureSeries(SampleView samples);
// x or y coordinate over elapsed time.
std::vector<SeriesPoint> MotionSeries(SampleView samples, Coordinate coordinate);

}  // namespace graph
