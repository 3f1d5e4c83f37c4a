#include "verifier/integrity/signature_history.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string_view>

#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "verifier/integrity/field_verification.h"
#include "verify/content_signing/content_signature.h"
#include "verify/hex_text.h"
#include "verify/pdf/xref_chain.h"
#include "verify/shown_text.h"
#include "verify/signatures/pdf_signature_dictionary.h"
#include "verify/signatures/signature_scan.h"
#include "verify/text_convert.h"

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
constexpr std::uint32_t kUnreadHistoryTitle = 2540;
constexpr std::uint32_t kRemovedOutOfChain = 2566;
constexpr std::uint32_t kUnreadBytes = 2567;
constexpr std::uint32_t kByteSpan = 2568;
constexpr std::uint32_t kMoreUnnamed = 2524;

// Revisions read by the library to see what they showed, at most: a forger can scatter
// signatures over thousands of revisions; past this many the rest are said to be unread.
constexpr std::size_t kMostRevisionsLoaded = 64;

// A part of one of ShownForm's flat arrays.
struct Part {
  std::size_t at = 0, size = 0;
};

// What the library shows of one field.
struct Shown {
  int index = 0;
  int type = 0;
  int page = 0;
  Part title;
  Part lineage;  // its dictionaries' object numbers, its own first
  // A signature field's signature value, shared by the fields that name one value.
  std::shared_ptr<const std::vector<std::uint8_t>> contents;
  bool signatureShown = false;       // a signature field with a signature (or a lost one)
  std::u16string record;             // a content-signing field's record
  bool contentSigningShown = false;  // a content-signing field with a record (or a lost one)
  bool contentSigningKind = false;   // of the kind and title, wherever it stands
};

// Every field the library shows of its selected document, with the titles and lineages of them
// all in two flat arrays: a form of a hundred thousand fields is a few allocations, not a few
// for each field.
struct ShownForm {
  std::vector<Shown> fields;
  std::u16string titles;
  std::vector<int> lineages;

  std::u16string_view title(const Shown& field) const {
    return std::u16string_view(titles).substr(field.title.at, field.title.size);
  }
  std::span<const int> lineage(const Shown& field) const {
    return std::span<const int>(lineages).subspan(field.lineage.at, field.lineage.size);
  }
};

// Values read this many distinct texts ago are read again: fields that name one signature
// dictionary (thousands may) share its reading without keeping every text.
constexpr std::size_t kRecentValues = 8;

