#include "verify/content_signing/record_update_shape.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>

#include "verify/pdf/page_tree.h"

namespace {

using Kind = ShapeDeparture::Kind;

bool IsNumber(const PdfObject& value) {
  return (value.kind == PdfObject::Kind::kInteger || value.kind == PdfObject::Kind::kReal) &&
         std::isfinite(value.real);
}

// An array of `count` numbers written into it.
bool NumbersArray(const PdfObject& value, std::size_t count) {
  return value.isArray() && value.items.size() == count &&
         std::all_of(value.items.begin(), value.items.end(), IsNumber);
}

bool Contains(std::initializer_list<std::string_view> keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string Slashed(std::string_view key) {
  return "/" + std::string(key);
}

class ShapeCheck {
 public:
  ShapeCheck(PdfRevisionReader& file, int revision, const std::vector<int>& fieldObjects)
      : file_(file), k_(revision), fieldObjects_(fieldObjects) {}

  std::vector<ShapeDeparture> Run() {
    if (k_ < 2) return {{Kind::kNoUpdate}};
    ListUpdateObjects();
    FindRoles();
    if (field_ <= 0 || !defined_.count(field_)) {
      departures_.push_back({Kind::kFieldNotWritten, field_ > 0 ? field_ : 0});
    }
    // Ancestors the form's tree gives the field: the software writes it at the top of /Fields.
    for (std::size_t level = 1; level < fieldObjects_.size(); ++level) {
      departures_.push_back({Kind::kUnknownKey, fieldObjects_[level], "/Kids"});
    }
    for (int number : defined_) {
      if (number == field_) {
        CheckField();
      } else if (widgets_.count(number)) {
        CheckWidget(number, false);
      } else if (number == value_) {
        CheckValue();
      } else if (appearances_.count(number)) {
        CheckAppearance(number);
      } else if (number == catalog_) {
        CheckCatalog();
      } else if (number == formObject_) {
        CheckForm(file_.Object(formObject_, p_), file_.Object(formObject_, k_), formObject_);
      } else if (number == page_) {
        CheckPage();
      } else if (number == fieldsArray_) {
        CheckArray(number, "/Fields");
      } else if (number == annotsArray_) {
        CheckArray(number, "/Annots");
      } else {
        Foreign(number);
      }
    }
    CheckTrailers();
    return std::move(departures_);
  }

 private:
  // The objects in use that the update's sections list, but for the streams that carry the
  // update's objects or its table: what they hold is judged object by object.
  void ListUpdateObjects() {
    const PdfRevision& revision = file_.revision(k_);
    std::set<int> containers;
    for (int s = revision.firstSection; s <= revision.lastSection; ++s) {
      const XrefSection& section = file_.chain().sections[static_cast<std::size_t>(s)];
      if (section.streamObject > 0) containers.insert(section.streamObject);
      if (section.hybridStream > 0) containers.insert(section.hybridStream);
      for (const auto& [number, entry] : section.entries) {
        if (number <= 0 || containers.count(number)) continue;
        if (entry.type == XrefEntry::Type::kCompressed) {
          containers.insert(static_cast<int>(entry.offset));
        }
        defined_.insert(number);
      }
    }
    for (int number : containers) {
      if (!defined_.count(number)) continue;
      const PdfObject* object = file_.Object(number, k_);
      const PdfObject* type = object && object->isStream ? object->FindSet("Type") : nullptr;
      const bool ownTable = std::any_of(
          file_.chain().sections.begin(), file_.chain().sections.end(), [&](const XrefSection& s) {
            return s.streamObject == number || s.hybridStream == number;
          });
      if (ownTable || (type && type->isName("ObjStm"))) defined_.erase(number);
    }
  }

  // The parts the software's objects play, as the update leaves them.
  void FindRoles() {
    p_ = k_ - 1;
    field_ = fieldObjects_.empty() ? 0 : fieldObjects_.front();
    const XrefSection& section =
        file_.chain().sections[static_cast<std::size_t>(file_.revision(k_).lastSection)];
    if (const PdfObject* root = section.trailer.FindSet("Root"); root && root->isReference()) {
      catalog_ = root->number;
    }
    const PdfObject* catalog = file_.Object(catalog_, k_);
    if (catalog) {
      if (const PdfObject* form = catalog->FindSet("AcroForm"); form && form->isReference()) {
        formObject_ = form->number;
      }
      const PdfObject* form = file_.ResolveSet(catalog->FindSet("AcroForm"), k_);
      const PdfObject* fields = form ? form->FindSet("Fields") : nullptr;
      if (fields && fields->isReference()) fieldsArray_ = fields->number;
    }
    const PdfObject* field = field_ > 0 ? file_.Object(field_, k_) : nullptr;
    if (!field || !field->isDictionary()) return;
    value_ = ReferenceIn(field->FindSet("V"));
    // The field's widgets: the field itself, or (not in the shape) its kids that are widgets.
    if (const PdfObject* kids = field->FindSet("Kids"); kids && kids->isArray()) {
      for (const PdfObject& kid : kids->items) {
        const PdfObject* widget = kid.isReference() ? file_.Object(kid.number, k_) : nullptr;
        if (widget && widget->isDictionary() && !widget->isStream && !widget->FindSet("T")) {
          widgets_.insert(kid.number);
        }
      }
    }
    std::vector<int> placed(widgets_.begin(), widgets_.end());
    if (widgets_.empty()) placed.push_back(field_);
    for (int number : placed) {
      const PdfObject* widget = file_.Object(number, k_);
      if (!widget || !widget->isDictionary()) continue;
      if (const PdfObject* ap = widget->FindSet("AP"); ap && ap->isDictionary()) {
        if (const int look = ReferenceIn(ap->FindSet("N")); look > 0) appearances_.insert(look);
      }
      const int page = ReferenceIn(widget->FindSet("P"));
      if (page_ == 0) page_ = page;
    }
    const PdfObject* page = file_.Object(page_, k_);
    if (const PdfObject* annots = page ? page->FindSet("Annots") : nullptr;
        annots && annots->isReference()) {
      annotsArray_ = annots->number;
    }
  }

  static int ReferenceIn(const PdfObject* value) {
    return value && value->isReference() ? value->number : 0;
  }

  // `key` of `dictionary` (object `number`), which the software writes as a value of its own
  // that `fits`; `required` when it always writes it.
  void Expect(const PdfObject& dictionary, int number, std::string_view key, bool required,
              const std::function<bool(const PdfObject&)>& fits) {
    const PdfObject* value = dictionary.FindSet(key);
    if (!value) {
      if (required) departures_.push_back({Kind::kMissingKey, number, Slashed(key)});
      return;
    }
    if (value->isReference()) {
      departures_.push_back({Kind::kReference, number, Slashed(key)});
    } else if (!fits(*value)) {
      departures_.push_back({Kind::kOtherValue, number, Slashed(key)});
    }
  }

  // Every key of `dictionary` (object `number`) that is not among `keys`; `prefix` names the
  // dictionary inside its object.
  void OnlyKeys(const PdfObject& dictionary, int number,
                std::initializer_list<std::string_view> keys, const std::string& prefix = {}) {
    for (std::size_t i = 0; i < dictionary.keys.size(); ++i) {
      if (dictionary.items[i].isNull() || Contains(keys, dictionary.keys[i])) continue;
      departures_.push_back({Kind::kUnknownKey, number, prefix + Slashed(dictionary.keys[i])});
    }
  }

  // A reference to an object the update writes, as the software refers to what it writes.
  bool WrittenHere(const PdfObject& value) const {
    return value.isReference() && defined_.count(value.number) > 0;
  }

  // The field: a text field that is its own widget, with its title, Print flag, rectangle,
  // page and value, and an appearance where the software draws one. A field with kids of its
  // own is no field the software writes; its kids are judged as widgets.
  void CheckField() {
    const PdfObject* field = file_.Object(field_, k_);
    if (!field || !field->isDictionary() || field->isStream) {
      departures_.push_back({Kind::kFieldNotWritten, field_});
      return;
    }
    const PdfObject& f = *field;
    const bool kids = f.FindSet("Kids") != nullptr;
    if (kids) {
      departures_.push_back({Kind::kUnknownKey, field_, "/Kids"});
      OnlyKeys(f, field_, {"FT", "T", "V", "Kids"});
    } else {
      OnlyKeys(f, field_, {"Type", "Subtype", "FT", "T", "F", "Rect", "P", "V", "AP"});
    }
    Expect(f, field_, "FT", true, [](const PdfObject& v) { return v.isName("Tx"); });
    Expect(f, field_, "T", true, [](const PdfObject& v) { return v.isString(); });
    // The value is an object of its own, written with the field.
    if (const PdfObject* value = f.FindSet("V"); !value) {
      departures_.push_back({Kind::kMissingKey, field_, "/V"});
    } else if (!WrittenHere(*value)) {
      departures_.push_back({Kind::kOtherValue, field_, "/V"});
    }
    if (!kids) CheckWidget(field_, true);
  }

  // A widget: a Print-flagged annotation with its rectangle, its page and at most a normal
  // appearance written with it. `isField` when the field is its own widget (its keys were
  // judged with the field's).
  void CheckWidget(int number, bool isField) {
    const PdfObject* widget = file_.Object(number, k_);
    if (!widget || !widget->isDictionary() || widget->isStream) {
      departures_.push_back({Kind::kOtherValue, number, "/Kids"});
      return;
    }
    const PdfObject& w = *widget;
    if (!isField) {
      OnlyKeys(w, number, {"Type", "Subtype", "F", "Rect", "P", "AP", "Parent"});
      const PdfObject* parent = w.FindSet("Parent");
      if (!parent || !parent->isReference() || parent->number != field_) {
        departures_.push_back({parent ? Kind::kOtherValue : Kind::kMissingKey, number, "/Parent"});
      }
    }
    Expect(w, number, "Type", false, [](const PdfObject& v) { return v.isName("Annot"); });
    Expect(w, number, "Subtype", true, [](const PdfObject& v) { return v.isName("Widget"); });
    Expect(w, number, "F", true,
           [](const PdfObject& v) { return v.isInteger() && v.integer == 4; });
    if (const PdfObject* rect = w.FindSet("Rect"); rect && rect->isArray()) {
      // A reference among the numbers is resolved by some readers and refused by others.
      const bool referred = std::any_of(rect->items.begin(), rect->items.end(),
                                        [](const PdfObject& v) { return v.isReference(); });
      if (referred) {
        departures_.push_back({Kind::kReference, number, "/Rect"});
      } else if (!NumbersArray(*rect, 4)) {
        departures_.push_back({Kind::kOtherValue, number, "/Rect"});
      }
    } else {
      Expect(w, number, "Rect", true, [](const PdfObject&) { return false; });
    }
    CheckPageEntry(w, number);
    if (const PdfObject* ap = w.FindSet("AP")) {
      if (ap->isReference()) {
        departures_.push_back({Kind::kReference, number, "/AP"});
      } else if (!ap->isDictionary()) {
        departures_.push_back({Kind::kOtherValue, number, "/AP"});
      } else {
        OnlyKeys(*ap, number, {"N"}, "/AP");
        const PdfObject* normal = ap->FindSet("N");
        if (!normal) {
          departures_.push_back({Kind::kMissingKey, number, "/AP /N"});
        } else if (!WrittenHere(*normal)) {
          departures_.push_back({Kind::kOtherValue, number, "/AP /N"});
        }
      }
    }
  }

  // /P: the page whose /Annots lists the widget.
  void CheckPageEntry(const PdfObject& widget, int number) {
    const PdfObject* entry = widget.FindSet("P");
    if (!entry) {
      departures_.push_back({Kind::kMissingKey, number, "/P"});
      return;
    }
    const bool lists = entry->isReference() && AnnotationsOf(entry->number).count(number) > 0;
    if (!lists || !IsPage(entry->number)) {
      departures_.push_back({Kind::kOtherValue, number, "/P"});
    }
  }

  // The annotations the page `page` lists, read once for all widgets on it.
  const std::unordered_set<int>& AnnotationsOf(int page) {
    auto [found, fresh] = annotations_.try_emplace(page);
    if (!fresh) return found->second;
    const PdfObject* object = file_.Object(page, k_);
    const PdfObject* annots = object ? file_.ResolveSet(object->FindSet("Annots"), k_) : nullptr;
    if (annots && annots->isArray()) {
      for (const PdfObject& item : annots->items) {
        if (item.isReference()) found->second.insert(item.number);
      }
    }
    return found->second;
  }

  bool IsPage(int number) {
    if (!pages_) {
      pages_.emplace();
      const PdfObject* catalog = file_.Object(catalog_, k_);
      const PdfObject* root = catalog ? catalog->FindSet("Pages") : nullptr;
      if (root && root->isReference()) {
        for (int page : PageObjects(root->number, [&](int n) { return file_.Object(n, k_); })) {
          pages_->insert(page);
        }
      }
    }
    return pages_->count(number) > 0;
  }

  // The value: a stream of the record's text, its length its only entry.
  void CheckValue() {
    const PdfObject* value = file_.Object(value_, k_);
    if (!value || !value->isStream) {
      departures_.push_back({Kind::kOtherValue, field_, "/V"});
      return;
    }
    OnlyKeys(*value, value_, {"Length"});
    Expect(*value, value_, "Length", true, [](const PdfObject& v) { return v.isInteger(); });
  }

  // The appearance: a form whose box is four numbers, with at most the fonts it names.
  void CheckAppearance(int number) {
    const PdfObject* look = file_.Object(number, k_);
    if (!look || !look->isStream) {
      departures_.push_back({Kind::kOtherValue, number, "/AP /N"});
      return;
    }
    const PdfObject& a = *look;
    OnlyKeys(a, number, {"Type", "Subtype", "BBox", "Resources", "Length"});
    Expect(a, number, "Type", false, [](const PdfObject& v) { return v.isName("XObject"); });
    Expect(a, number, "Subtype", true, [](const PdfObject& v) { return v.isName("Form"); });
    Expect(a, number, "Length", true, [](const PdfObject& v) { return v.isInteger(); });
    Expect(a, number, "BBox", true, [](const PdfObject& v) { return NumbersArray(v, 4); });
    const PdfObject* resources = a.FindSet("Resources");
    if (!resources) return;
    if (resources->isReference()) {
      departures_.push_back({Kind::kReference, number, "/Resources"});
      return;
    }
    if (!resources->isDictionary()) {
      departures_.push_back({Kind::kOtherValue, number, "/Resources"});
      return;
    }
    OnlyKeys(*resources, number, {"Font", "ProcSet"}, "/Resources");
    if (const PdfObject* fonts = resources->FindSet("Font")) {
      const bool named =
          fonts->isDictionary() && std::all_of(fonts->items.begin(), fonts->items.end(),
                                               [](const PdfObject& v) { return v.isReference(); });
      if (!named) departures_.push_back({Kind::kOtherValue, number, "/Resources /Font"});
    }
    if (const PdfObject* sets = resources->FindSet("ProcSet")) {
      const bool names = sets->isArray() && std::all_of(sets->items.begin(), sets->items.end(),
                                                        [](const PdfObject& v) {
                                                          return v.kind == PdfObject::Kind::kName;
                                                        });
      if (!names) departures_.push_back({Kind::kOtherValue, number, "/Resources /ProcSet"});
    }
  }

  // `key` of `after` written as `before` wrote it: the same reference where it was one, else
  // the value itself. What the value gains is the update check's to judge.
  void KeptAsWritten(const PdfObject* before, const PdfObject& after, int number,
                     std::string_view key, const std::string& prefix = {}) {
    const PdfObject* was = before ? before->FindSet(key) : nullptr;
    const PdfObject* now = after.FindSet(key);
    if (!now) return;
    if (was && was->isReference()) {
      if (!now->isReference() || now->number != was->number) {
        departures_.push_back({Kind::kOtherValue, number, prefix + Slashed(key)});
      }
    } else if (now->isReference()) {
      departures_.push_back({Kind::kReference, number, prefix + Slashed(key)});
    }
  }

  void CheckCatalog() {
    const PdfObject* before = file_.Object(catalog_, p_);
    const PdfObject* after = file_.Object(catalog_, k_);
    if (!after || !after->isDictionary()) return;  // the update check names a catalog replaced
    KeptAsWritten(before, *after, catalog_, "AcroForm");
    const PdfObject* form = after->FindSet("AcroForm");
    if (form && form->isDictionary()) {
      const PdfObject* was = before ? before->FindSet("AcroForm") : nullptr;
      if (was && was->isReference()) was = nullptr;
      CheckForm(was, form, catalog_, "/AcroForm");
    }
  }

  // The form, as an object of its own or written into the catalog: its /Fields as before. A form
  // the update adds holds /Fields alone.
  void CheckForm(const PdfObject* before, const PdfObject* after, int number,
                 const std::string& prefix = {}) {
    if (!after || !after->isDictionary()) return;
    if (before) before = file_.ResolveSet(before, p_);
    if (!before || !before->isDictionary()) OnlyKeys(*after, number, {"Fields"}, prefix);
    KeptAsWritten(before && before->isDictionary() ? before : nullptr, *after, number, "Fields",
                  prefix);
  }

  void CheckPage() {
    const PdfObject* before = file_.Object(page_, p_);
    const PdfObject* after = file_.Object(page_, k_);
    if (!after || !after->isDictionary()) return;
    KeptAsWritten(before, *after, page_, "Annots");
  }

  // /Fields or /Annots written again as an object of its own: an array where one stood.
  void CheckArray(int number, const char* role) {
    const PdfObject* before = file_.Object(number, p_);
    const PdfObject* after = file_.Object(number, k_);
    if (!before || !before->isArray()) {
      departures_.push_back({Kind::kForeignObject, number});
    } else if (!after || !after->isArray()) {
      departures_.push_back({Kind::kOtherValue, number, role});
    }
  }

  // An object that plays no part in the shape, named with the keys it holds. Objects that hold
  // the same keys (a chain of parents, a flood of copies) are said once, with their count.
  void Foreign(int number) {
    const PdfObject* object = file_.Object(number, k_);
    std::string holds;
    if (!object) {
      holds = "?";
    } else if (object->isDictionary()) {
      for (const DictionaryEntry& entry : SortedEntries(*object)) {
        if (!holds.empty()) holds += ' ';
        if (holds.size() > 60) {
          holds += "...";
          break;
        }
        holds += Slashed(entry.first);
      }
      if (object->isStream) holds += holds.empty() ? "stream" : " stream";
    } else {
      static constexpr const char* kKinds[] = {"null",   "boolean",    "number",
                                               "number", "name",       "string",
                                               "array",  "dictionary", "reference"};
      static_assert(std::size(kKinds) == static_cast<std::size_t>(PdfObject::Kind::kReference) + 1);
      holds = kKinds[static_cast<std::size_t>(object->kind)];
    }
    const auto [at, fresh] = foreignByKeys_.try_emplace(holds, departures_.size());
    if (!fresh) {
      ++departures_[at->second].times;
      return;
    }
    departures_.push_back({Kind::kForeignObject, number, holds});
  }

  // The update's trailer: what a table's trailer or a cross-reference stream holds, its
  // document information the one it was.
  void CheckTrailers() {
    const PdfRevision& revision = file_.revision(k_);
    const XrefSection& previous =
        file_.chain().sections[static_cast<std::size_t>(file_.revision(p_).lastSection)];
    for (int s = revision.firstSection; s <= revision.lastSection; ++s) {
      const XrefSection& section = file_.chain().sections[static_cast<std::size_t>(s)];
      const PdfObject& trailer = section.trailer;
      for (std::size_t i = 0; i < trailer.keys.size(); ++i) {
        const std::string& key = trailer.keys[i];
        if (trailer.items[i].isNull()) continue;
        const bool table = Contains({"Size", "Root", "Prev", "Info", "ID", "XRefStm"}, key);
        const bool stream =
            section.isStream &&
            Contains({"Type", "Index", "W", "Length", "Filter", "DecodeParms"}, key);
        if (!table && !stream) departures_.push_back({Kind::kTrailerKey, 0, Slashed(key)});
      }
      const PdfObject* info = trailer.FindSet("Info");
      const PdfObject* was = previous.trailer.FindSet("Info");
      if (info && !(was && SameValue(*info, *was))) {
        departures_.push_back({Kind::kTrailerKey, 0, "/Info"});
      }
    }
  }

  PdfRevisionReader& file_;
  const int k_;
  int p_ = 0;
  const std::vector<int>& fieldObjects_;
  std::set<int> defined_;
  int field_ = 0, value_ = 0, catalog_ = 0, formObject_ = 0, fieldsArray_ = 0, page_ = 0,
      annotsArray_ = 0;
  std::set<int> widgets_, appearances_;
  std::map<std::string, std::size_t> foreignByKeys_;
  std::optional<std::set<int>> pages_;
  std::map<int, std::unordered_set<int>> annotations_;
  std::vector<ShapeDeparture> departures_;
};

}  // namespace

std::vector<ShapeDeparture> CheckRecordUpdateShape(PdfRevisionReader& file, int revision,
                                                   const std::vector<int>& fieldObjects) {
  if (!file.complete() || revision < 1 || revision > file.revisions()) return {};
  return ShapeCheck(file, revision, fieldObjects).Run();
}
