#pragma once
// Shared pieces of the sign-data tests: a fake owner, the build's sign-data key read from the
// secrets file, and small point-list builders.

#include <cstdint>
#include <vector>

#include "signdata/raw_data.h"
#include "tests/signdata/reference_codecs.h"
#include "tests/support/secrets_file.h"

namespace signdatatest {

// The analyser's main dialog as a record sees it: two side maxima.
class FakeOwner final : public IRawDataOwner {
 public:
  std::int32_t GetSideMaxPressure(int side) const override { return side == 1 ? side1 : side2; }
  void SetSideMaxPressure(int side, std::int32_t value) override {
    (side == 1 ? side1 : side2) = value;
  }
  std::int32_t side1 = 0;
  std::int32_t side2 = 0;
};

inline std::vector<std::uint8_t> SignDataKey() {
  return testsupport::SecretFromFile("sign_data_key");
}

inline _tagSIGPOINTDATA P(std::int32_t x, std::int32_t y, std::int32_t pressure,
                          std::uint32_t time) {
  return _tagSIGPOINTDATA{x, y, pressure, time};
}

inline reference::RawPoint R(const _tagSIGPOINTDATA& p) {
  return reference::RawPoint{p.x, p.y, p.pressure, p.time};
}

inline std::vector<reference::RawPoint> R(const std::vector<_tagSIGPOINTDATA>& points) {
  std::vector<reference::RawPoint> out;
  for (const auto& p : points) out.push_back(R(p));
  return out;
}

// A version-10 blob holding `points` as given (no pen-up entries unless listed), with the
// header's counts set to `penUps` entries and the rest pen-down.
inline std::vector<std::uint8_t> V10Blob(const std::vector<_tagSIGPOINTDATA>& points,
                                         const std::vector<std::uint32_t>& penUps = {},
                                         std::uint16_t flags = 0) {
  reference::HeaderFields h;
  h.version = 10;
  h.flags = flags;
  h.penUpCount = static_cast<std::uint16_t>(penUps.size());
  h.penDownCount = static_cast<std::uint16_t>(points.size() - penUps.size());
  const auto raw = R(points);
  return reference::Blob(h, reference::Payload(10, raw, penUps), SignDataKey());
}

// `n` pen-down points along a line, 4 ms apart, pressures 100 + i.
inline std::vector<_tagSIGPOINTDATA> Line(std::size_t n, std::uint32_t firstTime = 0) {
  std::vector<_tagSIGPOINTDATA> out;
  for (std::size_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::int32_t>(i);
    out.push_back(
        P(100 + 3 * k, 200 + 2 * k, 100 + k, firstTime + 4 * static_cast<std::uint32_t>(i)));
  }
  return out;
}

}  // namespace signdatatest
