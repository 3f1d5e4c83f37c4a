#pragma once
// Whether the PDF library (qpdf) reads the document as the revision reader does: every object in
// use as the reader sees it after the last revision stands at the same place in qpdf's table
// (number, generation, offset or place in an object stream), qpdf's table holds no object the
// reader does not, its catalog is the reader's, and qpdf rebuilt its table from a scan only
// where the reader did too. Where they part, what the check of a signing update read is not
// what the verifier's fields come from, and the verdict must say so.

#include <vector>

#include "platform/pdflib/pdf_library_binding.h"
#include "verify/content_signing/signing_update.h"
#include "verify/pdf/pdf_revision_reader.h"
#include "verify/pdf/revision_history.h"

// The places where `table` (qpdf's, for the whole file) and `file` after its last revision part,
// as kOtherReading changes of that revision, the first kMostUpdateChangesNamed of them.
// `history` tells which older generations anything referred to (an older generation qpdf keeps
// beside a newer one matters only where a reference names it).
std::vector<SigningUpdateChange> CompareLibraryReading(PdfRevisionReader& file,
                                                       const RevisionHistory& history,
                                                       const pdflib::ObjectTable& table);