ShownForm ShownFields(pdflib::PdfLibraryBinding& library) {
  ShownForm form;
  const int count = library.FormFieldCount();
  form.fields.reserve(static_cast<std::size_t>(std::max(count, 0)));
  SignatureFieldInfo record;
  std::vector<std::pair<std::u16string, std::shared_ptr<const std::vector<std::uint8_t>>>> recent;
  for (int i = 1; i <= count; ++i) {
    Shown field;
    field.index = i;
    field.type = library.FormFieldType(i);
    field.page = library.FormFieldPage(i);
    field.title.at = form.titles.size();
    library.AppendFormFieldTitle(i, form.titles);
    field.title.size = form.titles.size() - field.title.at;
    field.lineage.at = form.lineages.size();
    field.lineage.size = library.AppendFormFieldLineage(i, form.lineages);
    if (field.type == kSignatureFieldType) {
      // A signature field shows its signature wherever its widget is: in the form alone (an
      // invisible signature) or on a page.
      const SignatureFieldValue value = ReadSignatureFieldValue(library, i);
      field.signatureShown = value.hasSignature() || value.damaged;
      if (value.hasSignature()) {
        const auto seen = std::find_if(recent.begin(), recent.end(),
                                       [&](const auto& kept) { return kept.first == value.text; });
        if (seen != recent.end()) {
          field.contents = seen->second;
        } else {
          if (ReadPdfSignatureDictionary(record, value.text) >= 0) {
            field.contents =
                std::make_shared<const std::vector<std::uint8_t>>(HexTextToBytes(record.contents));
          }
          if (recent.size() >= kRecentValues) recent.erase(recent.begin());
          recent.emplace_back(value.text, field.contents);
        }
      }
    }
    field.contentSigningKind = IsContentSigningKind(field.type, form.title(field));
    if (field.contentSigningKind && field.page >= 1) {
      field.record = library.FormFieldCSData(i);
      field.contentSigningShown =
          HasContentSigningData(field.record) || library.FormFieldValueDamaged(i);
    }
    form.fields.push_back(std::move(field));
  }
  return form;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The fewest and most UTF-16 units of the text of a PDF text string's bytes, as
// PdfTextStringToUtf16 reads them: PDFDocEncoding gives one unit a byte; after a byte-order mark
// no more units than bytes.
std::pair<std::size_t, std::size_t> TextLengths(std::string_view bytes) {
  const bool marked = bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xEF\xBB\xBF");
  return {marked ? 0 : bytes.size(), bytes.size()};
}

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

class HistoryCheck {
 public:
  HistoryCheck(pdflib::PdfLibraryBinding& library, const DocumentRevisions& revisions)
      : library_(library), revisions_(revisions) {}

  SignatureHistoryFindings Run() {
    found_.fieldsRead = library_.FormFieldCount();
    found_.fieldsIncomplete = library_.FormFieldsIncomplete();
    if (!revisions_.file) {
      // The file the library read cannot be read again: nothing tells what it held.
      Unread(0, -1);
      return std::move(found_);
    }
    file_ = revisions_.file->bytes();
    now_ = ShownFields(library_);
    holders_.reserve(now_.lineages.size());
    for (std::size_t i = 0; i < now_.fields.size(); ++i) {
      const Shown& field = now_.fields[i];
      for (int number : now_.lineage(field)) holders_.emplace_back(number, i);
      if (field.signatureShown && field.contents && !field.contents->empty()) {
        contentsNow_.insert(*field.contents);
      }
      if (field.contentSigningShown) recordsNow_.insert(field.record);
    }
    // By object number, each number's fields in their order.
    std::stable_sort(holders_.begin(), holders_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const std::u16string& record : recordsNow_) recordLengthsNow_.push_back(record.size());
    std::sort(recordLengthsNow_.begin(), recordLengthsNow_.end());
    const SignatureScan scan = ScanSignatures(file_);
    for (std::size_t i = 0; i < scan.values.size(); ++i) {
      valuesByObject_.emplace(scan.values[i].first, i);
    }
    valueShown_.assign(scan.values.size(), std::nullopt);
    for (const auto& [first, last] : scan.unread) {
      Unread(static_cast<std::int64_t>(first), static_cast<std::int64_t>(last));
    }
    // What the scan found and the document does not show now, by the revision that would have
    // shown it.
    std::map<std::size_t, std::vector<const FoundSignature*>> byRevision;
    for (const FoundSignature& signature : scan.found) {
      const std::vector<std::size_t> ends = signature.kind == FoundSignature::Kind::kSignature
                                                ? SignedRevisionEnd(signature)
                                                : RecordRevisionEnds(signature, scan);
      for (const std::size_t end : ends) byRevision[end].push_back(&signature);
    }
    std::size_t loaded = 0;
    for (const auto& [end, signatures] : byRevision) {
      if (++loaded > kMostRevisionsLoaded) {
        Unread(static_cast<std::int64_t>(signatures.front()->offset),
               static_cast<std::int64_t>(file_.size()));
        break;
      }
      JudgeRevision(end, signatures);
    }
    return std::move(found_);
  }

 private:
  void Unread(std::int64_t first, std::int64_t last) {
    if (last < 0) last = static_cast<std::int64_t>(file_.size());
    if (found_.unread.size() < kMostUnreadNamed) {
      found_.unread.emplace_back(first, last);
    } else {
      ++found_.unreadUnnamed;
    }
  }

  // Where the revision a signature was made in ends (its ranges' end), unless the document
  // shows it now or its ranges are no revision of this file.
  std::vector<std::size_t> SignedRevisionEnd(const FoundSignature& signature) const {
    if (contentsNow_.count(Bytes(signature.contents))) return {};
    const std::vector<std::int64_t>& r = signature.byteRange;
    if (r.size() != 4 || r[0] != 0 || r[1] < 0 || r[2] < r[1] || r[3] < 0 ||
        r[2] > static_cast<std::int64_t>(file_.size()) ||
        r[3] > static_cast<std::int64_t>(file_.size()) - r[2] || r[2] + r[3] == 0) {
      return {};
    }
    return {static_cast<std::size_t>(r[2] + r[3])};
  }

  // Where the revision a content-signing field was written in may end, unless every record it
  // is known to hold is shown now: at the first end-of-file line after it, and at the end of
  // the first revision of the chain that holds its bytes (the two differ where the chain does
  // not reach its revision, or a marker stands inside an update).
  std::vector<std::size_t> RecordRevisionEnds(const FoundSignature& field,
                                              const SignatureScan& scan) {
    bool allShown = true;
    if (field.directValue) {
      allShown = ShownNow(field.value);
    } else {
      // Many fields may name one value: each definition of it is read once for all of them.
      const auto [first, last] = valuesByObject_.equal_range(field.valueObject);
      for (auto it = first; it != last && allShown; ++it) {
        std::optional<bool>& shown = valueShown_[it->second];
        if (!shown) shown = ShownNow(scan.values[it->second].second);
        allShown = *shown;
      }
      allShown = allShown && first != last;
    }
    if (allShown) return {};
    std::vector<std::size_t> ends;
    constexpr std::string_view kEof = "%%EOF";
    const std::size_t marker = file_.find(kEof, field.end);
    ends.push_back(marker == std::string_view::npos ? file_.size()
                                                    : EndOfEofLine(file_, marker + kEof.size()));
    if (revisions_.readable()) {
      const PdfRevisionReader& file = *revisions_.file;
      for (int r = 1; r <= file.revisions(); ++r) {
        if (file.revision(r).end < field.end) continue;
        if (file.revision(r).end != ends.front()) ends.push_back(file.revision(r).end);
        break;
      }
    }
    return ends;
  }

  // Reads the revision that ends at `end` with the library and names each signature of
  // `signatures` that it showed.
  void JudgeRevision(std::size_t end, const std::vector<const FoundSignature*>& signatures) {
    if (library_.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(file_.data()),
                               std::min(end, file_.size())) != 1) {
      // What that revision showed cannot be told.
      for (const FoundSignature* signature : signatures) {
        Unread(static_cast<std::int64_t>(signature->offset),
               static_cast<std::int64_t>(signature->end));
      }
      return;
    }
    const int loaded = library_.SelectedDocument();
    const ShownForm then = ShownFields(library_);
    library_.RemoveDocument(loaded);
    std::set<std::size_t> named;  // fields of that revision already named
    for (const FoundSignature* signature : signatures) {
      if (removedFound_.count(signature)) continue;  // named from another revision
      for (std::size_t i = 0; i < then.fields.size(); ++i) {
        const Shown& field = then.fields[i];
        if (!Held(*signature, field, then.lineage(field)) || named.count(i)) continue;
        named.insert(i);
        removedFound_.insert(signature);
        Removed(*signature, then.title(field), then.lineage(field), end);
      }
    }
  }

  // Whether the field, as its revision showed it, holds the signature or record that was
  // found, and the document shows it no more.
  bool Held(const FoundSignature& signature, const Shown& field, std::span<const int> lineage) {
    if (signature.kind == FoundSignature::Kind::kSignature) {
      return field.signatureShown && field.contents && *field.contents == Bytes(signature.contents);
    }
    if (!field.contentSigningShown || !HasContentSigningData(field.record)) return false;
    if (std::find(lineage.begin(), lineage.end(), signature.object) == lineage.end()) {
      return false;
    }
    if (recordsNow_.count(field.record)) return false;
    // A record written again (with another RevisionLength, say) is the same signature.
    ContentSignature then;
    if (ParseContentSignature(field.record, then) < 0 || then.rsaSignature.empty()) return true;
    return !PadSignaturesNow().count(then.rsaSignature);
  }

  // Whether the text of a record's bytes (a PDF text string, as the library gives a field's
  // data) is one that a field shows now. The bytes are converted only where a record shown now
  // has a length their text can have: a value of many megabytes that no field shows (the library
  // gives none that long) is not converted at all.
  bool ShownNow(std::string_view bytes) const {
    const auto [fewest, most] = TextLengths(bytes);
    const auto length =
        std::lower_bound(recordLengthsNow_.begin(), recordLengthsNow_.end(), fewest);
    if (length == recordLengthsNow_.end() || *length > most) return false;
    return recordsNow_.count(PdfTextStringToUtf16(bytes)) > 0;
  }

  const std::set<std::vector<std::uint8_t>>& PadSignaturesNow() {
    if (!padSignaturesNow_) {
      padSignaturesNow_.emplace();
      for (const std::u16string& record : recordsNow_) {
        ContentSignature cs;
        if (ParseContentSignature(record, cs) >= 0 && !cs.rsaSignature.empty()) {
          padSignaturesNow_->insert(cs.rsaSignature);
        }
      }
    }
    return *padSignaturesNow_;
  }

  void Removed(const FoundSignature& signature, std::u16string_view title,
               std::span<const int> lineage, std::size_t end) {
    RemovedSignature removed;
    const bool contentSigning = signature.kind == FoundSignature::Kind::kContentSigning;
    removed.kind = contentSigning ? RemovedSignature::Kind::kContentSigning
                                  : RemovedSignature::Kind::kSignatureField;
    removed.title = Utf16ToUtf8(title);
    removed.end = static_cast<std::int64_t>(end);
    if (revisions_.readable()) {
      const PdfRevisionReader& file = *revisions_.file;
      removed.revisions = file.revisions();
      removed.revision = file.RevisionEndingAt(static_cast<std::int64_t>(end));
    }
    // How the document hides it now: what the fields that hold the field's own dictionary are.
    const int object = lineage.empty() ? 0 : lineage.front();
    bool held = false, rightType = false, placed = false;
    const auto [first, last] =
        std::equal_range(holders_.begin(), holders_.end(), std::pair<int, std::size_t>{object, 0},
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = first; object > 0 && it != last; ++it) {
      const Shown& field = now_.fields[it->second];
      held = true;
      const bool type =
          contentSigning ? field.contentSigningKind : field.type == kSignatureFieldType;
      rightType = rightType || type;
      placed = placed || (type && (!contentSigning || field.page >= 1));
    }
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
    found_.removed.push_back(std::move(removed));
  }

  pdflib::PdfLibraryBinding& library_;
  const DocumentRevisions& revisions_;
  std::string_view file_;
  ShownForm now_;
  // (object number, field shown now that has it in its lineage), by object number.
  std::vector<std::pair<int, std::size_t>> holders_;
  std::set<std::vector<std::uint8_t>> contentsNow_;
  std::set<std::u16string> recordsNow_;
  std::vector<std::size_t> recordLengthsNow_;       // of recordsNow_, ascending
  std::multimap<int, std::size_t> valuesByObject_;  // object number -> index in the scan's values
  std::vector<std::optional<bool>> valueShown_;     // by index in the scan's values, once read
  std::optional<std::set<std::vector<std::uint8_t>>> padSignaturesNow_;
  std::set<const FoundSignature*> removedFound_;
  SignatureHistoryFindings found_;
};

}  // namespace

