#include "verifier/integrity/signature_history.h"

#include <algorithm>
#include <map>

#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "verifier/integrity/field_verification.h"
#include "verify/content_signature.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kDamagedField = 2381;
constexpr std::uint32_t kNoFieldName = 2384;
constexpr std::uint32_t kRemovedHeading = 2530;
constexpr std::uint32_t kRemovedNote = 2531;
constexpr std::uint32_t kReasonNotInForm = 2532;
constexpr std::uint32_t kReasonNotSignatureField = 2533;
constexpr std::uint32_t kReasonOnNoPage = 2534;
constexpr std::uint32_t kReasonValueRemoved = 2535;
constexpr std::uint32_t kReasonNotContentSigning = 2536;
constexpr std::uint32_t kUnreadFields = 2537;
constexpr std::uint32_t kUnreadFieldsTitle = 2538;
constexpr std::uint32_t kUnreadHistory = 2539;
constexpr std::uint32_t kUnreadHistoryTitle = 2540;

// What the library shows of one field now.
struct FieldNow {
  int type = 0;
  int page = 0;
  bool signatureShown = false;       // a signature field with a signature (or a lost one)
  bool contentSigningShown = false;  // a content-signing field with a record (or a lost one)
  bool contentSigningKind = false;   // of the kind and title, wherever it stands
};

std::uint32_t ReasonText(RemovedSignature::Reason reason) {
  switch (reason) {
    case RemovedSignature::Reason::kNotInForm:
      return kReasonNotInForm;
    case RemovedSignature::Reason::kNotASignatureField:
      return kReasonNotSignatureField;
    case RemovedSignature::Reason::kNotContentSigning:
      return kReasonNotContentSigning;
    case RemovedSignature::Reason::kOnNoPage:
      return kReasonOnNoPage;
    case RemovedSignature::Reason::kValueRemoved:
      break;
  }
  return kReasonValueRemoved;
}

}  // namespace

SignatureHistoryFindings CheckSignatureHistory(pdflib::PdfLibraryBinding& library,
                                               const DocumentRevisions& revisions) {
  SignatureHistoryFindings found;
  const int count = library.FormFieldCount();
  found.fieldsRead = count;
  found.fieldsIncomplete = library.FormFieldsIncomplete();
  if (!revisions.readable() || !revisions.history.complete) {
    found.historyUnreadable = true;
    return found;
  }
  const RevisionHistory& history = revisions.history;
  if (history.signatures.empty()) return found;

  // Which fields the library shows now hold each object of the form.
  std::vector<FieldNow> fields(static_cast<std::size_t>(std::max(count, 0)));
  std::multimap<int, std::size_t> holders;  // object number -> field
  for (int i = 1; i <= count; ++i) {
    FieldNow& field = fields[static_cast<std::size_t>(i - 1)];
    field.type = library.FormFieldType(i);
    field.page = library.FormFieldPage(i);
    if (field.type == kSignatureFieldType && field.page >= 1) {
      const SignatureFieldValue value = ReadSignatureFieldValue(library, i);
      field.signatureShown = value.hasSignature() || value.damaged;
    }
    field.contentSigningKind = IsContentSigningKind(field.type, library.FormFieldTitle(i));
    if (field.contentSigningKind && field.page >= 1) {
      field.contentSigningShown =
          HasContentSigningData(library.FormFieldCSData(i)) || library.FormFieldValueDamaged(i);
    }
    for (int number : library.FormFieldLineage(i)) {
      holders.emplace(number, static_cast<std::size_t>(i - 1));
    }
  }

  const PdfRevisionReader& file = *revisions.file;
  for (const EarlierSignature& signature : history.signatures) {
    const bool contentSigning = signature.kind == EarlierSignature::Kind::kContentSigning;
    const auto [first, last] = holders.equal_range(signature.object);
    bool shown = false;
    bool held = false, rightType = false, placed = false;
    for (auto it = first; it != last; ++it) {
      const FieldNow& field = fields[it->second];
      held = true;
      shown = shown || (contentSigning ? field.contentSigningShown : field.signatureShown);
      const bool type =
          contentSigning ? field.contentSigningKind : field.type == kSignatureFieldType;
      rightType = rightType || type;
      placed = placed || (type && field.page >= 1);
    }
    if (shown) continue;
    RemovedSignature removed;
    removed.signature = signature;
    removed.revisions = file.revisions();
    removed.end = static_cast<std::int64_t>(file.revision(signature.revision).end);
    if (!held) {
      removed.reason = RemovedSignature::Reason::kNotInForm;
    } else if (!rightType) {
      removed.reason = contentSigning ? RemovedSignature::Reason::kNotContentSigning
                                      : RemovedSignature::Reason::kNotASignatureField;
    } else if (!placed) {
      removed.reason = RemovedSignature::Reason::kOnNoPage;
    } else {
      removed.reason = RemovedSignature::Reason::kValueRemoved;
    }
    found.removed.push_back(std::move(removed));
  }
  return found;
}

std::string RemovedSignatureTitle(const RemovedSignature& removed) {
  return removed.signature.title.empty() ? LoadString(kNoFieldName) : removed.signature.title;
}

std::string RemovedSignatureNote(const RemovedSignature& removed) {
  return FormatText(LoadString(kRemovedNote),
                    {removed.signature.revision, removed.revisions, GroupedNumber(removed.end),
                     LoadString(ReasonText(removed.reason))});
}

std::string RemovedSignatureText(const RemovedSignature& removed) {
  return FormatText(LoadString(kRemovedHeading),
                    {RemovedSignatureTitle(removed), RemovedSignatureNote(removed)});
}

std::string UnreadFieldsNote(int fieldsRead) {
  return FormatText(LoadString(kUnreadFields), {GroupedNumber(fieldsRead)});
}

std::string UnreadFieldsTitle() {
  return LoadString(kUnreadFieldsTitle);
}

std::string UnreadFieldsText(int fieldsRead) {
  return FormatText(LoadString(kDamagedField), {UnreadFieldsTitle(), UnreadFieldsNote(fieldsRead)});
}

std::string UnreadHistoryNote() {
  return LoadString(kUnreadHistory);
}

std::string UnreadHistoryTitle() {
  return LoadString(kUnreadHistoryTitle);
}

std::string UnreadHistoryText() {
  return FormatText(LoadString(kDamagedField), {UnreadHistoryTitle(), UnreadHistoryNote()});
}

}  // namespace dokmora
