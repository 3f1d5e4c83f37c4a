#include "verify/content_signing/signing_update.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "verify/content_signing/update_bytes.h"
#include "verify/pdf/field_widgets.h"
#include "verify/pdf/page_tree.h"

namespace {

using Change = SigningUpdateChange;
using Kind = SigningUpdateChange::Kind;

// The form entry that attaching a field sets: the signing software adds the field to /Fields
// and nothing else.
bool IsFormEntryAFieldNeeds(const std::string& key) {
  return key == "Fields";
}

// The keys whose values differ between two dictionaries (a null value counting as absent),
// except those `skip` accepts.
template <typename Skip>
std::vector<std::string> DifferingKeys(const PdfObject& before, const PdfObject& after, Skip skip) {
  std::set<std::string> keys;
  // Both sorted by key: one walk over the two, whatever their sizes.
  const std::vector<DictionaryEntry> x = SortedEntries(before), y = SortedEntries(after);
  std::size_t i = 0, j = 0;
  while (i < x.size() || j < y.size()) {
    std::string_view key;
    if (j >= y.size() || (i < x.size() && x[i].first < y[j].first)) {
      key = x[i++].first;
    } else if (i >= x.size() || y[j].first < x[i].first) {
      key = y[j++].first;
    } else {
      key = x[i].first;
      const bool same = SameValue(*x[i++].second, *y[j++].second);
      if (same) continue;
    }
    if (!skip(std::string(key))) keys.insert(std::string(key));
  }
  if (before.isStream != after.isStream ||
      (before.isStream &&
       (before.dataOffset != after.dataOffset || before.dataLength != after.dataLength))) {
    keys.insert("(stream data)");
  }
  return {keys.begin(), keys.end()};
}

std::string JoinKeys(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& key : keys) {
    if (!out.empty()) out += ", ";
    out += key.front() == '(' ? key : "/" + key;
  }
  return out;
}

class UpdateCheck {
 public:
  UpdateCheck(PdfRevisionReader& file, const RevisionHistory& history, int revision,
              const std::vector<int>& fieldObjects)
      : file_(file), history_(history), k_(revision), p_(revision - 1) {
    for (int number : fieldObjects) {
      if (number > 0) lineage_.push_back(number);
    }
  }

  std::vector<Change> Run() {
    const PdfRevision& revision = file_.revision(k_);
    for (int s = revision.firstSection; s <= revision.lastSection; ++s) {
      const XrefSection& section = file_.chain().sections[static_cast<std::size_t>(s)];
      if (section.streamObject > 0) ownStreams_.insert(section.streamObject);
      if (section.hybridStream > 0) ownStreams_.insert(section.hybridStream);
      for (const auto& [number, entry] : section.entries) {
        if (number > 0) defined_.insert(number);
      }
      for (const int number : file_.SectionFrees(s)) defined_.insert(number);
    }
    FindRoles();
    std::vector<int> containers;  // streams that hold the update's objects or its table
    for (int number : defined_) {
      NoteGeneration(number);
      if (file_.VersionOf(number, p_).inUse()) {
        Redefined(number);
        continue;
      }
      const PdfRevisionReader::Version now = file_.VersionOf(number, k_);
      if (!now.inUse()) continue;  // freeing what never was
      const PdfObject* object = Get(number, k_);
      const PdfObject* type = object && object->isStream ? object->FindSet("Type") : nullptr;
      if (ownStreams_.count(number) || (type && type->isName("ObjStm"))) {
        containers.push_back(number);
        continue;  // a container: its objects are judged one by one
      }
      fresh_.insert(number);
      const int referred = history_.FirstReferenceTo(number, now.generation());
      if (referred > 0 && referred < k_) changes_.push_back({Kind::kObjectDefinedLate, 0, number});
    }
    // A stream that holds the update's table or its objects is read as data by no reader;
    // one that anything refers to (a page's content, say) is also something else.
    for (int number : ownStreams_) {
      if (defined_.count(number)) continue;
      // Not listed by the update, the stream still stands at its number for a reader that
      // keeps what it read while reading the table (qpdf does): where the number was in use
      // already, readers part on which object it is.
      if (file_.VersionOf(number, p_).inUse()) {
        changes_.push_back({Kind::kContainerUsed, 0, number});
      } else {
        containers.push_back(number);
      }
    }
    for (int number : containers) {
      if (history_.FirstReferenceTo(number, 0) > 0 || ReferredByUpdate(number)) {
        changes_.push_back({Kind::kContainerUsed, 0, number});
      }
    }
    JudgeFreshObjects();
    NoteShownObjects();
    return std::move(changes_);
  }

