#include "graph/color_schemes.h"

#include <array>

namespace graph {

ChartColors ColorScheme(int scheme) {
  switch (scheme) {
    case 2:
      return {Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 200, 200),
              Rgb(255, 150, 150), Rgb(255, 255, 255), Rgb(255, 255, 0),
              Rgb(128, 0, 0),     Rgb(255, 0, 0),     Rgb(200, 0, 0)};
    case 3:
      return {Rgb(255, 255, 0),   Rgb(255, 255, 0),   Rgb(200, 200, 255),
              Rgb(150, 150, 255), Rgb(255, 255, 255), Rgb(0, 255, 255),
              Rgb(0, 0, 128),     Rgb(0, 0, 255),     Rgb(0, 0, 200)};
    case 4:
      return {Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(200, 255, 200),
              Rgb(150, 255, 150), Rgb(0, 255, 255),   Rgb(255, 255, 255),
              Rgb(0, 128, 0),     Rgb(255, 0, 255),   Rgb(0, 200, 0)};
    case 5:
      return {Rgb(192, 192, 255), Rgb(100, 100, 255), Rgb(255, 0, 0),
              Rgb(255, 128, 128), Rgb(128, 255, 128), Rgb(255, 255, 255),
              Rgb(128, 0, 128),   Rgb(255, 255, 192), Rgb(192, 0, 192)};
    case 6:
      return {Rgb(0, 255, 255), Rgb(0, 255, 255),   Rgb(200, 200, 0),
              Rgb(255, 255, 0), Rgb(192, 192, 192), Rgb(192, 192, 192),
              Rgb(128, 128, 0), Rgb(255, 255, 255), Rgb(0, 64, 64)};
    case 7:
      return {Rgb(255, 0, 255),   Rgb(255, 0, 255),   Rgb(200, 255, 200),
              Rgb(150, 255, 150), Rgb(192, 192, 192), Rgb(255, 255, 0),
              Rgb(0, 128, 128),   Rgb(255, 255, 255), Rgb(0, 64, 64)};
    default:
      return {Rgb(0, 0, 0), Rgb(0, 0, 0),       Rgb(0, 0, 0), Rgb(0, 0, 0),      Rgb(0, 0, 0),
              Rgb(0, 0, 0), Rgb(192, 192, 192), Rgb(0, 0, 0), Rgb(220, 220, 220)};
  }
}

COLORREF PlotColor(int index) {
  static constexpr std::array<COLORREF, 8> kSeries = {
      Rgb(192, 255, 255), Rgb(0, 0, 255), Rgb(255, 0, 0),   Rgb(255, 255, 0),
      Rgb(255, 192, 192), Rgb(0, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255)};
  int i = index % 8;
  if (i < 0) i += 8;
  return kSeries[static_cast<std::size_t>(i)];
}

}  // namespace graph