SignatureHistoryFindings CheckSignatureHistory(pdflib::PdfLibraryBinding& library,
                                               const DocumentRevisions& revisions) {
  return HistoryCheck(library, revisions).Run();
}

std::string RemovedSignatureTitle(const RemovedSignature& removed) {
  return removed.title.empty() ? LoadString(kNoFieldName) : removed.title;
}

std::string RemovedSignatureNote(const RemovedSignature& removed) {
  const std::string reason = LoadString(ReasonText(removed.reason));
  if (removed.revision == 0) {
    return FormatText(LoadString(kRemovedOutOfChain), {GroupedNumber(removed.end), reason});
  }
  return FormatText(LoadString(kRemovedNote),
                    {removed.revision, removed.revisions, GroupedNumber(removed.end), reason});
}

std::string RemovedSignatureText(const RemovedSignature& removed) {
  return FormatText(LoadString(kRemovedHeading),
                    {ShownText(RemovedSignatureTitle(removed)), RemovedSignatureNote(removed)});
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

std::string UnreadHistoryNote(const SignatureHistoryFindings& findings) {
  std::string ranges;
  for (const auto& [first, last] : findings.unread) {
    if (!ranges.empty()) ranges += ", ";
    ranges += FormatText(LoadString(kByteSpan), {GroupedNumber(first), GroupedNumber(last)});
  }
  if (findings.unreadUnnamed > 0) {
    ranges += " " + FormatText(LoadString(kMoreUnnamed), {static_cast<int>(std::min<std::size_t>(
                                                             findings.unreadUnnamed, INT32_MAX))});
  }
  return FormatText(LoadString(kUnreadBytes), {ranges});
}

std::string UnreadHistoryTitle() {
  return LoadString(kUnreadHistoryTitle);
}

std::string UnreadHistoryText(const SignatureHistoryFindings& findings) {
  return FormatText(LoadString(kDamagedField), {UnreadHistoryTitle(), UnreadHistoryNote(findings)});
}

}  // namespace dokmora
