#include "verify/content_signing_fields.h"

#include <unordered_map>

#include "platform/pdflib/pdf_library_binding.h"
#include "verify/text_convert.h"

namespace {

// Dictionaries of a field's lineage asked of the library at most (its walk goes no deeper).
constexpr int kMostLineage = 64;

std::vector<int> FieldObjects(pdflib::PdfLibraryBinding& library, int index) {
  std::vector<int> objects;
  for (int level = 0; level < kMostLineage; ++level) {
    const int number = library.FormFieldObject(index, level);
    if (number <= 0) break;
    objects.push_back(number);
  }
  return objects;
}

// The field's value as it stood after `revision`: the /V of the nearest of its dictionaries that
// has one. Null when the field did not exist then or had no value.
const PdfObject* ValueAt(PdfRevisionReader& file, const std::vector<int>& objects, int revision) {
  for (std::size_t level = 0; level < objects.size(); ++level) {
    const PdfObject* node = file.Object(objects[level], revision);
    if (!node) {
      if (level == 0) return nullptr;  // the field itself was not there yet
      continue;
    }
    if (const PdfObject* value = node->FindSet("V")) return value;
  }
  return nullptr;
}

// Whether the value `a` as of revision `ra` is the value `b` as of revision `rb`: the same
// version of one object, or equal strings, or streams with equal data.
bool SameRecord(PdfRevisionReader& file, const PdfObject& a, int ra, const PdfObject& b, int rb) {
  if (a.isReference() && b.isReference() && a.number == b.number &&
      file.VersionOf(a.number, ra) == file.VersionOf(b.number, rb)) {
    return true;
  }
  const PdfObject* x = file.Resolve(a, ra);
  const PdfObject* y = file.Resolve(b, rb);
  if (!x || !y) return false;
  if (x->isString() && y->isString()) return x->text == y->text;
  if (x->isStream && y->isStream) {
    const std::string* dx = file.StreamData(*x);
    const std::string* dy = file.StreamData(*y);
    return dx && dy && *dx == *dy;
  }
  return false;
}

// The pad signature of the record a value (as of `revision`) holds, each value parsed once: the
// same record may be written again with another RevisionLength, which changes its bytes but not
// the pad's signature.
class RecordSignatures {
 public:
  explicit RecordSignatures(PdfRevisionReader& file) : file_(file) {}

  const std::vector<std::uint8_t>& Of(const PdfObject& value, int revision) {
    const PdfObject* resolved = file_.Resolve(value, revision);
    std::string key;
    if (value.isReference()) {
      const PdfRevisionReader::Version version = file_.VersionOf(value.number, revision);
      key = "o" + std::to_string(value.number) + "/" + std::to_string(version.section);
    } else {
      key = "s" + (resolved ? resolved->text : std::string());
    }
    auto found = signatures_.find(key);
    if (found != signatures_.end()) return found->second;
    std::vector<std::uint8_t>& signature = signatures_[key];
    const std::string* bytes = nullptr;
    if (resolved && resolved->isString()) bytes = &resolved->text;
    if (resolved && resolved->isStream) bytes = file_.StreamData(*resolved);
    if (!bytes) return signature;
    ContentSignature cs;
    if (ParseContentSignature(Utf8ToUtf16(PdfTextToUtf8(*bytes)), cs) >= 0) {
      signature = std::move(cs.rsaSignature);
    }
    return signature;
  }

 private:
  PdfRevisionReader& file_;
  std::unordered_map<std::string, std::vector<std::uint8_t>> signatures_;
};

struct Trace {
  // The first revision in which the field held the record it holds now (the same value, or a
  // record with the same pad signature).
  int first = 0;
  int added = 0;  // the first revision in which it held any value
};

Trace FollowField(PdfRevisionReader& file, RecordSignatures& signatures,
                  const ContentSigningFieldRecord& field) {
  Trace trace;
  const int last = file.revisions();
  if (field.objects.empty()) return trace;
  const PdfObject* now = ValueAt(file, field.objects, last);
  if (!now) return trace;
  const std::vector<std::uint8_t>& signature = field.cs.rsaSignature;
  for (int revision = 1; revision <= last; ++revision) {
    const PdfObject* value = ValueAt(file, field.objects, revision);
    if (!value) continue;
    if (trace.added == 0) trace.added = revision;
    if (SameRecord(file, *value, revision, *now, last) ||
        (field.readable() && !signature.empty() && signatures.Of(*value, revision) == signature)) {
      trace.first = revision;
      break;
    }
  }
  return trace;
}

bool SameRecordAs(const ContentSigningFieldRecord& a, const ContentSigningFieldRecord& b) {
  if (!a.hasData || !b.hasData) return false;
  if (a.data && b.data && *a.data == *b.data) return true;
  return a.readable() && b.readable() && !a.cs.rsaSignature.empty() &&
         a.cs.rsaSignature == b.cs.rsaSignature;
}

}  // namespace

