#pragma once
// The content-signing fields of a document as a whole: each field's record read once, the
// revision of the file in which that record was written, what the update that carried it
// changed besides the field, and what each field's check came to, so that a field's verdict can
// say what follows it.
//
// Where a record was written comes from the file itself, never from a value of the record: the
// record's RevisionLength is not covered by the pad's signature, so a later update could name
// any length there. The file's revisions come from its cross-reference chain (xref_chain.h), and
// each field is followed through them by its objects: its record was written in the first
// revision in which the field held the value it holds now. A record copied into another field
// belongs to the revision of the first field that held it (the same pad signature, or the same
// data when the record has no signature). Everything after that revision was added after
// signing, and the update that carried the record may hold nothing but what attaching the field
// needs (signing_update.h): a later content signature vouches for its own image only, never for
// the bytes before it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "verify/content_signing/content_signature.h"
#include "verify/content_signing/signing_update.h"
#include "verify/pdf/pdf_revision_reader.h"

namespace pdflib {
class PdfLibraryBinding;
}

inline constexpr std::size_t kMostDisagreementsNamed = 50;

// Where a record was written in the file.
struct ContentSigningPlace {
  int revision = 0;   // from 1; 0 when not located
  int revisions = 0;  // how many revisions the file has
  // Where that revision ends (after its "%%EOF" line).
  std::int64_t end = -1;
  std::int64_t fileLength = -1;
  // What the update that carried the record changed besides the field; `updateChecked` false
  // when the file could not be read far enough to tell.
  bool updateChecked = false;
  std::vector<SigningUpdateChange> updateChanges;  // the first of them
  std::size_t updateChangesUnnamed = 0;            // the rest
  // Why the pages could not be drawn to compare them with the revision before the record's
  // update (then `updateChecked` is false); empty when they were or needed not be.
  std::string notDrawn;
  // The widgets of the record's field on the pages, with what each shows (null when the update
  // was not checked).
  std::shared_ptr<const std::vector<WidgetPlace>> widgets;
  // Where the file's "%%EOF" markers and its cross-reference chain disagree: the first
  // kMostDisagreementsNamed places, and how many more there are (a forger can write as many
  // markers as he likes).
  std::vector<PdfRevisionReader::Disagreement> disagreements;
  std::size_t disagreementsUnnamed = 0;

  bool located() const { return revision > 0 && end >= 0 && fileLength >= 0; }
  // Bytes added after the revision of the record.
  std::int64_t following() const { return located() && fileLength > end ? fileLength - end : 0; }
};

// One content-signing field of a document (a field IsContentSigningField accepts) and its record.
struct ContentSigningFieldRecord {
  int index = 0;  // the PDF library's field index, from 1
  int page = 0;
  std::u16string title;
  // The object numbers of the field's dictionaries as the library walked them: the field's own
  // first, then its ancestors' (0 for a dictionary written directly into another).
  std::vector<int> objects;
  // The data as the PDF library gives it, shared by fields that hold the same data.
  std::shared_ptr<const std::u16string> data;
  bool hasData = false;  // HasContentSigningData
  bool damaged = false;  // the document holds a value the library cannot give
  std::int32_t parsed = kContentSignatureTooShort;  // ParseContentSignature's status
  // The parsed record, shared like the data: a document may name one record in many fields.
  std::shared_ptr<const ContentSignature> record;
  // Set by LocateContentSigningRevisions: where the record was written, and the revision in
  // which this field first held a record (later than the record's own revision when a later
  // update copied the record into a field of its own).
  ContentSigningPlace place;
  int added = 0;

  bool readable() const { return hasData && parsed >= 0; }
  // The record as parsed; an empty one for a field without data.
  const ContentSignature& cs() const {
    static const ContentSignature kNone;
    return record ? *record : kNone;
  }
};

// The content-signing fields of the document selected in `library`, in field order, each with
// its record parsed once per distinct data (records of fields without data are not parsed).
std::vector<ContentSigningFieldRecord> ReadContentSigningFields(pdflib::PdfLibraryBinding& library);

// A file read for its revisions: its chain, and what its earlier revisions held, read once for
// every check that needs them.
struct DocumentRevisions {
  std::unique_ptr<PdfRevisionReader> file;  // null when the file cannot be read

  static DocumentRevisions Read(const std::filesystem::path& document);
  bool readable() const { return file && file->complete(); }
  // What the earlier revisions refer to. It takes every object of every earlier revision, as
  // many as a second reading of the whole document, and only the check of a content-signing
  // record's update needs it: it is read the first time it is asked for.
  const RevisionHistory& History();

 private:
  std::optional<RevisionHistory> history_;
};

// Sets each field's place, the revision it was added in and what the update of its record
// changed, from `revisions` (the file the fields were read from). When the file or its chain
// cannot be read, no place is located: nothing can then tell what was added after a record.
//
// A record written in the last revision may stand as the document is now. For it, `library`
// (which has the document selected) is asked how it reads the file, and where it reads another
// object than the revision reader did, that is named among the update's changes; and when
// nothing else was found, poppler draws every page of the document as it is now and of the
// revision before the record's update, and a page that draws otherwise outside the field's
// widgets (or whose ink the widgets cover) is named too.
void LocateContentSigningRevisions(DocumentRevisions& revisions,
                                   std::vector<ContentSigningFieldRecord>& fields,
                                   pdflib::PdfLibraryBinding& library);
void LocateContentSigningRevisions(const std::filesystem::path& document,
                                   std::vector<ContentSigningFieldRecord>& fields,
                                   pdflib::PdfLibraryBinding& library);
