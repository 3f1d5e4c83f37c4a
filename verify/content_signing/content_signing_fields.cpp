#include "verify/content_signing/content_signing_fields.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/pdflib/pdf_library_binding.h"
#include "verify/content_signing/library_reading.h"
#include "verify/content_signing/record_encoding.h"
#include "verify/drawing/built_appearances.h"
#include "verify/drawing/drawn_page_comparison.h"
#include "verify/pdf/field_widgets.h"
#include "verify/pdf/page_tree.h"
#include "verify/text_convert.h"

namespace {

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
    if (ParseContentSignature(PdfTextStringToUtf16(*bytes), cs) >= 0) {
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

// Revisions looked at, in all fields, at most: each field is looked at only in the revisions
// that define one of its objects or its value's, which a file can multiply by sharing one parent
// among many fields.
constexpr std::size_t kMostRevisionsFollowed = 2'000'000;

// Follows the field through the revisions in which one of its dictionaries or the object of its
// value is defined: only there can its value change. `steps` counts against the bound above; a
// field past it keeps no trace.
Trace FollowField(PdfRevisionReader& file, RecordSignatures& signatures,
                  const ContentSigningFieldRecord& field, std::size_t& steps) {
  Trace trace;
  const int last = file.revisions();
  if (field.objects.empty()) return trace;
  const PdfObject* now = ValueAt(file, field.objects, last);
  if (!now) return trace;
  std::set<int> revisions;
  std::set<int> valueObjects;
  auto defining = [&](int number) {
    for (int revision : file.RevisionsDefining(number)) revisions.insert(revision);
  };
  auto valueObject = [&](const PdfObject& value) {
    if (value.isReference() && valueObjects.insert(value.number).second) defining(value.number);
  };
  for (int number : field.objects) defining(number);
  valueObject(*now);
  const std::vector<std::uint8_t>& signature = field.cs().rsaSignature;
  // Revisions added while walking come later than the one that named them, and a set keeps its
  // iterators as it grows.
  for (auto it = revisions.begin(); it != revisions.end(); ++it) {
    if (++steps > kMostRevisionsFollowed) return Trace{};
    const int revision = *it;
    const PdfObject* value = ValueAt(file, field.objects, revision);
    if (!value) continue;
    valueObject(*value);
    if (trace.added == 0) trace.added = revision;
    if (SameRecord(file, *value, revision, *now, last) ||
        (field.readable() && !signature.empty() && signatures.Of(*value, revision) == signature)) {
      trace.first = revision;
      break;
    }
  }
  return trace;
}

// The earliest trace of each record among the fields that hold it: by their shared data, and by
// the pad signature for records written again.
class Writers {
 public:
  void Note(const ContentSigningFieldRecord& field, std::size_t index, const Trace& trace) {
    if (trace.first == 0) return;
    Keep(byData_[field.data.get()], index, trace.first);
    if (field.readable() && !field.cs().rsaSignature.empty()) {
      Keep(bySignature_[field.cs().rsaSignature], index, trace.first);
    }
  }
  // The field and revision where the record of `field` was first held.
  std::pair<std::size_t, int> Of(const ContentSigningFieldRecord& field, std::size_t index,
                                 const Trace& trace) const {
    std::pair<std::size_t, int> best{index, trace.first};
    auto consider = [&](const std::pair<std::size_t, int>& other) {
      if (other.second > 0 && (best.second == 0 || other.second <= best.second)) best = other;
    };
    if (const auto found = byData_.find(field.data.get()); found != byData_.end()) {
      consider(found->second);
    }
    if (field.readable() && !field.cs().rsaSignature.empty()) {
      if (const auto found = bySignature_.find(field.cs().rsaSignature);
          found != bySignature_.end()) {
        consider(found->second);
      }
    }
    return best;
  }

 private:
  static void Keep(std::pair<std::size_t, int>& kept, std::size_t index, int revision) {
    if (kept.second == 0 || revision < kept.second) kept = {index, revision};
  }
  std::map<const std::u16string*, std::pair<std::size_t, int>> byData_;
  std::map<std::vector<std::uint8_t>, std::pair<std::size_t, int>> bySignature_;
};

// Where the last revision as the PDF library reads it parts from the revision reader: asked of
// the library once per document.
const std::vector<SigningUpdateChange>& LibraryReading(
    pdflib::PdfLibraryBinding& library, PdfRevisionReader& file, const RevisionHistory& history,
    std::optional<std::vector<SigningUpdateChange>>& kept) {
  if (!kept) kept = CompareLibraryReading(file, history, library.GetObjectTable());
  return *kept;
}

// Readers that build a widget's look themselves write the field's value into it: where that
// value is not the record as the signing software writes it, what they show was chosen by
// whoever wrote it, and each such widget is said to draw it.
void NoteChosenValue(const ContentSigningFieldRecord& field, SigningUpdateFindings& findings) {
  if (!findings.widgets || !field.data) return;
  const auto writes = [](const WidgetPlace& place) { return place.valueWritten; };
  if (std::none_of(findings.widgets->begin(), findings.widgets->end(), writes)) return;
  if (CheckRecordEncoding(*field.data) == RecordEncoding::kAsWritten) return;
  auto widgets = std::make_shared<std::vector<WidgetPlace>>(*findings.widgets);
  std::vector<SigningUpdateChange> changes;
  for (WidgetPlace& place : *widgets) {
    if (!place.valueWritten) continue;
    place.drawing |= kWidgetChosenValue;
    changes.push_back({SigningUpdateChange::Kind::kWidgetDraws, place.page, place.object,
                       WidgetRectText(place), static_cast<std::int64_t>(kWidgetChosenValue)});
  }
  findings.widgets = std::move(widgets);
  findings.Add(changes);
}

// Where readers that build a widget's look themselves write the field's value: the rectangles
// of the field's widgets that have no appearance of their own, each on the page that shows it.
std::vector<InkArea> ValueAreas(const std::vector<WidgetPlace>& widgets) {
  std::vector<InkArea> areas;
  for (const WidgetPlace& place : widgets) {
    if (!place.valueWritten || !place.hasRect) continue;
    areas.push_back(
        {place.page, place.rect.left, place.rect.bottom, place.rect.right, place.rect.top});
  }
  return areas;
}

// Poppler draws a page's widgets at a cost that grows with the square of their number where
// they share a parent field (each one reads the field with all its kids): some thousands of
// them on a page take minutes. More annotations than this on one page are not drawn; nothing
// then vouches for what the page shows.
constexpr std::size_t kMostAnnotationsDrawn = 1000;

// The first page of the document as it stood after `revision` that holds more annotations than
// poppler is asked to draw, with their number; {0, 0} when there is none.
std::pair<int, std::size_t> PageWithTooManyAnnotations(PdfRevisionReader& file, int revision) {
  const XrefSection& section =
      file.chain().sections[static_cast<std::size_t>(file.revision(revision).lastSection)];
  const PdfObject* root = section.trailer.FindSet("Root");
  const PdfObject* catalog = root ? file.Resolve(*root, revision) : nullptr;
  const PdfObject* pages = catalog ? catalog->FindSet("Pages") : nullptr;
  if (!pages || !pages->isReference()) return {0, 0};
  const std::vector<int> order =
      PageObjects(pages->number, [&](int number) { return file.Object(number, revision); });
  for (std::size_t i = 0; i < order.size(); ++i) {
    const PdfObject* page = file.Object(order[i], revision);
    const PdfObject* annots = page ? page->FindSet("Annots") : nullptr;
    if (annots) annots = file.Resolve(*annots, revision);
    if (annots && annots->isArray() && annots->items.size() > kMostAnnotationsDrawn) {
      return {static_cast<int>(i) + 1, annots->items.size()};
    }
  }
  return {0, 0};
}

// What poppler draws of the document as it is now, on screen and in print, against the revision
// before the record's update: every page alike, pixel for pixel. It is asked only where the
// field's widgets were found to show nothing, so no ink may be added anywhere, not even inside
// them. Where readers write the field's value into a widget, the signed page must be blank, as
// poppler draws it and as readers that build annotations' looks themselves draw it.
void CompareWhatIsDrawn(PdfRevisionReader& file, int revision, SigningUpdateFindings& findings) {
  if (const auto [page, count] = PageWithTooManyAnnotations(file, revision); page > 0) {
    findings.checked = false;
    findings.notDrawn = "page " + std::to_string(page) + " holds " + std::to_string(count) +
                        " annotations, more than the " + std::to_string(kMostAnnotationsDrawn) +
                        " drawn";
    return;
  }
  const std::string_view bytes = file.bytes();
  const std::string_view signedRevision = bytes.substr(0, file.revision(revision - 1).end);
  const std::vector<InkArea> valueAreas =
      findings.widgets ? ValueAreas(*findings.widgets) : std::vector<InkArea>();
  // What readers build of their own on the signed page counts as its ink there: the field's
  // value written over another field's, next to it or into a border is not on blank paper,
  // though poppler draws nothing there. The field's own widgets are left out: what readers
  // wrote into them before is what they write anew.
  std::vector<InkArea> builtAreas;
  if (!valueAreas.empty()) {
    std::set<int> own;
    for (const WidgetPlace& place : *findings.widgets) own.insert(place.object);
    builtAreas = BuiltAppearanceAreas(file, revision - 1, own);
  }
  const DrawnPageComparison drawn =
      CompareDrawnPages(bytes, signedRevision, {}, PageDrawLimits{}, valueAreas, builtAreas);
  std::vector<SigningUpdateChange> changes;
  const auto print = [](const DrawnPageDifference& difference) {
    return difference.drawing == PageDrawing::kPrint;
  };
  // A page printed as it is drawn otherwise is named once, as drawn: the print's finding is
  // news only where the screen shows the page as signed.
  std::set<std::pair<int, DrawnPageDifference::Kind>> onScreen;
  for (const DrawnPageDifference& difference : drawn.differences) {
    if (!print(difference)) onScreen.emplace(difference.page, difference.kind);
  }
  for (const DrawnPageDifference& difference : drawn.differences) {
    if (print(difference) && onScreen.count({difference.page, difference.kind})) continue;
    switch (difference.kind) {
      case DrawnPageDifference::Kind::kPageCount:
        changes.push_back({SigningUpdateChange::Kind::kPageCountDiffers, drawn.pages});
        break;
      case DrawnPageDifference::Kind::kPageSize:
        changes.push_back({SigningUpdateChange::Kind::kPageDrawn, difference.page});
        break;
      case DrawnPageDifference::Kind::kPixels:
        changes.push_back({print(difference) ? SigningUpdateChange::Kind::kPagePrinted
                                             : SigningUpdateChange::Kind::kPageDrawn,
                           difference.page});
        break;
      case DrawnPageDifference::Kind::kInkRemoved:
        changes.push_back({print(difference) ? SigningUpdateChange::Kind::kPrintInkRemoved
                                             : SigningUpdateChange::Kind::kInkRemoved,
                           difference.page});
        break;
      case DrawnPageDifference::Kind::kNotBlank:
        // Named by the widgets on that page into which readers write the value.
        for (const WidgetPlace& place : *findings.widgets) {
          if (place.page != difference.page || !place.valueWritten || !place.hasRect) continue;
          changes.push_back({SigningUpdateChange::Kind::kValueOverSignedPage, place.page,
                             place.object, WidgetRectText(place)});
        }
        break;
    }
  }
  findings.Add(changes);
  if (!drawn.compared) {
    findings.checked = false;
    findings.notDrawn = drawn.problem.empty() ? std::string("-") : drawn.problem;
  }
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
    field.objects = library.FormFieldLineage(i);
    std::u16string data = library.FormFieldCSData(i);
    field.hasData = HasContentSigningData(data);
    if (!field.hasData) {
      field.damaged = library.FormFieldValueDamaged(i);
    } else if (const auto same = parsedAt.find(data); same != parsedAt.end()) {
      const ContentSigningFieldRecord& first = fields[same->second];
      field.data = first.data;
      field.parsed = first.parsed;
      field.record = first.record;
    } else {
      auto record = std::make_shared<ContentSignature>();
      field.parsed = ParseContentSignature(data, *record);
      field.record = std::move(record);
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
  return revisions;
}

const RevisionHistory& DocumentRevisions::History() {
  if (!history_) history_ = file ? ReadRevisionHistory(*file) : RevisionHistory{};
  return *history_;
}

void LocateContentSigningRevisions(DocumentRevisions& revisions,
                                   std::vector<ContentSigningFieldRecord>& fields,
                                   pdflib::PdfLibraryBinding& library) {
  for (ContentSigningFieldRecord& field : fields) {
    field.place = ContentSigningPlace{};
    field.added = 0;
  }
  if (!revisions.readable()) return;
  PdfRevisionReader& file = *revisions.file;
  const int count = file.revisions();
  // The history is read before anything else of the file, as the checks of the records'
  // updates have always had it: what a budget of the reader leaves unread stays the same.
  if (std::any_of(fields.begin(), fields.end(),
                  [](const ContentSigningFieldRecord& field) { return field.hasData; })) {
    revisions.History();
  }

  std::vector<Trace> traces(fields.size());
  RecordSignatures signatures(file);
  Writers writers;
  std::size_t steps = 0;
  std::map<std::pair<std::size_t, std::int64_t>, SigningUpdateFindings> updates;
  std::optional<std::vector<SigningUpdateChange>> libraryReading;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i].hasData) continue;
    traces[i] = FollowField(file, signatures, fields[i], steps);
    writers.Note(fields[i], i, traces[i]);
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    ContentSigningFieldRecord& field = fields[i];
    if (!field.hasData) continue;
    field.added = traces[i].added > 0 ? traces[i].added : count;
    // The record was written where the first field that held it got it.
    const auto [writer, revision] = writers.Of(field, i, traces[i]);
    if (revision == 0) continue;  // the file does not show the value the library gave
    ContentSigningPlace& place = field.place;
    place.revision = revision;
    place.revisions = count;
    place.end = static_cast<std::int64_t>(file.revision(revision).end);
    place.fileLength = static_cast<std::int64_t>(file.fileSize());
    const std::vector<PdfRevisionReader::Disagreement>& disagreements = file.disagreements();
    const std::size_t named = std::min(disagreements.size(), kMostDisagreementsNamed);
    place.disagreements.assign(disagreements.begin(),
                               disagreements.begin() + static_cast<std::ptrdiff_t>(named));
    place.disagreementsUnnamed = disagreements.size() - named;
    DocumentBeforeSigning before;
    if (field.readable()) {
      before.length = std::max<std::int64_t>(field.cs().contentLength, 0);
      before.checksummed = field.cs().mode == u"Standard";
    }
    // Fields that share a record share its update's check.
    auto [update, fresh] =
        updates.try_emplace({writer, before.checksummed ? -before.length - 1 : before.length});
    if (fresh) {
      update->second =
          CheckSigningUpdate(file, revisions.History(), revision, fields[writer].objects, before);
      NoteChosenValue(fields[writer], update->second);
      // A record in the last revision may stand as it is: then what the library reads and what
      // poppler draws must be what the update check read and what was signed.
      if (revision == count) {
        update->second.Add(LibraryReading(library, file, revisions.History(), libraryReading));
      }
      if (revision == count && revision >= 2 && update->second.checked &&
          update->second.changes.empty() && file.disagreements().empty() &&
          file.revision(revision).end == file.fileSize()) {
        CompareWhatIsDrawn(file, revision, update->second);
      }
    }
    place.updateChecked = update->second.checked;
    place.updateChanges = update->second.changes;
    place.updateChangesUnnamed = update->second.unnamed;
    place.notDrawn = update->second.notDrawn;
    place.widgets = update->second.widgets;
  }
}

void LocateContentSigningRevisions(const std::filesystem::path& document,
                                   std::vector<ContentSigningFieldRecord>& fields,
                                   pdflib::PdfLibraryBinding& library) {
  DocumentRevisions revisions = DocumentRevisions::Read(document);
  LocateContentSigningRevisions(revisions, fields, library);
}
