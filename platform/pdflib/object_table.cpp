#include "platform/pdflib/object_table.h"

#include <charconv>
#include <limits>

namespace pdflib {
namespace {

template <class Number>
void append(std::string& out, Number value) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

}  // namespace

std::optional<std::string> ObjectTableText(const std::map<QPDFObjGen, QPDFXRefEntry>& table,
                                           const ObjectTableHead& head, std::size_t maxEntries) {
  if (table.size() > maxEntries) return std::nullopt;
  std::string out = "table ";
  out += head.reconstructed ? '1' : '0';
  out += ' ';
  append(out, head.root.getObj());
  out += ' ';
  append(out, head.root.getGen());
  out += '\n';
  // About 24 bytes a line in a file of a few megabytes; the string grows beyond that by itself.
  out.reserve(out.size() + table.size() * 24);
  constexpr qpdf_offset_t kLargest = std::numeric_limits<qpdf_offset_t>::max();
  for (const auto& [objGen, entry] : table) {
    const int type = entry.getType();
    if (type != 1 && type != 2) continue;  // qpdf keeps no others; free objects are not listed
    append(out, objGen.getObj());
    out += ' ';
    append(out, objGen.getGen());
    if (type == 1) {
      // An offset no file can reach stays past every file, rather than wrapping around.
      const qpdf_offset_t offset = entry.getOffset();
      out += " 1 ";
      append(out, offset > kLargest - head.headerOffset ? kLargest : offset + head.headerOffset);
    } else {
      out += " 2 ";
      append(out, entry.getObjStreamNumber());
      out += ' ';
      append(out, entry.getObjStreamIndex());
    }
    out += '\n';
  }
  return out;
}

}  // namespace pdflib
