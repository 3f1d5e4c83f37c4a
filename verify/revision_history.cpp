#include "verify/revision_history.h"

#include <map>

namespace {

constexpr int kMostTitleDepth = 32;

std::uint64_t ReferenceKey(int number, int generation) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(number)) << 32) |
         static_cast<std::uint32_t>(generation);
}

// The field's full name as it stood after `revision`: the /T texts of its /Parent chain.
std::string FullTitle(PdfRevisionReader& file, const PdfObject& field, int revision) {
  std::vector<std::string> parts;
  const PdfObject* node = &field;
  for (int depth = 0; node && depth < kMostTitleDepth; ++depth) {
    if (const PdfObject* title = node->FindSet("T"); title && title->isString()) {
      parts.push_back(PdfTextToUtf8(title->text));
    }
    const PdfObject* parent = node->FindSet("Parent");
    node = parent && parent->isReference() ? file.Resolve(*parent, revision) : nullptr;
  }
  std::string name;
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    if (!name.empty()) name += '.';
    name += *part;
  }
  return name;
}

bool IsSignatureValue(const PdfObject& value) {
  if (!value.isDictionary() || value.isStream) return false;
  const PdfObject* type = value.FindSet("Type");
  if (type && (type->isName("Sig") || type->isName("DocTimeStamp"))) return true;
  return value.FindSet("ByteRange") && value.FindSet("Contents");
}

// What field `object` (as it stood after `revision`) holds: a signature, a content-signing
// record, or neither.
std::optional<EarlierSignature::Kind> HeldSignature(PdfRevisionReader& file,
                                                    const PdfObject& object, int revision,
                                                    std::string& title) {
  if (!object.isDictionary() || object.isStream) return std::nullopt;
  const PdfObject* v = object.FindSet("V");
  if (!v) return std::nullopt;
  const PdfObject* value = file.Resolve(*v, revision);
  if (!value) return std::nullopt;
  const PdfObject* type = object.FindSet("FT");
  if (IsSignatureValue(*value) || (type && type->isName("Sig") && value->isDictionary())) {
    title = FullTitle(file, object, revision);
    return EarlierSignature::Kind::kSignatureField;
  }
  if ((value->isString() && value->text.size() > 1) || value->isStream) {
    title = FullTitle(file, object, revision);
    if (title.compare(0, kContentSigningTitlePrefix.size(), kContentSigningTitlePrefix) == 0) {
      return EarlierSignature::Kind::kContentSigning;
    }
  }
  return std::nullopt;
}

}  // namespace

int RevisionHistory::FirstReferenceTo(int number, int generation) const {
  const auto found = firstReference.find(ReferenceKey(number, generation));
  return found == firstReference.end() ? 0 : found->second;
}

RevisionHistory ReadRevisionHistory(PdfRevisionReader& file) {
  RevisionHistory history;
  if (!file.complete()) return history;
  std::map<int, EarlierSignature> signatures;
  const int last = file.revisions();
  for (int revision = 1; revision < last; ++revision) {
    const PdfRevision& r = file.revision(revision);
    for (int section = r.firstSection; section <= r.lastSection; ++section) {
      for (const auto& [number, entry] : file.SectionEntries(section)) {
        if (number <= 0 || entry.type == XrefEntry::Type::kFree) continue;
        const PdfObject* object = file.ObjectOfSection(number, section);
        if (!object) continue;
        std::vector<const PdfObject*> references;
        CollectReferences(*object, references);
        for (const PdfObject* reference : references) {
          history.firstReference.emplace(ReferenceKey(reference->number, reference->generation),
                                         revision);
        }
        std::string title;
        const std::optional<EarlierSignature::Kind> kind =
            HeldSignature(file, *object, revision, title);
        if (kind && !signatures.count(number)) {
          signatures.emplace(number, EarlierSignature{*kind, number, revision, std::move(title)});
        }
      }
    }
  }
  for (auto& [number, signature] : signatures) history.signatures.push_back(std::move(signature));
  history.complete = !file.exhausted();
  return history;
}
