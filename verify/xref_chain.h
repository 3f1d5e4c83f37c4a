#pragma once
// The cross-reference chain of a PDF file: the section that the last "startxref" names, and each
// section its /Prev names before it. Every incremental update adds one section, so the chain,
// not where "%%EOF" markers happen to stand, tells the file's revisions apart: a marker can be
// spoiled, deleted or written inside a stream, the chain cannot be without breaking the file.
//
// A section is a classic table ("xref" ... "trailer" <<>>) or a cross-reference stream; a
// table's /XRefStm (a hybrid file) adds that stream's entries to its own. Each section should be
// followed by "startxref" naming it and the "%%EOF" line that ends its revision.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "verify/pdf_object.h"

struct XrefEntry {
  enum class Type : std::uint8_t { kFree, kInFile, kCompressed };
  Type type = Type::kFree;
  // kInFile: the object's offset in the file. kCompressed: the object stream's number.
  std::int64_t offset = 0;
  // kInFile: the generation. kCompressed: the object's index in its stream.
  int generation = 0;
};

struct XrefSection {
  std::int64_t offset = 0;  // where "xref" or the stream object starts
  bool isStream = false;
  int streamObject = 0;  // a cross-reference stream's own object number
  int hybridStream = 0;  // a hybrid table's /XRefStm stream object number, 0 if none
  PdfObject trailer;     // the trailer dictionary, or the stream's dictionary
  std::vector<std::pair<int, XrefEntry>> entries;  // by object number, each number once
  std::size_t sectionEnd = 0;  // just after the trailer dictionary or the stream object
  // Just after the "%%EOF" line of "startxref <offset> %%EOF" that follows the section; when
  // that does not follow it (`marked` false), just after what of it could be read.
  std::size_t end = 0;
  bool marked = false;
};

struct XrefChain {
  std::vector<XrefSection> sections;  // oldest first
  // Empty when the whole chain was read; else why it could not be (the sections read so far
  // stay, newest first, but do not make a chain).
  std::string problem;

  bool complete() const { return problem.empty() && !sections.empty(); }
};

// Reads the chain of `file`. Cross-reference streams are decoded into at most `maxDecoded` bytes
// in all.
XrefChain ReadXrefChain(std::string_view file, std::size_t maxDecoded = std::size_t{64} << 20);

// Where each "%%EOF" marker of `file` ends (just after "%%EOF"), in file order.
std::vector<std::size_t> FindEofMarkers(std::string_view file);
