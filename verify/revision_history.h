#pragma once
// What the earlier revisions of a PDF file held, read in one pass over every object version
// they define: which signatures they carried (signed signature fields and content-signing
// records), and the first revision whose objects refer to each object. The final document can
// drop or hide a signature by a later update (its value set to null, its type changed, its
// widget taken off the page, its field taken out of the form); the earlier revisions still hold
// it, and this is where the check finds it.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "verify/pdf_revision_reader.h"

// A field object that held a signature in an earlier revision.
struct EarlierSignature {
  enum class Kind : std::uint8_t { kSignatureField, kContentSigning };
  Kind kind = Kind::kSignatureField;
  int object = 0;     // the field dictionary's object number
  int revision = 0;   // the first revision in which it held a signature
  std::string title;  // its full name in that revision (UTF-8)
};

struct RevisionHistory {
  // Whether every object of the earlier revisions could be read (no budget ran out).
  bool complete = false;
  std::vector<EarlierSignature> signatures;  // by object number
  // The first revision in which an object refers to (number, generation).
  std::unordered_map<std::uint64_t, int> firstReference;

  // The first revision that refers to the object, or 0 when none before the last does.
  int FirstReferenceTo(int number, int generation) const;
};

// Reads every object version of revisions 1 to n - 1 of `file` (the last revision holds what the
// document shows now, which the caller reads as it is).
RevisionHistory ReadRevisionHistory(PdfRevisionReader& file);

// The title prefix of content-signing fields.
inline constexpr std::string_view kContentSigningTitlePrefix = "ondrevik_CS_";
