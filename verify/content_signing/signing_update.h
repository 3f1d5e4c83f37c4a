#pragma once
// What the update that carries a content-signing record changes besides attaching its field.
//
// Nothing of that update is signed: the pad signs an image, and in Standard mode the checksum
// covers the document before the update only. So the update may hold only what attaching the
// field needs: the field and its widget, their appearance streams, the record's value, and
// among the objects it redefines only the catalog's form (its /Fields) and the /Annots of the
// widget's page, each of them only gaining the new field or widget. Beyond what it changes, the
// update's objects must be written in the one shape the signing software writes
// (record_update_shape.h). Anything else it changes, adds or deletes (a page's content, resources
// or size, the page tree, another field, an object a page draws, an object the document referred to
// before) is a change made after signing, and the verdict names it. In Standard mode the update
// must start where the checksummed bytes end. Every byte of the update must be one of its listed
// objects, its section, a blank or a comment (update_bytes.h): a reader that rebuilds the table
// from a scan reads whatever else stands there.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "verify/content_signing/record_update_shape.h"
#include "verify/drawing/widget_drawing.h"
#include "verify/pdf/pdf_revision_reader.h"
#include "verify/pdf/revision_history.h"

struct SigningUpdateChange {
  enum class Kind : std::uint8_t {
    kPageContent,          // page `page`'s content, or what it draws
    kPageAdded,            // the page tree gained a page
    kPageChanged,          // page `page`'s entries `what` (not its content); none: deleted
    kPageTree,             // the page tree otherwise
    kAnnotationAdded,      // an annotation other than the field's widget on page `page`
    kAnnotationRemoved,    // an annotation taken off page `page`
    kFieldChanged,         // another field, titled `what`
    kFieldAdded,           // another field added to the form, titled `what`
    kFieldRemoved,         // a field taken out of the form, titled `what`
    kCatalog,              // the catalog's entries `what`, beyond its form
    kForm,                 // the form's entries `what`, beyond those a field needs
    kCatalogReplaced,      // the trailer names another catalog
    kDocumentInformation,  // the document information dictionary
    kObjectChanged,        // object `object`
    kObjectAdded,          // object `object`, which nothing the field needs reaches
    kObjectDefinedLate,    // object `object`, which the document referred to before
    kObjectDeleted,        // object `object`
    kUncoveredBytes,       // Standard mode: bytes `from` to `to` lie between the checksummed
                           // bytes and the update
    kOtherDocumentBefore,  // the record names `from` bytes as the document before signing; the
                           // revision before its update ends at byte `to`
    // Where readers of the file may see other objects than this check read:
    kAmbiguousObject,    // object `object` is written so that readers take it apart
                         // differently (`from`: its PdfOddity bits; `to`: 1 when it was written
                         // before the update, which the document relies on to show its pages)
    kGenerationDiffers,  // object `object` is named or defined with two generations
    kContainerUsed,      // object `object`, a stream that holds the update's table or objects,
                         // is also used as something else
    kAmbiguousChain,     // the cross-reference chain (`from`: an XrefAmbiguity::Kind) at
                         // object `object` (0: the chain as a whole)
    kOtherReading,       // qpdf reads revision `page` otherwise: object `object`, or (0) its
                         // table as a whole
    // What poppler draws, compared with the signed revision:
    kPageCountDiffers,  // the document has another number of pages
    kPageDrawn,         // page `page` draws otherwise outside the field's widget
    kInkRemoved,        // the field's widget on page `page` covers what the signed page showed
    kPagePrinted,       // page `page` prints otherwise outside the field's widget
    kPrintInkRemoved,   // printed, the field's widget on page `page` covers what the signed
                        // page showed
    // What the field's widgets show, which the pad did not sign:
    kWidgetDraws,  // widget `object` on page `page` at `what` (WidgetRectText) shows something
                   // (`from`: its ContentDrawing and WidgetDrawing bits)
    // Bytes of the update that its section does not explain (update_bytes.h):
    kObjectZeroInUse,      // the update's section lists object 0 as in use
    kUnlistedObject,       // "N G obj" (`what`) at bytes `from` to `to`, as object `object`
    kMisplacedEntry,       // object `object` listed at byte `from`, where it does not begin
    kUnexplainedBytes,     // bytes `from` to `to`: no object, section, blank or comment
    kOverlappingObjects,   // object `object` at bytes `from` to `to` inside what stands before it
    kUnlistedInStream,     // object `object` in the object stream `what` at bytes `from` to `to`
    kValueOverSignedPage,  // on page `page` readers write the field's value into widget
                           // `object` at `what` (WidgetRectText), over or right beside what the
                           // signed page shows
    // Where the update departs from the one shape the signing software writes
    // (record_update_shape.h):
    kOffShape,  // object `object`, its key `what` (`from`: a ShapeDeparture::Kind)
  };
  SigningUpdateChange() = default;
  SigningUpdateChange(Kind kind, int page = 0, int object = 0, std::string what = {},
                      std::int64_t from = 0, std::int64_t to = 0)
      : kind(kind), page(page), object(object), what(std::move(what)), from(from), to(to) {}

  Kind kind = Kind::kObjectChanged;
  int page = 0;  // from 1
  int object = 0;
  std::string what;
  std::int64_t from = 0, to = 0;
  std::size_t times = 1;  // how many times the same change was found: it is said once
};

struct SigningUpdateFindings {
  // False when the file could not be read far enough to tell (a budget ran out, or the
  // revision does not exist): nothing then vouches that the update changed nothing else.
  bool checked = false;
  // The changes, the first kMostUpdateChangesNamed of them; `unnamed` counts the rest.
  std::vector<SigningUpdateChange> changes;
  std::size_t unnamed = 0;
  // Why the pages could not be drawn to compare them with the signed revision (`checked` is
  // then false); empty when they were, or did not need to be.
  std::string notDrawn;
  // Every widget of the field on the pages, with what it shows (shared: every field that holds
  // the record keeps it).
  std::shared_ptr<const std::vector<WidgetPlace>> widgets;

  // Adds `more` to the changes, named while fewer than kMostUpdateChangesNamed are; one that is
  // named already counts once more there.
  void Add(const std::vector<SigningUpdateChange>& more);
};

inline constexpr std::size_t kMostUpdateChangesNamed = 50;

// What the record says of the document before signing: its ContentLength, and whether a
// checksum covers those bytes (Standard mode).
struct DocumentBeforeSigning {
  std::int64_t length = 0;  // 0: the record names none
  bool checksummed = false;
};

// Checks revision `revision` of `file`, in which the field whose dictionaries are
// `fieldObjects` (the field's own object number first, then its ancestors'; 0 for a direct
// dictionary) got its record. `before` is what the record says of the document it was made on:
// the revision before its update must end where that document ended (in Standard mode the
// checksum must cover everything before the update; in any other mode a revision slipped in
// before the update, or bytes changed there, make another document than the signer's).
// `history` gives the first reference to each object.
SigningUpdateFindings CheckSigningUpdate(PdfRevisionReader& file, const RevisionHistory& history,
                                         int revision, const std::vector<int>& fieldObjects,
                                         const DocumentBeforeSigning& before);