 private:
  // The objects whose change attaching the field may need, as they stood before the update.
  void FindRoles() {
    const XrefSection& before =
        file_.chain().sections[static_cast<std::size_t>(file_.revision(p_).lastSection)];
    const XrefSection& after =
        file_.chain().sections[static_cast<std::size_t>(file_.revision(k_).lastSection)];
    const PdfObject* rootBefore = before.trailer.FindSet("Root");
    const PdfObject* rootAfter = after.trailer.FindSet("Root");
    if (rootBefore && rootBefore->isReference()) catalog_ = rootBefore->number;
    if (!rootAfter || !rootAfter->isReference() || rootAfter->number != catalog_) {
      changes_.push_back({Kind::kCatalogReplaced});
    }
    // The trailers name the catalog as readers look it up: by number and generation.
    if (rootBefore) Follow(*rootBefore, p_);
    if (rootAfter) Follow(*rootAfter, k_);
    if (const PdfObject* info = after.trailer.FindSet("Info"); info && info->isReference()) {
      information_ = info->number;
    }
    if (const PdfObject* catalog = Get(catalog_, p_)) {
      if (const PdfObject* form = catalog->FindSet("AcroForm"); form && form->isReference()) {
        form_ = form->number;
      }
      if (const PdfObject* form = Form(p_)) {
        if (const PdfObject* fields = form->FindSet("Fields"); fields && fields->isReference()) {
          fieldsArray_ = fields->number;
        }
        if (const PdfObject* resources = form->FindSet("DR");
            resources && resources->isReference()) {
          formResources_ = resources->number;
        }
      }
    }
    // The field's widgets: its kids that are widget annotation dictionaries, or the field
    // itself when it is one. A kid of any other kind (a stream, a dictionary without
    // /Subtype /Widget) is no widget, whatever the field's /Kids say.
    if (!lineage_.empty()) {
      const int field = lineage_.front();
      fieldObjects_.insert(lineage_.begin(), lineage_.end());
      if (const PdfObject* object = Get(field, k_)) {
        widgets_ =
            FieldWidgets(field, *object, [&](const PdfObject& kid) { return Follow(kid, k_); });
      }
      // Their appearance streams, as the update leaves them.
      for (int widget : widgets_) {
        if (const PdfObject* object = Get(widget, k_)) AppearancesOf(*object, k_, appearances_);
      }
    }
    // The pages that show the widgets: each page's annotations read once.
    if (!widgets_.empty()) {
      for (const auto& [page, index] : Pages(k_)) {
        const PdfObject* object = Get(page, k_);
        const PdfObject* annots = object ? object->FindSet("Annots") : nullptr;
        if (annots) annots = Follow(*annots, k_);
        if (!annots || !annots->isArray()) continue;
        for (const PdfObject& annot : annots->items) {
          if (annot.isReference() && widgets_.count(annot.number)) widgetPages_.insert(page);
        }
      }
    }
    for (int page : widgetPages_) {
      const PdfObject* object = Get(page, p_);
      const PdfObject* annots = object ? object->FindSet("Annots") : nullptr;
      if (annots && annots->isReference()) annotArrays_[annots->number] = page;
    }
  }

  // What the document relies on to show its pages as the update leaves it: the catalog, and
  // everything its page tree, form and optional-content properties reach (each page, what its
  // content and resources name, its annotations and their appearances, the fields they belong
  // to). Each of them, whoever wrote it, must be taken apart alike by every reader. Those of the
  // revision before the update most of all: nothing vouches for their bytes in most modes, and
  // a stream there whose "endstream" is spoiled runs on, for readers that look for the next
  // one (pdf.js, mupdf), into the update, whose record's value or a stream the form names they
  // then draw as page content. Every object is looked at once, each read once by the reader.
  void NoteShownObjects() {
    const XrefSection& section =
        file_.chain().sections[static_cast<std::size_t>(file_.revision(k_).lastSection)];
    const PdfObject* root = section.trailer.FindSet("Root");
    if (!root || !root->isReference()) return;
    std::unordered_set<int> seen;
    std::deque<int> queue;
    const auto reach = [&](const PdfObject& value) {
      std::vector<const PdfObject*> references;
      CollectReferences(value, references);
      for (const PdfObject* reference : references) {
        if (seen.insert(reference->number).second) queue.push_back(reference->number);
      }
    };
    reach(*root);
    while (!queue.empty()) {
      const int number = queue.front();
      queue.pop_front();
      const PdfObject* object = file_.Object(number, k_);
      NoteOddities(number, k_);
      // An object in an object stream is read as its stream is: where readers take the stream
      // apart otherwise, they read the object otherwise.
      const PdfRevisionReader::Version version = file_.VersionOf(number, k_);
      if (version.inUse() && version.entry.type == XrefEntry::Type::kCompressed) {
        const int container = static_cast<int>(version.entry.offset);
        file_.Object(container, k_);
        NoteOddities(container, k_);
      }
      if (!object) continue;
      if (number == root->number) {
        // Of the catalog, only what decides what the pages show.
        for (const char* key : {"Pages", "AcroForm", "OCProperties"}) {
          if (const PdfObject* value = object->Find(key)) reach(*value);
        }
        continue;
      }
      reach(*object);
    }
  }