std::vector<ContentSigningFieldRecord> ReadContentSigningFields(
    pdflib::PdfLibraryBinding& library) {
  std::vector<ContentSigningFieldRecord> fields;
  // Many fields may name one value: it is parsed once, and its text kept once.
  std::unordered_map<std::u16string, std::size_t> parsedAt;
  const int count = library.FormFieldCount();
  for (int i = 1; i <= count; ++i) {
    ContentSigningFieldRecord field;
    field.index = i;
    field.page = library.FormFieldPage(i);
    field.title = library.FormFieldTitle(i);
    if (!IsContentSigningField(library.FormFieldType(i), field.page, field.title)) continue;
    field.objects = FieldObjects(library, i);
    std::u16string data = library.FormFieldCSData(i);
    field.hasData = HasContentSigningData(data);
    if (!field.hasData) {
      field.damaged = library.FormFieldValueDamaged(i);
    } else if (const auto same = parsedAt.find(data); same != parsedAt.end()) {
      const ContentSigningFieldRecord& first = fields[same->second];
      field.data = first.data;
      field.parsed = first.parsed;
      field.cs = first.cs;
    } else {
      field.parsed = ParseContentSignature(data, field.cs);
      parsedAt.emplace(data, fields.size());
      field.data = std::make_shared<const std::u16string>(std::move(data));
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

DocumentRevisions DocumentRevisions::Read(const std::filesystem::path& document) {
  DocumentRevisions revisions;
  revisions.file = PdfRevisionReader::Open(document);
  if (revisions.file) revisions.history = ReadRevisionHistory(*revisions.file);
  return revisions;
}

void LocateContentSigningRevisions(DocumentRevisions& revisions,
                                   std::vector<ContentSigningFieldRecord>& fields) {
  for (ContentSigningFieldRecord& field : fields) {
    field.place = ContentSigningPlace{};
    field.added = 0;
  }
  if (!revisions.readable()) return;
  PdfRevisionReader& file = *revisions.file;
  const int count = file.revisions();

  std::vector<Trace> traces(fields.size());
  RecordSignatures signatures(file);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].hasData) traces[i] = FollowField(file, signatures, fields[i]);
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    ContentSigningFieldRecord& field = fields[i];
    if (!field.hasData) continue;
    field.added = traces[i].added > 0 ? traces[i].added : count;
    // The record was written where the first field that held it got it.
    int revision = traces[i].first;
    std::size_t writer = i;
    for (std::size_t j = 0; j < fields.size(); ++j) {
      if (j == i || traces[j].first == 0 || !SameRecordAs(field, fields[j])) continue;
      if (revision == 0 || traces[j].first < revision) {
        revision = traces[j].first;
        writer = j;
      }
    }
    if (revision == 0) continue;  // the file does not show the value the library gave
    ContentSigningPlace& place = field.place;
    place.revision = revision;
    place.revisions = count;
    place.end = static_cast<std::int64_t>(file.revision(revision).end);
    place.fileLength = static_cast<std::int64_t>(file.fileSize());
    place.disagreements = file.disagreements();
    std::optional<std::int64_t> checksummed;
    if (field.readable() && field.cs.mode == u"Standard") checksummed = field.cs.contentLength;
    SigningUpdateFindings update =
        CheckSigningUpdate(file, revisions.history, revision, fields[writer].objects, checksummed);
    place.updateChecked = update.checked;
    place.updateChanges = std::move(update.changes);
  }
}

void LocateContentSigningRevisions(const std::filesystem::path& document,
                                   std::vector<ContentSigningFieldRecord>& fields) {
  DocumentRevisions revisions = DocumentRevisions::Read(document);
  LocateContentSigningRevisions(revisions, fields);
}
