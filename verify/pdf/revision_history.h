#pragma once
// What the earlier revisions of a PDF file refer to, read in one pass over every object version
// they define: the first revision whose objects refer to each object. An update that defines an
// object the document referred to before fills in what an earlier revision pointed at, and the
// check of a signing update must know it.

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "verify/pdf/pdf_revision_reader.h"

struct RevisionHistory {
  // Whether every object of the earlier revisions could be read (no budget ran out).
  bool complete = false;
  // The first revision in which an object refers to (number, generation).
  std::unordered_map<std::uint64_t, int> firstReference;

  // The first revision that refers to the object, or 0 when none before the last does.
  int FirstReferenceTo(int number, int generation) const;
};

// Reads every object version of revisions 1 to n - 1 of `file` (the last revision holds what the
// document shows now, which the caller reads as it is).
RevisionHistory ReadRevisionHistory(PdfRevisionReader& file);

// The title prefix of content-signing fields, as the file's bytes hold it.
inline constexpr std::string_view kContentSigningTitlePrefix = "ondrevik_CS_";
