#pragma once
// The content-signing fields of a document as a whole: each field's record read once, the
// revision of the file in which that record was written, and what each field's check came to,
// so that a field's verdict can say what follows it.
//
// Where a record was written comes from the file itself, never from a value of the record: the
// record's RevisionLength is not covered by the pad's signature, so a later update could name
// any length there, and a later field can name the new end of the file as its own. A record
// belongs to the first revision of the file (the document up to an "%%EOF" line) that holds a
// content-signing field with the same pad signature (the same data, when the record has no
// signature); a later update that rewrites the record keeps it in the revision it first
// appeared in. Everything after that revision was added after signing: a later content
// signature vouches for its own image only, never for the bytes before it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "verify/content_signature.h"

namespace pdflib {
class PdfLibraryBinding;
}

// Where a record was written in the file.
struct ContentSigningPlace {
  int revision = 0;   // from 1; 0 when not located
  int revisions = 0;  // how many revisions the file has
  // Where that revision ends: after its "%%EOF" line, or the file's end for the last revision.
  std::int64_t end = -1;
  std::int64_t fileLength = -1;

  bool located() const { return revision > 0 && end >= 0 && fileLength >= 0; }
  // Bytes added after the revision of the record.
  std::int64_t following() const { return located() && fileLength > end ? fileLength - end : 0; }
};

// One content-signing field of a document (a field IsContentSigningField accepts) and its record.
struct ContentSigningFieldRecord {
  int index = 0;  // the PDF library's field index, from 1
  int page = 0;
  std::u16string title;
  std::u16string data;                              // as the PDF library gives it
  bool hasData = false;                             // HasContentSigningData
  std::int32_t parsed = kContentSignatureTooShort;  // ParseContentSignature's status
  ContentSignature cs;
  // Set by LocateContentSigningRevisions: where the record was written, and the revision in
  // which a field of this title first held a record (later than the record's own revision when
  // a later update copied the record into a field of its own).
  ContentSigningPlace place;
  int added = 0;

  bool readable() const { return hasData && parsed >= 0; }
};

// The content-signing fields of the document selected in `library`, in field order, each with
// its record parsed (records of fields without data are not parsed).
std::vector<ContentSigningFieldRecord> ReadContentSigningFields(pdflib::PdfLibraryBinding& library);

// How much of the file LocateContentSigningRevisions reads at most. Every earlier revision is
// loaded on its own, and the library reads its whole chain of cross-reference sections each
// time, so a file of thousands of tiny updates would cost minutes: past either bound the reading
// stops, and the records not found by then keep no place.
constexpr int kMostEarlierRevisionsRead = 500;
constexpr std::int64_t kMostRevisionBytesRead = std::int64_t{512} << 20;  // summed over revisions

// Sets each field's place and the revision it was added in: the revisions of `document` (the
// file the fields were read from) are read through an instance of the PDF library of their own,
// oldest first, until every record and field is found; what no earlier revision holds belongs
// to the last one. A revision that the library cannot read is passed over. When the reading
// stops at the bounds above, a record not found keeps no place, and a field not found counts as
// added in the last revision. When the file or the library cannot be read at all, no place is
// located: nothing can then tell what was added after a record.
void LocateContentSigningRevisions(const std::filesystem::path& document,
                                   std::vector<ContentSigningFieldRecord>& fields);
