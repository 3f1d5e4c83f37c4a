#include "verify/content_signing_fields.h"

#include <unordered_map>

#include "platform/pdflib/pdf_library_binding.h"
#include "verify/byte_range.h"
#include "verify/revisions.h"

namespace {

// A content-signing field of one revision.
struct EarlierField {
  std::u16string title;
  std::u16string data;
};

// The pad signatures of the records met in the earlier revisions, each record parsed once: the
// same record stands in every revision after the one it was written in, and parsing it (Base64,
// inflating, XML) costs far more than comparing its text.
class RecordSignatures {
 public:
  const std::vector<std::uint8_t>& Of(const std::u16string& data) {
    auto found = signatures_.find(data);
    if (found == signatures_.end()) {
      ContentSignature cs;
      if (ParseContentSignature(data, cs) < 0) cs.rsaSignature.clear();
      found = signatures_.emplace(data, std::move(cs.rsaSignature)).first;
    }
    return found->second;
  }

 private:
  std::unordered_map<std::u16string, std::vector<std::uint8_t>> signatures_;
};

std::vector<EarlierField> FieldsOf(pdflib::PdfLibraryBinding& library,
                                   const std::vector<std::uint8_t>& revision) {
  std::vector<EarlierField> fields;
  if (library.LoadFromBytes(revision) != 1) return fields;
  const int loaded = library.SelectedDocument();
  const int count = library.FormFieldCount();
  for (int i = 1; i <= count; ++i) {
    std::u16string title = library.FormFieldTitle(i);
    if (!IsContentSigningField(library.FormFieldType(i), library.FormFieldPage(i), title)) {
      continue;
    }
    std::u16string data = library.FormFieldCSData(i);
    if (HasContentSigningData(data)) {
      fields.push_back({std::move(title), std::move(data)});
    }
  }
  library.RemoveDocument(loaded);
  return fields;
}

// Whether `field`'s record stands among `earlier`: the same pad signature, or the same data
// when the record carries no signature.
bool HeldBy(const ContentSigningFieldRecord& field, const std::vector<EarlierField>& earlier,
            RecordSignatures& signatures) {
  const std::vector<std::uint8_t>& signature = field.cs.rsaSignature;
  for (const EarlierField& other : earlier) {
    if (other.data == field.data) return true;
    if (field.readable() && !signature.empty() && signatures.Of(other.data) == signature) {
      return true;
    }
  }
  return false;
}

// Whether a field of `field`'s title holds a record among `earlier`.
bool TitleHeldBy(const ContentSigningFieldRecord& field, const std::vector<EarlierField>& earlier) {
  for (const EarlierField& other : earlier) {
    if (other.title == field.title) return true;
  }
  return false;
}

bool ReadWhole(const std::filesystem::path& document, std::vector<std::uint8_t>& bytes) {
  ByteRangeReader reader(document);
  if (!reader.is_open()) return false;
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(reader.fileSize()));
  return reader.FeedPrefix(reader.fileSize(), [&](const std::uint8_t* data, std::size_t length) {
    bytes.insert(bytes.end(), data, data + length);
  });
}

}  // namespace

std::vector<ContentSigningFieldRecord> ReadContentSigningFields(
    pdflib::PdfLibraryBinding& library) {
  std::vector<ContentSigningFieldRecord> fields;
  const int count = library.FormFieldCount();
  for (int i = 1; i <= count; ++i) {
    ContentSigningFieldRecord field;
    field.index = i;
    field.page = library.FormFieldPage(i);
    field.title = library.FormFieldTitle(i);
    if (!IsContentSigningField(library.FormFieldType(i), field.page, field.title)) continue;
    field.data = library.FormFieldCSData(i);
    field.hasData = HasContentSigningData(field.data);
    if (field.hasData) field.parsed = ParseContentSignature(field.data, field.cs);
    fields.push_back(std::move(field));
  }
  return fields;
}

void LocateContentSigningRevisions(const std::filesystem::path& document,
                                   std::vector<ContentSigningFieldRecord>& fields) {
  for (ContentSigningFieldRecord& field : fields) {
    field.place = ContentSigningPlace{};
    field.added = 0;
  }
  if (fields.empty()) return;
  Revisions revisions;
  {
    ByteRangeReader reader(document);
    revisions = FindRevisions(reader);
  }
  if (revisions.fileSize <= 0 || revisions.count() == 0) return;
  const int count = revisions.count();
  auto place = [&](int revision) {
    ContentSigningPlace at;
    at.revision = revision;
    at.revisions = count;
    at.fileLength = revisions.fileSize;
    // The last revision takes the rest of the file; an earlier one ends after its "%%EOF" line.
    at.end = revision == count ? revisions.fileSize
                               : revisions.ends[static_cast<std::size_t>(revision - 1)].line;
    return at;
  };

  bool readAll = true;
  if (count > 1) {
    // The earlier revisions must be read: without them nothing tells where a record was written.
    std::vector<std::uint8_t> whole;
    pdflib::PdfLibraryBinding library;
    if (!library.usable() || !ReadWhole(document, whole) ||
        static_cast<std::int64_t>(whole.size()) != revisions.fileSize) {
      return;
    }
    RecordSignatures signatures;
    // Every revision but the last, oldest first, until each record has its place and each
    // field the revision it was added in.
    auto open = [&] {
      for (const ContentSigningFieldRecord& field : fields) {
        if (field.hasData && (!field.place.located() || field.added == 0)) return true;
      }
      return false;
    };
    std::int64_t bytesRead = 0;
    for (int revision = 1; revision < count && open(); ++revision) {
      const auto end = static_cast<std::size_t>(revisions.ends[revision - 1].line);
      bytesRead += static_cast<std::int64_t>(end);
      if (revision > kMostEarlierRevisionsRead || bytesRead > kMostRevisionBytesRead) {
        readAll = false;
        break;
      }
      std::vector<EarlierField> earlier =
          FieldsOf(library, std::vector<std::uint8_t>(whole.begin(), whole.begin() + end));
      for (ContentSigningFieldRecord& field : fields) {
        if (!field.hasData) continue;
        if (!field.place.located() && HeldBy(field, earlier, signatures)) {
          field.place = place(revision);
        }
        if (field.added == 0 && TitleHeldBy(field, earlier)) field.added = revision;
      }
    }
  }
  // What no earlier revision holds was written in the last one; when the reading stopped short,
  // a record not found keeps no place (nothing tells what follows it), and a field not found was
  // at least added after every revision read.
  for (ContentSigningFieldRecord& field : fields) {
    if (!field.place.located() && readAll) field.place = place(count);
    if (field.added == 0) field.added = count;
  }
}
