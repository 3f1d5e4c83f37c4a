#include "graph/biometric_series.h"

#include <algorithm>
#include <cmath>

namespace graph {
namespace {

// Distances in double: squares of int32 differences do not fit in 32 or even 63 bits safely.
double Distance(const _tagSIGPOINTDATA& a, const _tagSIGPOINTDATA& b) {
  double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
  double dy = static_cast<double>(a.y) - static_cast<double>(b.y);
  return std::sqrt(dx * dx + dy * dy);
}

std::uint32_t TimeDifference(const _tagSIGPOINTDATA& later, const _tagSIGPOINTDATA& earlier) {
  return later.time - earlier.time;  // unsigned wrap-around, as the time stamps are counted
}

// Walks the velocity segments and calls `onSample`(index, sample, duration, closed, velocity)
// for every sample; `closed` tells whether the sample closed a segment with that velocity.
template <typename OnSample>
void WalkSegments(SampleView samples, double distanceScale, std::uint32_t threshold,
                  OnSample&& onSample) {
  if (samples.empty()) return;
  _tagSIGPOINTDATA reference = samples[0];
  double sum = 0.0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    _tagSIGPOINTDATA p = samples[i];
    sum += Distance(p, reference) * distanceScale;
    std::uint32_t dt = TimeDifference(p, reference);
    if (p.pressure == 0) {
      sum = 0.0;
      reference = p;
      onSample(i, p, dt, false, 0.0);
    } else if (dt > threshold) {
      double velocity = sum / static_cast<double>(dt);
      sum = 0.0;
      reference = p;
      onSample(i, p, dt, true, velocity);
    } else {
      onSample(i, p, dt, false, 0.0);
    }
  }
}

}  // namespace

double ComputeMaxVelocity(SampleView samples, double distanceScale) {
  double maximum = 0.0;
  WalkSegments(samples, distanceScale, kVelocityThresholdMs,
               [&](std::size_t, const _tagSIGPOINTDATA&, std::uint32_t, bool closed, double v) {
                 if (closed && v > maximum) maximum = v;
               });
  return maximum;
}

ValueRange ComputeAccelerationRange(SampleView samples, double distanceScale) {
  ValueRange range;
  double previousVelocity = 0.0;
  double previousDuration = 0.0;
  WalkSegments(samples, distanceScale, kAccelerationThresholdMs,
               [&](std::size_t, const _tagSIGPOINTDATA&, std::uint32_t dt, bool closed, double v) {
                 if (!closed) return;
                 double duration = static_cast<double>(dt);
                 double a = (v - previousVelocity) / (duration + previousDuration);
                 range.minimum = std::min(range.minimum, a);
                 range.maximum = std::max(range.maximum, a);
                 previousVelocity = v;
                 previousDuration = duration;
               });
  return range;
}

double TotalElapsedTime(SampleView samples) {
  double total = 0.0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    total += static_cast<double>(TimeDifference(samples[i], samples[i - 1]));
  }
  return total;
}

std::int32_t LargestPressure(SampleView samples) {
  std::int32_t largest = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) largest = std::max(largest, samples[i].pressure);
  return largest;
}

std::int32_t LargestCoordinate(SampleView samples, Coordinate coordinate) {
  std::int32_t largest = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    _tagSIGPOINTDATA p = samples[i];
    largest = std::max(largest, coordinate == Coordinate::kX ? p.x : p.y);
  }
  return largest;
}

namespace {

// Shared by velocity and acceleration: the x of a sample and the stroke marks. `elapsed` follows
// the reference's time: a sample that leaves its segment open does not advance it.
template <typename ValueOf>
std::vector<SeriesPoint> SegmentSeries(SampleView samples, double distanceScale,
                                       std::uint32_t threshold, SeriesAxis axis,
                                       ValueOf&& valueOf) {
  std::vector<SeriesPoint> series;
  series.reserve(samples.size());
  double elapsed = 0.0;
  bool strokeStart = true;
  WalkSegments(
      samples, distanceScale, threshold,
      [&](std::size_t i, const _tagSIGPOINTDATA& p, std::uint32_t dt, bool closed, double v) {
        SeriesPoint point;
        if (p.pressure == 0) {
          elapsed += static_cast<double>(dt);
          strokeStart = true;
          point.mark = SeriesMark::kPenUp;
          valueOf(true, false, 0.0, dt);
        } else {
          if (closed) elapsed += static_cast<double>(dt);
          point.mark = strokeStart ? SeriesMark::kStrokeStart : SeriesMark::kPoint;
          strokeStart = false;
          point.value = valueOf(false, closed, v, dt);
        }
        point.x = axis == SeriesAxis::kSampleIndex ? static_cast<double>(i) : elapsed;
        series.push_back(point);
      });
  return series;
}

std::vector<SeriesPoint> ElapsedSeries(SampleView samples, Coordinate* coordinate) {
  std::vector<SeriesPoint> series;
  series.reserve(samples.size());
  double elapsed = 0.0;
  bool strokeStart = true;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    _tagSIGPOINTDATA p = samples[i];
    if (i > 0) elapsed += static_cast<double>(TimeDifference(p, samples[i - 1]));
    SeriesPoint point;
    point.x = elapsed;
    point.value = coordinate == nullptr           ? static_cast<double>(p.pressure)
                  : *coordinate == Coordinate::kX ? static_cast<double>(p.x)
                                                  : static_cast<double>(p.y);
    if (p.pressure == 0) {
      strokeStart = true;
      point.mark = SeriesMark::kPenUp;
    } else {
      point.mark = strokeStart ? SeriesMark::kStrokeStart : SeriesMark::kPoint;
      strokeStart = false;
    }
    series.push_back(point);
  }
  return series;
}

}  // namespace

std::vector<SeriesPoint> VelocitySeries(SampleView samples, double distanceScale, SeriesAxis axis) {
  // A pen-up sample resets the velocity: a stroke starts from 0 until its first segment closes.
  double velocity = 0.0;
  return SegmentSeries(samples, distanceScale, kVelocityThresholdMs, axis,
                       [&](bool penUp, bool closed, double v, std::uint32_t) {
                         if (penUp) velocity = 0.0;
                         if (closed) velocity = v;
                         return velocity;
                       });
}

std::vector<SeriesPoint> AccelerationSeries(SampleView samples, double distanceScale,
                                            SeriesAxis axis) {
  double acceleration = 0.0;
  double previousVelocity = 0.0;
  double previousDuration = 0.0;
  // The acceleration and the previous segment's velocity and duration survive pen-up samples.
  return SegmentSeries(samples, distanceScale, kAccelerationThresholdMs, axis,
                       [&](bool, bool closed, double v, std::uint32_t dt) {
                         if (closed) {
                           double duration = static_cast<double>(dt);
                           acceleration = (v - previousVelocity) / (duration + previousDuration);
                           previousVelocity = v;
                           previousDuration = duration;
                         }
                         return acceleration;
                       });
}

std::vector<SeriesPoint> PressureSeries(SampleView samples) {
  return ElapsedSeries(samples, nullptr);
}

std::vector<SeriesPoint> MotionSeries(SampleView samples, Coordinate coordinate) {
  return ElapsedSeries(samples, &coordinate);
}

}  // namespace graph
