#include "tests/graph/graph_test_support.h"

#include <zlib.h>

#include <stdexcept>

#include "platform/winapi/string_table.h"

extern const char kOrbitraceStrings[];
extern const std::size_t kOrbitraceStringsSize;

namespace graphtest {

std::vector<_tagSIGPOINTDATA> Strokes(int strokes, int perStroke, std::int32_t pressure) {
  std::vector<_tagSIGPOINTDATA> points;
  std::uint32_t time = 0;
  std::int32_t x = 100;
  for (int s = 0; s < strokes; ++s) {
    points.push_back(P(x, 200, 0, time));
    time += 4;
    for (int i = 0; i < perStroke; ++i) {
      x += 10;
      points.push_back(P(x, 200 + 5 * i, pressure, time));
      time += 4;
    }
  }
  return points;
}

void InstallAnalyserStrings() {
  if (!InstallStringTable(std::string_view(kOrbitraceStrings, kOrbitraceStringsSize))) {
    throw std::runtime_error("the analyser's string table does not parse");
  }
}

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> Version10Blob(const std::vector<_tagSIGPOINTDATA>& points,
                                        std::uint16_t maxPressure, std::uint16_t deviceType,
                                        bool compressed, std::uint16_t xResolution,
                                        std::uint16_t padWidth) {
  std::vector<std::uint8_t> payload;
  std::vector<std::uint32_t> penUps;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& p = points[i];
    Put32(payload, static_cast<std::uint32_t>(p.x));
    Put32(payload, static_cast<std::uint32_t>(p.y));
    Put32(payload, static_cast<std::uint32_t>(p.pressure));
    Put32(payload, p.time);
    if (p.pressure == 0) penUps.push_back(static_cast<std::uint32_t>(i));
  }
  for (std::uint32_t index : penUps) {
    Put32(payload, index);
    Put32(payload, 0);
  }
  if (compressed) {
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    std::vector<std::uint8_t> deflated(size);
    if (compress2(deflated.data(), &size, payload.data(), static_cast<uLong>(payload.size()), 9) !=
        Z_OK) {
      throw std::runtime_error("zlib failed");
    }
    deflated.resize(size);
    payload = std::move(deflated);
  }
  std::vector<std::uint8_t> blob;
  Put32(blob, 10);                                         // version
  Put32(blob, 1);                                          // format word
  Put16(blob, deviceType);                                 // device type
  Put16(blob, compressed ? 0x0200 : 0);                    // flags
  Put16(blob, xResolution);                                // x resolution
  Put16(blob, xResolution);                                // y resolution
  Put16(blob, padWidth);                                   // pad width
  Put16(blob, 1700);                                       // pad height
  Put16(blob, 4);                                          // time step
  Put16(blob, static_cast<std::uint32_t>(penUps.size()));  // pen-up count
  Put16(blob, static_cast<std::uint32_t>(points.size() - penUps.size()));
  Put16(blob, maxPressure);
  blob.insert(blob.end(), payload.begin(), payload.end());
  return blob;
}

}  // namespace graphtest
