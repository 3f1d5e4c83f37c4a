#pragma once
// One run of the export: where the files go, the name they start with, and the counts of the
// summary. Every road of the export (export_signature_data.cpp, content_signing_export.cpp)
// fills one.

#include <QString>

class IPrompts;

namespace dokmora {

struct ExportRun {
  QString folder;    // ends with '/'
  QString base;      // the document's file name
  int exported = 0;  // signatures whose files were all written
  int total = 0;
};

// The summary at the end of a run, when at least one signature was exported: how many of how
// many, and the folder they went to (string 2486, information icon).
void ShowExportSummary(IPrompts& prompts, const ExportRun& run);

}  // namespace dokmora