  // The streams a widget's /AP names (/N, /R, /D, each a stream or a dictionary of states).
  void AppearancesOf(const PdfObject& widget, int revision, std::set<int>& out) {
    const PdfObject* ap = widget.FindSet("AP");
    if (ap) ap = Follow(*ap, revision);
    if (!ap || !ap->isDictionary()) return;
    for (const char* key : {"N", "R", "D"}) {
      const PdfObject* look = ap->FindSet(key);
      if (!look) continue;
      if (look->isReference()) {
        const PdfObject* target = Follow(*look, revision);
        if (target && target->isStream) {
          out.insert(look->number);
          continue;
        }
        look = target;
      }
      if (!look || !look->isDictionary() || look->isStream) continue;
      for (const PdfObject& state : look->items) {
        if (state.isReference()) out.insert(state.number);
      }
    }
  }

  // Whether object `number`, which the update redefines in the role of this field, its widget
  // or one of their appearances, was one of this field's own objects before: the field's
  // dictionary under the same title, a widget of it, or an appearance of such a widget. An
  // object that was anything else (a page's font, its content) keeps that role, however the
  // update names it now.
  bool WasOwnObject(int number) {
    const PdfObject* before = Get(number, p_);
    if (!before) return false;
    if (appearances_.count(number)) {
      if (!ownAppearancesBefore_) {
        ownAppearancesBefore_.emplace();
        for (int widget : widgets_) {
          const PdfObject* old = Get(widget, p_);
          if (old && WasOwnWidgetOrField(widget, *old)) {
            AppearancesOf(*old, p_, *ownAppearancesBefore_);
          }
        }
      }
      return before->isStream && ownAppearancesBefore_->count(number) > 0;
    }
    return WasOwnWidgetOrField(number, *before);
  }

  bool WasOwnWidgetOrField(int number, const PdfObject& before) {
    if (!before.isDictionary() || before.isStream) return false;
    const int field = lineage_.empty() ? 0 : lineage_.front();
    const PdfObject* after = Get(field, k_);
    const PdfObject* titleNow = after ? after->FindSet("T") : nullptr;
    if (number == field) {
      // The field as it stood, under the same title.
      const PdfObject* title = before.FindSet("T");
      return title && titleNow && SameValue(*title, *titleNow);
    }
    // A widget of the field: a widget annotation whose parent was the field.
    const PdfObject* parent = before.FindSet("Parent");
    return IsWidgetAnnotation(before) && parent && parent->isReference() && parent->number == field;
  }

  // An object the check reads: its oddities, for an object the update defines, make what it
  // holds a matter of which reader reads it.
  const PdfObject* Get(int number, int revision) {
    const PdfObject* object = file_.Object(number, revision);
    if (defined_.count(number)) NoteOddities(number, revision);
    return object;
  }

  // A value the check follows: a reference whose generation is not the object's is read as an
  // older object by qpdf and as none by poppler.
  const PdfObject* Follow(const PdfObject& value, int revision) {
    if (!value.isReference()) return &value;
    if (file_.GenerationDiffers(value, revision) && notedGeneration_.insert(value.number).second) {
      changes_.push_back({Kind::kGenerationDiffers, 0, value.number});
    }
    const PdfObject* object = file_.Resolve(value, revision);
    if (defined_.count(value.number)) NoteOddities(value.number, revision);
    return object;
  }

  void NoteOddities(int number, int revision) {
    // The update wrote it, or the document the update was made on did.
    const bool before = revision == p_ || !defined_.count(number);
    std::uint32_t oddities = file_.OdditiesOf(number, revision);
    if (before && (oddities & kOddStreamLength) && EndsWithinItself(number, revision)) {
      oddities &= ~static_cast<std::uint32_t>(kOddStreamLength);
    }
    if (oddities == 0) return;
    std::uint32_t& noted = notedOddities_[number];
    if ((oddities & ~noted) == 0) return;
    noted |= oddities;
    changes_.push_back({Kind::kAmbiguousObject, 0, number, {}, oddities, before ? 1 : 0});
  }

  // Whether a stream of the document before the update whose /Length does not end at
  // "endstream" still has its own "endstream": the first one after its data, before any
  // "endobj" and before that document ends. Every reader then repairs it alike (poppler, mupdf
  // and pdf.js each take the data up to that keyword), as producers' wrong lengths are
  // repaired. Where the keyword is spoiled or missing, readers part: some take the length, some
  // read on to the next "endstream" (into another object, or into the update, which the pad
  // did not sign).
  bool EndsWithinItself(int number, int revision) {
    const PdfObject* object = file_.Object(number, revision);
    const std::size_t end = file_.revision(p_).end;
    if (!object || !object->isStream || object->dataOffset >= end) return false;
    const std::string_view rest =
        file_.bytes().substr(object->dataOffset, end - object->dataOffset);
    const std::size_t keyword = rest.find("endstream");
    return keyword != std::string_view::npos && keyword < rest.find("endobj");
  }

