// Input: one ink area (a page byte and four 16-bit coordinates) and then a PDF file. The file as
// the current document is compared with its prefix up to the end of its first "%%EOF" line as
// the signed revision, drawn at a low resolution within small limits.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "verify/drawing/drawn_page_comparison.h"

namespace {

double Coordinate(const std::uint8_t* at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] << 8 | at[1]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kAreaBytes = 9;
  if (size < kAreaBytes) return 0;
  const InkArea area{data[0] % 4, Coordinate(data + 1), Coordinate(data + 3), Coordinate(data + 5),
                     Coordinate(data + 7)};
  const std::string_view current(reinterpret_cast<const char*>(data + kAreaBytes),
                                 size - kAreaBytes);
  std::string_view signedRevision = current;
  const std::size_t marker = current.find("%%EOF");
  if (marker != std::string_view::npos) {
    std::size_t end = marker + 5;
    while (end < current.size() && (current[end] == '\r' || current[end] == '\n')) ++end;
    signedRevision = current.substr(0, end);
  }
  PageDrawLimits limits;
  limits.dpi = 18;
  limits.maxPages = 4;
  limits.maxPixelsPerPage = 200'000;
  const DrawnPageComparison result = CompareDrawnPages(current, signedRevision, {area}, limits);
  if (result.compared != result.problem.empty()) __builtin_trap();
  int lastPage = 0;
  for (const DrawnPageDifference& difference : result.differences) {
    if (difference.page < lastPage || difference.page > result.pages) __builtin_trap();
    lastPage = difference.page;
  }
  if (result.compared && result.pages < 1) __builtin_trap();
  return 0;
}
