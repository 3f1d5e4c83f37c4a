#pragma once
// The chart colour schemes. Both programs use scheme 0; the others are part of the chart's offer.

#include "graph/colorref.h"

namespace graph {

struct ChartColors {
  COLORREF yTicks = 0;
  COLORREF axes = 0;     // axes and x ticks
  COLORREF yLegend = 0;  // y legend and y labels
  COLORREF xLegend = 0;  // x legend and x labels
  COLORREF title = 0;
  COLORREF plot = 0;
  COLORREF background = 0;
  COLORREF typeTitle = 0;
  COLORREF grid = 0;

  friend bool operator==(const ChartColors&, const ChartColors&) = default;
};

// Schemes 2 to 7 have their own colours; 0, 1 and every other number give the default row.
ChartColors ColorScheme(int scheme);

// The colour of series `index` in a multi-series chart (index modulo 8; negative counts from 0).
COLORREF PlotColor(int index);

// Stroke-start markers of the biometric charts.
inline constexpr COLORREF kMarkerRed = Rgb(255, 0, 0);

}  // namespace graph