  // An object the update defines with another generation than it had: readers that key by
  // number and generation keep both.
  void NoteGeneration(int number) {
    const PdfRevisionReader::Version before = file_.VersionOf(number, p_);
    const PdfRevisionReader::Version now = file_.VersionOf(number, k_);
    if (!before.inUse() || !now.inUse()) return;
    if (before.generation() != now.generation() && notedGeneration_.insert(number).second) {
      changes_.push_back({Kind::kGenerationDiffers, 0, number});
    }
  }

  // Whether an object the update defines refers to object `number`.
  bool ReferredByUpdate(int number) {
    if (!referredByUpdate_) {
      referredByUpdate_.emplace();
      for (int defined : defined_) {
        const PdfObject* object = file_.Object(defined, k_);
        if (!object) continue;
        std::vector<const PdfObject*> references;
        CollectReferences(*object, references);
        for (const PdfObject* reference : references) referredByUpdate_->insert(reference->number);
      }
      // The trailers' references too: the update's /Root, /Info.
      const PdfRevision& revision = file_.revision(k_);
      for (int s = revision.firstSection; s <= revision.lastSection; ++s) {
        std::vector<const PdfObject*> references;
        CollectReferences(file_.chain().sections[static_cast<std::size_t>(s)].trailer, references);
        for (const PdfObject* reference : references) referredByUpdate_->insert(reference->number);
      }
    }
    return referredByUpdate_->count(number) > 0;
  }

  const PdfObject* Form(int revision) {
    const PdfObject* catalog = Get(catalog_, revision);
    const PdfObject* form = catalog ? catalog->FindSet("AcroForm") : nullptr;
    return form ? Follow(*form, revision) : nullptr;
  }

  // The pages of the page tree as it stood after `revision`, each with its number from 1.
  const std::map<int, int>& Pages(int revision) {
    auto found = pages_.find(revision);
    if (found != pages_.end()) return found->second;
    std::map<int, int>& pages = pages_[revision];
    const PdfObject* catalog = Get(catalog_, revision);
    const PdfObject* root = catalog ? catalog->FindSet("Pages") : nullptr;
    if (!root || !root->isReference()) return pages;
    int index = 0;
    for (int page : PageObjects(root->number, [&](int number) { return Get(number, revision); })) {
      pages.emplace(page, ++index);
    }
    return pages;
  }

  // The page (from 1) whose content reaches object `number` as the document stood before the
  // update: its content streams and everything its resources name; 0 for none.
  int PageDrawing(int number) {
    if (!drawnBy_) {
      drawnBy_.emplace();
      for (const auto& [page, index] : Pages(p_)) {
        const PdfObject* object = Get(page, p_);
        if (!object) continue;
        std::deque<const PdfObject*> queue;
        for (const char* key : {"Contents", "Resources"}) {
          if (const PdfObject* value = object->FindSet(key)) queue.push_back(value);
        }
        while (!queue.empty()) {
          const PdfObject* value = queue.front();
          queue.pop_front();
          std::vector<const PdfObject*> references;
          CollectReferences(*value, references);
          for (const PdfObject* reference : references) {
            if (Pages(p_).count(reference->number)) continue;  // another page, not drawn here
            if (!drawnBy_->emplace(reference->number, index).second) continue;
            if (const PdfObject* target = Get(reference->number, p_)) {
              queue.push_back(target);
            }
          }
        }
      }
    }
    const auto found = drawnBy_->find(number);
    return found == drawnBy_->end() ? 0 : found->second;
  }

  std::string FieldTitle(const PdfObject& field) {
    const PdfObject* title = field.FindSet("T");
    return title && title->isString() ? PdfTextToUtf8(title->text) : std::string();
  }

  // Entries of the list `before` (as the revision before the update resolves it) that the list
  // `after` (as the update resolves it) lacks, and the other way round, counted as many times as
  // they stand (through a hash table: a list may be long). A value that is missing or no list
  // counts as an empty one.
  void CompareLists(const PdfObject* before, const PdfObject* after,
                    std::vector<const PdfObject*>& removed, std::vector<const PdfObject*>& added) {
    static const std::vector<PdfObject> kNone;
    if (before) before = Follow(*before, p_);
    if (after) after = Follow(*after, k_);
    const std::vector<PdfObject>& was = before && before->isArray() ? before->items : kNone;
    const std::vector<PdfObject>& now = after && after->isArray() ? after->items : kNone;
    std::unordered_map<std::string, int> count;
    for (const PdfObject& item : was) ++count[CanonicalText(item)];
    for (const PdfObject& item : now) {
      int& left = count[CanonicalText(item)];
      if (left > 0) {
        --left;
      } else {
        added.push_back(&item);
      }
    }
    for (const PdfObject& item : was) {
      int& left = count[CanonicalText(item)];
      if (left > 0) {
        --left;
        removed.push_back(&item);
      }
    }
  }

