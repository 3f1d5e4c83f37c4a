// Input: the decoded data of a content stream. What it draws is read in one pass; the answer
// holds only the scan's own bits, and the same bytes always give the same answer.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "verify/drawing/content_stream_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const std::uint32_t drawing = ScanContentStream(content);
  if ((drawing & ~kContentDrawingBits) != 0) __builtin_trap();
  if (ScanContentStream(content) != drawing) __builtin_trap();
  return 0;
}
