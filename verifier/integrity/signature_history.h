#pragma once
// What the integrity check says beside the fields the document shows now: a signature that an
// earlier revision held and a later update removed or hid (its value set to null or taken away,
// its field turned into another type, its widget taken off its page, its field taken out of the
// form), form fields past the library's bound that were never read, and earlier revisions that
// could not be read at all. Each of them makes the document read as less signed than it was, so
// none of them may pass in silence: the check shows a verdict of its own for each, and the field
// checker a line with a non-zero status.

#include <cstdint>
#include <string>
#include <vector>

#include "verify/content_signing_fields.h"
#include "verify/revision_history.h"

namespace pdflib {
class PdfLibraryBinding;
}

namespace dokmora {

struct RemovedSignature {
  enum class Reason : std::uint8_t {
    kNotInForm,           // no field of the form has the field's dictionary any more
    kNotASignatureField,  // its field is no signature field any more
    kNotContentSigning,   // its field is no content-signing field any more
    kOnNoPage,            // its widget is on no page
    kValueRemoved,        // its value was set to null or taken away
  };
  EarlierSignature signature;
  int revisions = 0;
  std::int64_t end = 0;  // where the revision it was signed in ends
  Reason reason = Reason::kValueRemoved;
};

struct SignatureHistoryFindings {
  std::vector<RemovedSignature> removed;
  // The library's walk stopped at its bound: fields after `fieldsRead` were never read.
  bool fieldsIncomplete = false;
  int fieldsRead = 0;
  // The earlier revisions could not be read (the chain is broken, or a budget ran out).
  bool historyUnreadable = false;
};

// Compares what the earlier revisions of the document selected in `library` held with the
// fields the library shows now. `revisions` is the same file read for its revisions.
SignatureHistoryFindings CheckSignatureHistory(pdflib::PdfLibraryBinding& library,
                                               const DocumentRevisions& revisions);

// The integrity check's message for a removed signature (string 2530 with 2531).
std::string RemovedSignatureText(const RemovedSignature& removed);
// What the field checker says of it (string 2531).
std::string RemovedSignatureNote(const RemovedSignature& removed);
// The title a removed signature is named by (its field's name in its revision).
std::string RemovedSignatureTitle(const RemovedSignature& removed);

// The integrity check's message and the field checker's note for fields that were never read
// (string 2537, in the damaged verdict 2381), and for earlier revisions that could not be read
// (2539); their titles (2538, 2540).
std::string UnreadFieldsText(int fieldsRead);
std::string UnreadFieldsNote(int fieldsRead);
std::string UnreadFieldsTitle();
std::string UnreadHistoryText();
std::string UnreadHistoryNote();
std::string UnreadHistoryTitle();

// The field checker's word for a removed signature.
inline constexpr const char* kRemovedWord = "REMOVED";

}  // namespace dokmora
