#pragma once
// One run over the content-signing fields of a document: the field record the run reuses for
// each field, the document loaded into the PDF library for the run (removed again when the run
// goes, while it is still selected), and the content-signing fields, each with its record as read
// once at the start and, for the check and the signature data, the revision of the file in which
// that record was written. CDokmoraDlg::StartContentSigningRun makes it.

#include <vector>

#include "verifier/dokmora_dlg.h"
#include "verifier/loaded_document.h"
#include "verify/content_signing/content_signing_fields.h"
#include "verify/signature_field_info.h"

namespace dokmora {

struct ContentSigningRun {
  ContentSigningRun(ReportSink* owner, pdflib::PdfLibraryBinding& library, const QString& path)
      : record(owner), loaded(library, path) {}

  SignatureFieldInfo record;
  LoadedDocument loaded;
  std::vector<ContentSigningFieldRecord> fields;
};

}  // namespace dokmora
