// Input: a PDF file. Its revisions read from the cross-reference chain, every object of every
// revision, what the earlier revisions refer to, what each update's bytes hold beside its listed
// objects and section, the check of each update as the update of a content-signing record for
// the objects it defines, and the scan of its bytes for signatures, within a small budget.

#include <cstddef>
#include <cstdint>
#include <string>

#include "verify/content_signing/signing_update.h"
#include "verify/content_signing/update_bytes.h"
#include "verify/pdf/pdf_revision_reader.h"
#include "verify/pdf/revision_history.h"
#include "verify/signatures/signature_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PdfReadLimits limits;
  limits.maxDecodedBytes = std::size_t{4} << 20;
  limits.maxObjectsRead = 20'000;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  SignatureScanLimits scanLimits;
  scanLimits.maxDecodedBytes = limits.maxDecodedBytes;
  scanLimits.maxObjects = limits.maxObjectsRead;
  const SignatureScan scan = ScanSignatures(bytes, scanLimits);
  for (const FoundSignature& found : scan.found) {
    if (found.offset > found.end || found.end > size) __builtin_trap();
  }
  PdfRevisionReader file(bytes, limits);
  if (!file.complete()) {
    if (file.revisions() != 0) __builtin_trap();
    return 0;
  }
  for (int r = 1; r <= file.revisions(); ++r) {
    if (file.revision(r).end > size) __builtin_trap();
  }
  const RevisionHistory history = ReadRevisionHistory(file);
  for (const auto& [reference, revision] : history.firstReference) {
    if (revision < 1 || revision >= file.revisions()) __builtin_trap();
  }
  const int last = file.revisions();
  for (int r = 1; r <= last; ++r) {
    const PdfRevision& revision = file.revision(r);
    std::vector<int> objects;
    for (const auto& [number, entry] : file.SectionEntries(revision.lastSection)) {
      if (const PdfObject* object = file.Object(number, r)) {
        if (const PdfObject* stream = object->isStream ? object : nullptr) file.StreamData(*stream);
        if (objects.size() < 3) objects.push_back(number);
      }
    }
    if (r >= 2) {
      // What the update's bytes hold lies within them, each named place in file order.
      const UpdateBytes bytes = ExplainUpdateBytes(file, r, 8);
      const auto from = static_cast<std::int64_t>(file.revision(r - 1).end);
      const auto to = static_cast<std::int64_t>(revision.end);
      if (bytes.named.size() > 8) __builtin_trap();
      for (const UpdateBytesFinding& finding : bytes.named) {
        if (finding.kind == UpdateBytesFinding::Kind::kUnlistedObject ||
            finding.kind == UpdateBytesFinding::Kind::kUnexplained ||
            finding.kind == UpdateBytesFinding::Kind::kOverlap) {
          if (finding.from < from || finding.to > to || finding.from > finding.to) {
            __builtin_trap();
          }
        }
      }
    }
    const SigningUpdateFindings found =
        CheckSigningUpdate(file, history, r, objects, DocumentBeforeSigning{r, r % 2 == 1});
    for (const SigningUpdateChange& change : found.changes) {
      if (change.page < 0) __builtin_trap();
      if (change.kind == SigningUpdateChange::Kind::kUncoveredBytes && change.from > change.to) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
