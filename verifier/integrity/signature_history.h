#pragma once
// What the integrity check says beside the fields the document shows now: a signature that the
// revision it was made in showed and the document as it stands no longer shows (its value set
// to null or taken away, its field turned into another type, its widget taken off its page,
// its field taken out of the form, the chain that reaches its revision cut, the table rebuilt
// by readers without it), form fields past the library's bound that were never read, and bytes
// that may hold a signature but could not be read at all. Each of them makes the document read
// as less signed than it was, so none of them may pass in silence: the check shows a verdict of
// its own for each, and the field checker a line with a non-zero status.
//
// Every signature and content-signing record the file's bytes hold is found by a scan of them
// (verify/signatures/signature_scan.h), whichever revision, object stream or section holds it. What
// a revision showed, and what the document shows now, are read by the PDF library (qpdf), as the
// verifier reads every field: the revision a signature covers is the file's first bytes up to
// where its signed ranges end; a content-signing record's is the file up to the end of the
// revision its field was written in.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "verify/content_signing/content_signing_fields.h"

namespace pdflib {
class PdfLibraryBinding;
}

namespace dokmora {

struct RemovedSignature {
  enum class Kind : std::uint8_t { kSignatureField, kContentSigning };
  enum class Reason : std::uint8_t {
    kNotInForm,           // no field of the form has the field's dictionary any more
    kNotASignatureField,  // its field is no signature field any more
    kNotContentSigning,   // its field is no content-signing field any more
    kOnNoPage,            // its widget is on no page (a content-signing field must be on one)
    kValueRemoved,        // its value was set to null, taken away or replaced
  };
  Kind kind = Kind::kSignatureField;
  std::string title;     // its field's full name in the revision that showed it (UTF-8)
  int revision = 0;      // the file's revision that ends where it was signed; 0: none of them
  int revisions = 0;     // how many revisions the file's cross-reference chain has
  std::int64_t end = 0;  // where the revision it was signed in ends
  Reason reason = Reason::kValueRemoved;
};

struct SignatureHistoryFindings {
  std::vector<RemovedSignature> removed;
  // The library's walk stopped at its bound: fields after `fieldsRead` were never read.
  bool fieldsIncomplete = false;
  int fieldsRead = 0;
  // Bytes [first, last) that may hold a signature and could not be read, the first
  // kMostUnreadNamed of them; `unreadUnnamed` counts the rest.
  std::vector<std::pair<std::int64_t, std::int64_t>> unread;
  std::size_t unreadUnnamed = 0;

  bool historyUnreadable() const { return !unread.empty(); }
};

inline constexpr std::size_t kMostUnreadNamed = 20;

// Compares what the revisions of the document selected in `library` showed with what the
// library shows now. `revisions` is the same file read for its revisions (its bytes and its
// chain, for the revision numbers).
SignatureHistoryFindings CheckSignatureHistory(pdflib::PdfLibraryBinding& library,
                                               const DocumentRevisions& revisions);

// The integrity check's message for a removed signature (string 2530 with its note).
std::string RemovedSignatureText(const RemovedSignature& removed);
// What the field checker says of it (string 2531, or 2566 for a revision the chain does not
// reach).
std::string RemovedSignatureNote(const RemovedSignature& removed);
// The title a removed signature is named by (its field's name in its revision).
std::string RemovedSignatureTitle(const RemovedSignature& removed);

// The integrity check's message and the field checker's note for fields that were never read
// (string 2537, in the damaged verdict 2381), and for bytes that could not be read (2567);
// their titles (2538, 2540).
std::string UnreadFieldsText(int fieldsRead);
std::string UnreadFieldsNote(int fieldsRead);
std::string UnreadFieldsTitle();
std::string UnreadHistoryText(const SignatureHistoryFindings& findings);
std::string UnreadHistoryNote(const SignatureHistoryFindings& findings);
std::string UnreadHistoryTitle();

// The field checker's word for a removed signature.
inline constexpr const char* kRemovedWord = "REMOVED";

}  // namespace dokmora