  // The form's /Fields before and after: it may gain the new field only.
  void JudgeFieldList(const PdfObject* before, const PdfObject* after) {
    std::vector<const PdfObject*> removed, added;
    CompareLists(before, after, removed, added);
    for (const PdfObject* item : removed) {
      const PdfObject* field = Follow(*item, p_);
      changes_.push_back({Kind::kFieldRemoved, 0, item->isReference() ? item->number : 0,
                          field ? FieldTitle(*field) : std::string()});
    }
    for (const PdfObject* item : added) {
      if (item->isReference() && fieldObjects_.count(item->number)) {
        allowedRoots_.push_back(item->number);
        continue;
      }
      const PdfObject* field = Follow(*item, k_);
      changes_.push_back({Kind::kFieldAdded, 0, item->isReference() ? item->number : 0,
                          field ? FieldTitle(*field) : std::string()});
      if (item->isReference()) reported_.insert(item->number);
    }
  }

  // A page's /Annots before and after: it may gain the field's widgets only.
  void JudgeAnnotations(int page, const PdfObject* before, const PdfObject* after) {
    std::vector<const PdfObject*> removed, added;
    CompareLists(before, after, removed, added);
    const int index = PageIndex(page);
    if (!removed.empty()) changes_.push_back({Kind::kAnnotationRemoved, index});
    for (const PdfObject* item : added) {
      if (item->isReference() && widgets_.count(item->number)) continue;
      changes_.push_back({Kind::kAnnotationAdded, index});
      if (item->isReference()) reported_.insert(item->number);
    }
  }

  int PageIndex(int page) {
    const std::map<int, int>& before = Pages(p_);
    auto found = before.find(page);
    if (found != before.end()) return found->second;
    const std::map<int, int>& after = Pages(k_);
    found = after.find(page);
    return found != after.end() ? found->second : 0;
  }

  void JudgeForm(const PdfObject* before, const PdfObject* after) {
    static const PdfObject kEmpty = [] {
      PdfObject empty;
      empty.kind = PdfObject::Kind::kDictionary;
      return empty;
    }();
    if (!before || !before->isDictionary()) before = &kEmpty;
    if (!after || !after->isDictionary()) after = &kEmpty;
    const std::vector<std::string> keys = DifferingKeys(*before, *after, IsFormEntryAFieldNeeds);
    if (!keys.empty()) changes_.push_back({Kind::kForm, 0, 0, JoinKeys(keys)});
    JudgeFieldList(before->FindSet("Fields"), after->FindSet("Fields"));
    if (const PdfObject* resources = after->FindSet("DR")) allowedValues_.push_back(resources);
  }

  void Redefined(int number) {
    const PdfObject* before = Get(number, p_);
    const PdfObject* after = Get(number, k_);
    if (!after) {
      Describe(number, before, nullptr);
      return;
    }
    if (!before) {
      changes_.push_back({Kind::kObjectChanged, 0, number});
      return;
    }
    if (Unchanged(*before, *after)) return;  // written again as it was
    redefined_.insert(number);
    if (number == catalog_) {
      const std::vector<std::string> keys =
          DifferingKeys(*before, *after, [](const std::string& key) { return key == "AcroForm"; });
      if (!keys.empty()) changes_.push_back({Kind::kCatalog, 0, 0, JoinKeys(keys)});
      const PdfObject* formBefore = before->FindSet("AcroForm");
      const PdfObject* formAfter = after->FindSet("AcroForm");
      // A form written into the catalog is judged here; one of its own where it is redefined.
      const bool ownForm = formBefore && formAfter && formBefore->isReference() &&
                           formAfter->isReference() && formBefore->number == formAfter->number;
      if (!ownForm) {
        JudgeForm(formBefore ? Follow(*formBefore, p_) : nullptr,
                  formAfter ? Follow(*formAfter, k_) : nullptr);
        if (formAfter && formAfter->isReference()) allowedRoots_.push_back(formAfter->number);
      }
      return;
    }
    if (number == form_) {
      JudgeForm(before, after);
      return;
    }
    if (number == fieldsArray_) {
      JudgeFieldList(before, after);
      return;
    }
    if (number == formResources_) {
      allowedValues_.push_back(after);
      return;
    }
    if (widgetPages_.count(number)) {
      const std::vector<std::string> keys =
          DifferingKeys(*before, *after, [](const std::string& key) { return key == "Annots"; });
      if (!keys.empty()) Describe(number, before, after);
      const PdfObject* annotsBefore = before->FindSet("Annots");
      const PdfObject* annotsAfter = after->FindSet("Annots");
      const bool ownArray = annotsBefore && annotsAfter && annotsBefore->isReference() &&
                            annotsAfter->isReference() &&
                            annotsBefore->number == annotsAfter->number;
      if (!ownArray) {
        JudgeAnnotations(number, annotsBefore, annotsAfter);
        if (annotsAfter && annotsAfter->isReference()) allowedRoots_.push_back(annotsAfter->number);
      }
      return;
    }
    if (const auto array = annotArrays_.find(number); array != annotArrays_.end()) {
      JudgeAnnotations(array->second, before, after);
      return;
    }
    if (widgets_.count(number) || (!lineage_.empty() && number == lineage_.front()) ||
        appearances_.count(number)) {
      // The field itself, its widget or an appearance, filled in by this update: only where it
      // was this field's own object before.
      if (WasOwnObject(number)) return;
    }
    if (fieldObjects_.count(number)) {
      // An ancestor of the field may gain it as a kid, nothing else.
      const std::vector<std::string> keys =
          DifferingKeys(*before, *after, [](const std::string& key) { return key == "Kids"; });
      if (keys.empty()) return;
    }
    Describe(number, before, after);
  }

