#pragma once
// What a chart shows: the settings record a caller fills and hands to CGraph::SetGraph, and the
// chart types with their titles.

#include <cstdint>
#include <span>
#include <string>

// Chart types 0 to 18. The graph dialogs use only the biometric types 12 to 18; 0 to 11 are
// general function and data charts that the chart offers.
enum GraphType : std::uint32_t {
  kGraphSquare = 0,            // y = x^2
  kGraphCube = 1,              // y = x^3
  kGraphLinear = 2,            // y = parameter 1 * x + parameter 2
  kGraphSin = 3,               // y = parameter 1 * sin x
  kGraphCos = 4,               // y = parameter 1 * cos x
  kGraphLog = 5,               // y = ln x
  kGraphXY = 6,                // (x, y) pairs
  kGraphDeviationPercent = 7,  // (reference, value) pairs
  kGraphDeviationAbsolute = 8,
  kGraphSeries = 9,  // parameter 1 series of `count` (x, y) pairs each
  kGraphHistogramPercent = 10,
  kGraphHistogramAbsolute = 11,
  kGraphPressure = 12,        // pressure over time
  kGraphVelocityPoints = 13,  // velocity over sample index
  kGraphVelocityTime = 14,    // velocity over time
  kGraphAccelerationPoints = 15,
  kGraphAccelerationTime = 16,
  kGraphMotionX = 17,  // x coordinate over time
  kGraphMotionY = 18,  // y coordinate over time
};
inline constexpr std::uint32_t kGraphTypeLast = 18;

// Plot styles of types 0 to 11.
enum GraphPlotStyle : std::uint32_t {
  kPlotBars = 0,
  kPlotLines = 1,
  kPlotPixels = 2,  // 3 as well
};
inline constexpr std::uint32_t kPlotStyleLast = 3;

struct tagGraphSettings {
  std::uint32_t type = 0;
  std::uint32_t plotStyle = 0;
  double xMin = 0.0;
  double xMax = 0.0;
  double yMin = 0.0;
  double yMax = 0.0;
  std::string title;
  std::string yLegend;
  std::string xLegend;
  // (x, y) pairs for types 6 and 9 to 11, (reference, value) pairs for 7 and 8; not owned. The
  // span's length bounds every read, whatever `count` and `parameter1` claim.
  std::span<const double> data;
  int count = 0;          // pairs (type 9: pairs per series)
  double parameter1 = 0;  // amplitude (3, 4), slope (2), number of series (9)
  double parameter2 = 0;  // offset (2)

  void Clear() { *this = tagGraphSettings{}; }
};

// String-table id of a type's title in the analyser (0: the type has none).
std::uint32_t GraphTypeTitleId(std::uint32_t type);
// The verifier's built-in title of a type (empty: none).
const char* VerifierGraphTypeTitle(std::uint32_t type);
