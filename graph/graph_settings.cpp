#include "graph/graph_settings.h"

#include <array>

std::uint32_t GraphTypeTitleId(std::uint32_t type) {
  static constexpr std::array<std::uint32_t, kGraphTypeLast + 1> kIds = {
      2062, 2063, 2064, 2061, 2065, 2066, 2067, 2068, 2069, 0,
      2070, 2071, 2072, 2075, 2075, 2076, 2076, 2073, 2074};
  return type <= kGraphTypeLast ? kIds[type] : 0;
}

const char* VerifierGraphTypeTitle(std::uint32_t type) {
  static constexpr std::array<const char*, kGraphTypeLast + 1> kTitles = {
      "function: y=X^2",    "function: y=x^3",
      "function: y=mx+c",   "function: y=sin(x)",
      "function: y=cos(x)", "function: y=Loge(x)",
      "Plotting x,y",       "Deviation percent",
      "Deviation absolute", "",
      "Histogram (%)",      "Histogram (absolute)",
      "Druckverlauf",       "Geschwindigkeit",
      "Geschwindigkeit",    "Beschleunigung",
      "Beschleunigung",     "X-Richtung",
      "Y-Richtung"};
  return type <= kGraphTypeLast ? kTitles[type] : "";
}
