#pragma once
// What the bytes of an incremental update hold, as every reader may take them.
//
// Readers find an update's objects where its cross-reference section lists them, as long as
// they trust the section. A reader that does not (pdf.js when the section lists object 0 as in
// use, or an entry does not lead to "N G obj" of its object; poppler and mupdf when an offset is
// broken) rebuilds the table from a scan of the bytes, and then takes the last "N G obj" of each
// number wherever it stands: between objects, in a comment, in a string or in another object's
// stream data. So the bytes of an update that nothing signed are read alike by every reader
// only when they hold its objects, each where its section lists it (from "N G obj" to "endobj";
// objects in an object stream through their stream), the section itself (a table and its
// trailer, a cross-reference stream, or both), "startxref" and "%%EOF", with blanks and comments
// between them; when no "N G obj" stands in them but the listed objects' own; when every
// object an object stream of the update holds is listed there (mupdf's repair reads every object
// of every object stream it finds); and when object 0 is free.
//
// One pass over the update's bytes, and one object read per entry (through the revision
// reader, whose budget bounds them): the cost grows with the update, whatever it holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "verify/pdf/pdf_revision_reader.h"

struct UpdateBytesFinding {
  enum class Kind : std::uint8_t {
    kObjectZeroInUse,   // a section of the update lists object 0 as in use
    kUnlistedObject,    // "N G obj" (`header`) at bytes [from, to) that the update lists as no
                        // object; `object` is N (-1 when no int holds it)
    kMisplacedEntry,    // the update lists object `object` at byte `from`, where no "N G obj" of
                        // that number and generation begins
    kUnexplained,       // bytes [from, to) are no object, section, blank or comment
    kOverlap,           // object `object`, listed at bytes [from, to), begins inside what stands
                        // before it
    kUnlistedInStream,  // the object stream `container` at bytes [from, to) holds object
                        // `object`, which the update does not list there
  };
  Kind kind = Kind::kUnexplained;
  int object = 0;
  std::int64_t from = 0, to = 0;
  std::string header;  // kUnlistedObject: the header, each number shortened to a few digits
  int container = 0;
  // How many times the update holds this very finding (an object stream may list one object
  // many times): each is said once, with its count.
  std::size_t times = 1;
};

struct UpdateBytes {
  std::vector<UpdateBytesFinding> named;  // the first `most` findings
  std::size_t unnamed = 0;                // how many more there are
};

// The bytes of revision `revision`'s update: from the end of the revision before it to its own
// end. Nothing for the first revision, or for an update that does not stand after the revision
// before it (the check of the "%%EOF" markers names that).
UpdateBytes ExplainUpdateBytes(PdfRevisionReader& file, int revision, std::size_t most);