  bool Unchanged(const PdfObject& before, const PdfObject& after) {
    if (before.isStream != after.isStream) return false;
    if (!before.isStream) return SameValue(before, after);
    const std::vector<std::string> keys =
        DifferingKeys(before, after, [](const std::string& key) { return key == "Length"; });
    if (keys.size() != 1 || keys.front() != "(stream data)") return keys.empty();
    const std::string_view bytes = file_.bytes();
    return bytes.substr(before.dataOffset, before.dataLength) ==
           bytes.substr(after.dataOffset, after.dataLength);
  }

  // Names the change of an object the update may not change, by what it was to the document.
  void Describe(int number, const PdfObject* before, const PdfObject* after) {
    reported_.insert(number);
    if (number == information_) {
      changes_.push_back({Kind::kDocumentInformation, 0, number});
      return;
    }
    const std::map<int, int>& pages = Pages(p_);
    if (const auto page = pages.find(number); page != pages.end()) {
      if (!before || !after) {
        changes_.push_back({Kind::kPageChanged, page->second, number});  // deleted
        return;
      }
      std::vector<std::string> keys = DifferingKeys(*before, *after, [&](const std::string& key) {
        return key == "Annots" && widgetPages_.count(number);
      });
      const auto contents = std::find(keys.begin(), keys.end(), "Contents");
      if (contents != keys.end()) {
        changes_.push_back({Kind::kPageContent, page->second, number});
        keys.erase(contents);
      }
      if (!keys.empty())
        changes_.push_back({Kind::kPageChanged, page->second, number, JoinKeys(keys)});
      return;
    }
    if (const int page = PageDrawing(number); page > 0) {
      changes_.push_back({Kind::kPageContent, page, number});
      return;
    }
    const PdfObject* type = before ? before->FindSet("Type") : nullptr;
    if (type && type->isName("Pages")) {
      const PdfObject* countBefore = before->FindSet("Count");
      const PdfObject* countAfter = after ? after->FindSet("Count") : nullptr;
      const bool grew = countBefore && countAfter && countBefore->isInteger() &&
                        countAfter->isInteger() && countAfter->integer > countBefore->integer;
      changes_.push_back(
          {grew || Pages(k_).size() > pages.size() ? Kind::kPageAdded : Kind::kPageTree, 0,
           number});
      return;
    }
    if (before && (before->FindSet("FT") || before->FindSet("T"))) {
      changes_.push_back({Kind::kFieldChanged, 0, number, FieldTitle(*before)});
      return;
    }
    changes_.push_back({after ? Kind::kObjectChanged : Kind::kObjectDeleted, 0, number});
  }

  // New objects are what the field needs when the field, its widgets or the form entries it may
  // set reach them through new objects alone; others were added besides, and are named unless
  // a change already named reaches them (a new page under a changed page tree, say).
  void JudgeFreshObjects() {
    std::set<int> needed = Reach(FieldRoots());
    std::set<int> explained;
    {
      std::vector<int> roots(reported_.begin(), reported_.end());
      roots.insert(roots.end(), redefined_.begin(), redefined_.end());
      if (information_ > 0) roots.push_back(information_);
      explained = Reach(roots);
    }
    for (int number : fresh_) {
      if (needed.count(number)) continue;
      if (number == information_) {
        changes_.push_back({Kind::kDocumentInformation, 0, number});
      } else if (!explained.count(number)) {
        changes_.push_back({Kind::kObjectAdded, 0, number});
      }
    }
  }

