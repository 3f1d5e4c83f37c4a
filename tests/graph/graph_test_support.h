#pragma once
// Shared pieces of the chart tests: synthetic signatures, font metrics without a display, a fake
// owner of the side maxima, hand-packed sign-data blobs and the analyser's string table.

#include <cstdint>
#include <string>
#include <vector>

#include "graph/chart_font.h"
#include "signdata/raw_data_owner.h"
#include "signdata/sign_data_blob.h"

namespace graphtest {

// Metrics proportional to the point size: 8 points give a character height of 14 and an
// average character width of 7 pixels.
class FakeMetrics final : public graph::IChartFontMetrics {
 public:
  graph::CharMetrics Measure(std::string_view, int points) const override {
    return {points * 14 / 8, points * 7 / 8};
  }
};

class FakeOwner final : public IRawDataOwner {
 public:
  std::int32_t GetSideMaxPressure(int side) const override { return side == 1 ? side1 : side2; }
  void SetSideMaxPressure(int side, std::int32_t value) override {
    (side == 1 ? side1 : side2) = value;
  }
  std::int32_t side1 = 0;
  std::int32_t side2 = 0;
};

inline _tagSIGPOINTDATA P(std::int32_t x, std::int32_t y, std::int32_t pressure,
                          std::uint32_t time) {
  return _tagSIGPOINTDATA{x, y, pressure, time};
}

// A signature of `strokes` strokes of `perStroke` pen-down samples each, every stroke preceded
// by one pen-up sample (sample 0 is the first); samples 4 ms apart, moving right and rising.
std::vector<_tagSIGPOINTDATA> Strokes(int strokes, int perStroke, std::int32_t pressure = 300);

// Installs the analyser's string table (res/orbitrace/strings.txt, compiled into the test).
void InstallAnalyserStrings();

// A version-10 sign-data blob of `points` (pen-up entries for every sample with pressure 0),
// packed by hand. `compressed` deflates the payload with zlib and sets flag 0x0200.
std::vector<std::uint8_t> Version10Blob(const std::vector<_tagSIGPOINTDATA>& points,
                                        std::uint16_t maxPressure, std::uint16_t deviceType = 6,
                                        bool compressed = false, std::uint16_t xResolution = 1000,
                                        std::uint16_t padWidth = 2150);

}  // namespace graphtest
