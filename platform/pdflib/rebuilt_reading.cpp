#include "platform/pdflib/rebuilt_reading.h"

#include <cstdio>

namespace pdflib {
namespace {

// qpdf looks for "startxref" in the file's last 1,054 bytes; the keyword may start before them.
constexpr std::size_t kTail = 1054 + 9;

}  // namespace

std::optional<std::string> BytesForRebuiltReading(InputSource& source) {
  source.seek(0, SEEK_END);
  const qpdf_offset_t size = source.tell();
  if (size <= 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  source.seek(0, SEEK_SET);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t read = source.read(bytes.data() + got, bytes.size() - got);
    if (read == 0) break;
    got += read;
  }
  if (got != bytes.size()) return std::nullopt;
  const std::string keyword = "startxref";
  const std::size_t from = bytes.size() > kTail ? bytes.size() - kTail : 0;
  for (std::size_t at = bytes.find(keyword, from); at != std::string::npos;
       at = bytes.find(keyword, at + keyword.size())) {
    bytes.replace(at, keyword.size(), keyword.size(), ' ');
  }
  return bytes;
}

}  // namespace pdflib
