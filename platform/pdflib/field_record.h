#pragma once
// What the walk over a document's form found of one field, as plain data. Every answer about a
// field comes from its record, or from the few objects the record names, read by number. So a
// form of a hundred thousand fields is held as this list, a few megabytes, and not as qpdf's
// reading of every field dictionary, four kilobytes each, which goes when the walk is done.
// The fields' titles and lineages stand in flat arrays beside the list.

#include <cstdint>
#include <memory>
#include <optional>
#include <qpdf/QPDFObjGen.hh>
#include <string>
#include <vector>

#include "platform/pdflib/page_geometry.h"

namespace pdflib {

// The field's inherited value (/V).
struct FieldValueRef {
  enum class Kind : std::uint8_t {
    kNone,  // no /V in the lineage, or /V null
    kDictionary,
    kName,
    kStream,
    kString,
    kArray,
    kOther,
  };
  Kind kind = Kind::kNone;
  // Nearer the field than the dictionary that holds the value, a /V names an object the
  // document cannot give (missing, or not parsable): the value was there and is lost.
  bool lost = false;
  // The dictionary of the lineage that holds /V, and /V itself, when they are objects of their
  // own (number 0 otherwise).
  QPDFObjGen holder;
  QPDFObjGen object;
  // A name's text (without the slash); and what cannot be found again by number, read during
  // the walk: a value written directly into a field dictionary that is itself written into
  // another (the format wants field dictionaries to be objects of their own; readers take them
  // all the same): a string's bytes, an array's joined text, a dictionary's rendered text.
  std::u16string text;
  std::optional<std::string> bytes;
  bool textRead = false;
};

// A part of one of the document's flat arrays that hold what every field has of a kind (the
// titles' bytes, the lineages' object numbers): a form of a hundred thousand fields is two
// allocations, not one or two for each field.
struct FlatPart {
  std::size_t at = 0, size = 0;
};

struct FieldRecord {
  int type = 0;      // DPL_FIELD_*
  int page = 0;      // of its first widget placed on a page, from 1; 0 when none is
  FlatPart title;    // the fully qualified name, UTF-8, among the titles' bytes
  FlatPart objects;  // the lineage's object numbers, the field's own first; 0: direct
  // The /Rect of the widget that places it (the first on a page, else the first), normalised.
  std::optional<PdfRect> rect;
  FieldValueRef value;
};

}  // namespace pdflib
