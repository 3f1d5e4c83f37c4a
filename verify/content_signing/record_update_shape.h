#pragma once
// The one shape in which the signing software attaches a content-signing record to a document,
// and where the update that carries a record departs from it.
//
// The signing software appends one incremental update that adds the field and nothing else: the
// field, a text field that is its own widget, written as an object of its own with its title,
// its flags, its rectangle as four numbers, its page and its value (a stream holding the
// record); an appearance for it if the software draws one; the page's /Annots and the form's
// /Fields each gaining the field. Every key of these objects, and the kind of every value, is
// fixed (docs/content-signing.md, "The update that attaches the field"). Readers draw from any
// entry of a dictionary they meet, and each reader from entries of its own choosing; a judge
// that lists what readers are known to draw from is always one entry behind. So an update whose
// objects hold anything else, however harmless it looks today, is not vouched for: nothing the
// pad signed speaks for it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "verify/pdf/pdf_revision_reader.h"

// One way in which the record's update departs from the software's shape.
struct ShapeDeparture {
  enum class Kind : std::uint8_t {
    kForeignObject,    // `object`, written by the update, is none of the objects the software
                       // writes
    kUnknownKey,       // `object` holds `key`, which the software does not write there
    kMissingKey,       // `object` lacks `key`, which the software writes
    kReference,        // `key` of `object` is a reference where the software writes the value
    kOtherValue,       // `key` of `object` holds another kind, length or value
    kFieldNotWritten,  // the update does not write the field as an object of its own
    kNoUpdate,         // the record stands in the document's first revision
    kTrailerKey,       // the update's trailer holds `key`, which the software does not write
  };
  ShapeDeparture() = default;
  ShapeDeparture(Kind kind, int object = 0, std::string key = {})
      : kind(kind), object(object), key(std::move(key)) {}

  Kind kind = Kind::kForeignObject;
  int object = 0;
  // With its slash; a key inside another as "/AP /N". A foreign object: the keys it holds (or
  // the kind of value it is).
  std::string key;
  // A foreign object: how many objects of the update hold the same keys (`object` is the first).
  std::size_t times = 1;
};

// Where the update of revision `revision` (the one that carries the record of the field whose
// dictionaries are `fieldObjects`: its own object number first, then its ancestors', 0 for a
// direct dictionary) departs from the shape, in the order of the update's objects.
std::vector<ShapeDeparture> CheckRecordUpdateShape(PdfRevisionReader& file, int revision,
                                                   const std::vector<int>& fieldObjects);
