#pragma once
// The cross-reference chain of a PDF file: the section that the last "startxref" names, and each
// section its /Prev names before it. Every incremental update adds one section, so the chain,
// not where "%%EOF" markers happen to stand, tells the file's revisions apart: a marker can be
// spoiled, deleted or written inside a stream, the chain cannot be without breaking the file.
//
// A section is a classic table ("xref" ... "trailer" <<>>) or a cross-reference stream; a
// table's /XRefStm (a hybrid file) adds that stream's entries to its own. Each section should be
// followed by "startxref" naming it and the "%%EOF" line that ends its revision.
//
// The chain starts where qpdf, the PDF library's reader, starts it: offsets count from the
// "%PDF-" header (bytes before it, an HTTP header or a byte-order mark, shift every offset), the
// last "startxref" is looked for in the file's last 1,054 bytes, and a section that cannot be
// read where it is named leaves the table to be rebuilt from a scan of the bytes for "N G obj".
// Such a rebuilt section stands for the bytes before the sections that could be read, as long
// as it is plain what they hold (no object defined twice among them, so that every reader
// rebuilds the same table); otherwise the chain is not complete. Wherever the file lets readers
// take the chain apart differently (an entry listed twice, a comment after "startxref", a /Prev
// of 0, a cross-reference stream's short last row), the chain says so in `ambiguities`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "verify/pdf/pdf_object.h"

struct XrefEntry {
  enum class Type : std::uint8_t { kFree, kInFile, kCompressed };
  Type type = Type::kFree;
  // kInFile: the object's offset in the file (counted from the file's first byte). kCompressed:
  // the object stream's number.
  std::int64_t offset = 0;
  // kInFile: the generation. kCompressed: the object's index in its stream.
  int generation = 0;
};

struct XrefSection {
  std::int64_t offset = 0;  // where "xref" or the stream object starts
  bool isStream = false;
  int streamObject = 0;  // a cross-reference stream's own object number
  int hybridStream = 0;  // a hybrid table's /XRefStm stream object number, 0 if none
  // Where that stream object stands in the file, and just after it.
  std::size_t hybridStreamOffset = 0, hybridStreamEnd = 0;
  PdfObject trailer;  // the trailer dictionary, or the stream's dictionary
  // The objects in use the section names, by object number, each number once.
  std::vector<std::pair<int, XrefEntry>> entries;
  // The numbers it frees, as ranges [first, last], sorted and apart. Kept as ranges: a stream
  // of a few bytes can free millions of numbers.
  std::vector<std::pair<int, int>> freed;
  std::size_t sectionEnd = 0;  // just after the trailer dictionary or the stream object
  // Just after the "%%EOF" line of "startxref <offset> %%EOF" that follows the section; when
  // that does not follow it (`marked` false), just after what of it could be read.
  std::size_t end = 0;
  bool marked = false;
  // Where "startxref <offset> %%EOF" follows the section but names another section (a
  // linearized file's main section, after which the file names its first-page section): that
  // offset, and just after the "%%EOF" line. -1 when nothing of the kind follows.
  std::int64_t namesOther = -1;
  std::size_t otherEnd = 0;
  // Made from a scan of the bytes for "N G obj" (the last definition of a number winning), as
  // readers rebuild a table they cannot read: it has no table of its own.
  bool rebuilt = false;
};

// Where readers of the file may take its chain apart otherwise than this reader does.
struct XrefAmbiguity {
  enum class Kind : std::uint8_t {
    kEntryTwice,            // the section lists `object` twice with different entries
    kTableAndStreamDiffer,  // a hybrid section's table and its /XRefStm differ on `object`
    kStartxrefComment,      // a comment between "startxref" and its offset (poppler reads 0)
    kStartxrefFar,          // "startxref" stands further from the end than poppler looks
    kOddTrailer,            // the trailer or stream dictionary is written so that readers part
    kRebuilt,               // the section is rebuilt from a scan, as readers rebuild a table
                            // they cannot read (noted by whoever compares revisions: a file of
                            // one revision rebuilt is read alike by every reader)
    kPrevZero,              // a /Prev of 0: qpdf ends the chain there, other readers rebuild
    kRaggedStream,          // a predicted cross-reference stream whose last row is short
  };
  Kind kind = Kind::kEntryTwice;
  int section = -1;  // the section concerned (oldest first)
  int object = 0;
};

struct XrefChain {
  std::vector<XrefSection> sections;  // oldest first
  // Empty when the whole chain was read; else why it could not be (the sections read so far
  // stay, but do not make a chain).
  std::string problem;
  // Where "%PDF-" stands: offsets in tables and streams count from there.
  std::int64_t headerOffset = 0;
  std::vector<XrefAmbiguity> ambiguities;

  bool complete() const { return problem.empty() && !sections.empty(); }
};

struct XrefReadLimits {
  std::size_t maxDecoded = std::size_t{64} << 20;  // decoded cross-reference stream bytes
  std::size_t maxEntries = 4'000'000;              // entries in use, over all sections
};

// Reads the chain of `file`.
XrefChain ReadXrefChain(std::string_view file, const XrefReadLimits& limits = {});

// Where each "%%EOF" marker of `file` ends (just after "%%EOF"), in file order.
std::vector<std::size_t> FindEofMarkers(std::string_view file);

// Where the "%PDF-" header stands in the first 1,024 bytes of `file`, or 0 when it is not
// there: the first "%PDF-", as poppler takes it. qpdf also wants a version after it; where a
// "%PDF-" without one comes first, qpdf's offsets count from a later header, and a comparison
// with its table (library_reading.h) finds every object elsewhere.
std::int64_t PdfHeaderOffset(std::string_view file);

// Where the line of a "%%EOF" marker that ends at `afterMarker` ends: after a CR, an LF or both.
std::size_t EndOfEofLine(std::string_view file, std::size_t afterMarker);