  std::vector<int> FieldRoots() {
    std::vector<int> roots(fieldObjects_.begin(), fieldObjects_.end());
    roots.insert(roots.end(), widgets_.begin(), widgets_.end());
    roots.insert(roots.end(), appearances_.begin(), appearances_.end());
    roots.insert(roots.end(), allowedRoots_.begin(), allowedRoots_.end());
    for (const PdfObject* value : allowedValues_) {
      std::vector<const PdfObject*> references;
      CollectReferences(*value, references);
      for (const PdfObject* reference : references) roots.push_back(reference->number);
    }
    return roots;
  }

  // The new objects that `roots` reach through new objects (redefined roots count as passages:
  // the field itself may be an object the update fills in).
  std::set<int> Reach(const std::vector<int>& rootList) {
    const std::set<int> roots(rootList.begin(), rootList.end());
    std::set<int> reached;
    std::deque<int> queue(roots.begin(), roots.end());
    std::set<int> visited;
    while (!queue.empty()) {
      const int number = queue.front();
      queue.pop_front();
      if (!visited.insert(number).second) continue;
      const bool isFresh = fresh_.count(number) > 0;
      const bool isRoot = roots.count(number) > 0;
      if (!isFresh && !isRoot) continue;
      if (isFresh) reached.insert(number);
      const PdfObject* object = Get(number, k_);
      if (!object) continue;
      std::vector<const PdfObject*> references;
      CollectReferences(*object, references);
      for (const PdfObject* reference : references) queue.push_back(reference->number);
    }
    return reached;
  }

  PdfRevisionReader& file_;
  const RevisionHistory& history_;
  const int k_, p_;
  std::vector<int> lineage_;
  std::set<int> fieldObjects_, widgets_, widgetPages_, appearances_;
  std::set<int> defined_;  // what the update defines, frees included
  std::optional<std::set<int>> ownAppearancesBefore_, referredByUpdate_;
  std::map<int, std::uint32_t> notedOddities_;
  std::set<int> notedGeneration_;
  std::map<int, int> annotArrays_;  // /Annots array object -> its page
  int catalog_ = 0, form_ = 0, fieldsArray_ = 0, formResources_ = 0, information_ = 0;
  std::set<int> ownStreams_, fresh_, redefined_, reported_;
  std::vector<int> allowedRoots_;
  std::vector<const PdfObject*> allowedValues_;
  std::map<int, std::map<int, int>> pages_;
  std::optional<std::map<int, int>> drawnBy_;
  std::vector<Change> changes_;
};

// What the update's bytes hold besides its listed objects and its section, added to `changes`;
// how many more there are than were named.
std::size_t AddUnexplainedBytes(PdfRevisionReader& file, int revision,
                                std::vector<Change>& changes) {
  const UpdateBytes bytes = ExplainUpdateBytes(file, revision, kMostUpdateChangesNamed);
  for (const UpdateBytesFinding& finding : bytes.named) {
    switch (finding.kind) {
      case UpdateBytesFinding::Kind::kObjectZeroInUse:
        changes.push_back({Kind::kObjectZeroInUse});
        break;
      case UpdateBytesFinding::Kind::kUnlistedObject:
        changes.push_back(
            {Kind::kUnlistedObject, 0, finding.object, finding.header, finding.from, finding.to});
        break;
      case UpdateBytesFinding::Kind::kMisplacedEntry:
        changes.push_back({Kind::kMisplacedEntry, 0, finding.object, {}, finding.from});
        break;
      case UpdateBytesFinding::Kind::kUnexplained:
        changes.push_back({Kind::kUnexplainedBytes, 0, 0, {}, finding.from, finding.to});
        break;
      case UpdateBytesFinding::Kind::kOverlap:
        changes.push_back(
            {Kind::kOverlappingObjects, 0, finding.object, {}, finding.from, finding.to});
        break;
      case UpdateBytesFinding::Kind::kUnlistedInStream:
        changes.push_back({Kind::kUnlistedInStream, 0, finding.object,
                           std::to_string(finding.container), finding.from, finding.to});
        break;
    }
    changes.back().times = finding.times;
  }
  return bytes.unnamed;
}

bool SameChange(const SigningUpdateChange& a, const SigningUpdateChange& b) {
  return a.kind == b.kind && a.page == b.page && a.object == b.object && a.what == b.what &&
         a.from == b.from && a.to == b.to;
}

// Each change once, counted as many times as it was found, in the order first found.
void MergeRepeated(std::vector<SigningUpdateChange>& changes) {
  using Key = std::tuple<Kind, int, int, std::string, std::int64_t, std::int64_t>;
  std::map<Key, std::size_t> first;
  std::vector<SigningUpdateChange> merged;
  merged.reserve(changes.size());
  for (SigningUpdateChange& change : changes) {
    const Key key{change.kind, change.page, change.object, change.what, change.from, change.to};
    const auto [at, fresh] = first.try_emplace(key, merged.size());
    if (fresh) {
      merged.push_back(std::move(change));
    } else {
      merged[at->second].times += change.times;
    }
  }
  changes = std::move(merged);
}

}  // namespace

