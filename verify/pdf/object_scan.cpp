/*
 * Walks a byte range line by line and records where object headers and trailer keywords begin,
 * leaving the tokens to the PDF readers.
 */
#include "verify/pdf/object_scan.h"

#include <algorithm>

#include "verify/pdf/pdf_object.h"

ObjectScan ScanObjectHeaders(std::string_view bytes, std::size_t from, std::size_t to) {
  ObjectScan scan;
  to = std::min(to, bytes.size());
  if (from >= to) return scan;
  // Cut at `to` but not at `from`, so offsets stay those of the file.
  const std::string_view range = bytes.substr(0, to);
  std::size_t line = from;
  while (line < to) {
    std::size_t at = line;
    while (at < to &&
           (range[at] == ' ' || range[at] == '\t' || range[at] == '\f' || range[at] == '\0')) {
      ++at;
    }
    // The next line starts after the next CR or LF.
    std::size_t next = range.find_first_of("\r\n", at);
    next = next == std::string_view::npos ? to : next + 1;
    if (at < to && range[at] >= '0' && range[at] <= '9') {
      if (const std::optional<ObjectHeader> header = ReadObjectHeader(range, at)) {
        scan.objects.push_back({header->number, header->generation, at});
      }
    } else if (range.compare(at, 7, "trailer") == 0) {
      // The comparison above also matches a longer word; ReadPdfKeyword wants the whole token.
      std::size_t look = at;
      if (ReadPdfKeyword(range, look, "trailer")) scan.trailers.push_back(at);
    }
    line = next;
  }
  return scan;
}
