#pragma once
// qpdf's cross-reference table of a document as the text of DPLGetObjectTable, for a reader of
// the file's revisions to check that it finds the objects qpdf finds.

#include <cstddef>
#include <map>
#include <optional>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFXRefEntry.hh>
#include <string>

namespace pdflib {

// A larger table gives no text: qpdf holds it already, but the text would be a copy several
// times its size.
inline constexpr std::size_t kMaxObjectTableEntries = 4'000'000;

struct ObjectTableHead {
  bool reconstructed = false;      // qpdf rebuilt the table by scanning the file
  QPDFObjGen root;                 // the trailer's /Root; 0 0 when none or direct
  qpdf_offset_t headerOffset = 0;  // added to every file offset (see pdf_header.h)
};

// "table R N G" and then one line per entry in the table's order (number, then generation):
// "N G 1 OFFSET" for an object in the file, OFFSET from the start of the file, or
// "N G 2 STREAM INDEX" for an object in an object stream. nullopt past `maxEntries`.
std::optional<std::string> ObjectTableText(const std::map<QPDFObjGen, QPDFXRefEntry>& table,
                                           const ObjectTableHead& head,
                                           std::size_t maxEntries = kMaxObjectTableEntries);

}  // namespace pdflib