void SigningUpdateFindings::Add(const std::vector<SigningUpdateChange>& more) {
  for (const SigningUpdateChange& change : more) {
    const auto same =
        std::find_if(changes.begin(), changes.end(),
                     [&](const SigningUpdateChange& c) { return SameChange(c, change); });
    if (same != changes.end()) {
      same->times += change.times;
    } else if (changes.size() < kMostUpdateChangesNamed) {
      changes.push_back(change);
    } else {
      ++unnamed;
    }
  }
}

SigningUpdateFindings CheckSigningUpdate(PdfRevisionReader& file, const RevisionHistory& history,
                                         int revision, const std::vector<int>& fieldObjects,
                                         const DocumentBeforeSigning& before) {
  SigningUpdateFindings found;
  if (!file.complete() || revision < 1 || revision > file.revisions()) return found;
  // In Standard mode the checksum must cover everything before the record's update; a record in
  // the original document leaves the bytes of that revision after the checksummed ones covered
  // by nothing. In any other mode the revision before the update must be the document of the
  // length the record names.
  const auto covered = static_cast<std::int64_t>(file.revision(std::max(revision - 1, 1)).end);
  if (before.checksummed && before.length != covered) {
    found.changes.push_back({Kind::kUncoveredBytes, 0, 0, std::string(),
                             std::min(before.length, covered), std::max(before.length, covered)});
  } else if (!before.checksummed && before.length > 0 && revision >= 2 &&
             before.length != covered) {
    found.changes.push_back(
        {Kind::kOtherDocumentBefore, 0, 0, std::string(), before.length, covered});
  }
  // Where other readers may take the chain apart otherwise, in the revision the record's update
  // was made on, in that update, or after it.
  const int firstSection = file.revision(std::max(revision - 1, 1)).firstSection;
  for (const XrefAmbiguity& ambiguity : file.chain().ambiguities) {
    if (ambiguity.section < firstSection) continue;
    found.changes.push_back({Kind::kAmbiguousChain, 0, ambiguity.object, std::string(),
                             static_cast<std::int64_t>(ambiguity.kind)});
  }
  // A table rebuilt where revisions are to be told apart: which bytes were the document before
  // the update, and which the update, is the reader's guess, not the file's word.
  if (file.revisions() > 1) {
    const auto& sections = file.chain().sections;
    for (std::size_t s = static_cast<std::size_t>(firstSection); s < sections.size(); ++s) {
      if (!sections[s].rebuilt) continue;
      found.changes.push_back({Kind::kAmbiguousChain, 0, 0, std::string(),
                               static_cast<std::int64_t>(XrefAmbiguity::Kind::kRebuilt)});
      break;
    }
  }
  // Whatever the field's widgets show was added to the image the pad signed.
  auto widgets =
      std::make_shared<std::vector<WidgetPlace>>(FieldWidgetPlaces(file, revision, fieldObjects));
  std::vector<Change> drawing;
  for (const WidgetPlace& place : *widgets) {
    if (place.drawing == 0) continue;
    drawing.push_back({Kind::kWidgetDraws, place.page, place.object, WidgetRectText(place),
                       static_cast<std::int64_t>(place.drawing)});
  }
  found.widgets = std::move(widgets);
  std::vector<Change> changes;
  if (revision > 1) changes = UpdateCheck(file, history, revision, fieldObjects).Run();
  found.changes.insert(found.changes.end(), changes.begin(), changes.end());
  // Whatever the update holds beyond the software's one shape is vouched for by nothing, whether
  // or not a reader is known to draw from it today.
  for (const ShapeDeparture& departure : CheckRecordUpdateShape(file, revision, fieldObjects)) {
    found.changes.push_back({Kind::kOffShape, 0, departure.object, departure.key,
                             static_cast<std::int64_t>(departure.kind)});
    found.changes.back().times = departure.times;
  }
  found.changes.insert(found.changes.end(), drawing.begin(), drawing.end());
  const std::size_t bytesUnnamed = AddUnexplainedBytes(file, revision, found.changes);
  MergeRepeated(found.changes);
  // A forger can make thousands of changes; the verdict names the first of them and counts the
  // rest.
  if (found.changes.size() > kMostUpdateChangesNamed) {
    found.unnamed = found.changes.size() - kMostUpdateChangesNamed;
    found.changes.resize(kMostUpdateChangesNamed);
  }
  found.unnamed += bytesUnnamed;
  found.checked = !file.exhausted() && (revision == 1 || history.complete);
  return found;
}
