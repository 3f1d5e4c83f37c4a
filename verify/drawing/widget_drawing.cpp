#include "verify/drawing/widget_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

#include "verify/pdf/field_widgets.h"
#include "verify/pdf/page_tree.h"

namespace {

// A page's parents are followed no deeper than this: the page tree's own walk stops there, and a
// loop ends the walk.
constexpr int kMaxDepth = 64;

// A field's /Parent chain is followed to its end, as poppler follows it, however long; a loop
// ends it. Beyond this many dictionaries (for one widget, or for all of them together) the walk
// stops, and the widget is said to show what this check could not read.
constexpr std::size_t kMostParentsFollowed = 100'000;
constexpr std::size_t kMostParentStepsInAll = 1'000'000;

// Annotation flags (/F).
constexpr std::int64_t kInvisible = 1;
constexpr std::int64_t kHidden = 2;
constexpr std::int64_t kPrint = 4;
constexpr std::int64_t kNoView = 32;
constexpr std::int64_t kToggleNoView = 256;

// US Letter, what readers take for a page without a usable media box.
constexpr PdfBox kLetter{0, 0, 612, 792};

bool IsNumber(const PdfObject& value) {
  return value.kind == PdfObject::Kind::kInteger || value.kind == PdfObject::Kind::kReal;
}

class WidgetJudge {
 public:
  WidgetJudge(PdfRevisionReader& file, int revision, const std::vector<int>& fieldObjects)
      : file_(file), revision_(revision) {
    for (int number : fieldObjects) {
      if (number > 0) lineage_.push_back(number);
    }
  }

  std::vector<WidgetPlace> Run() {
    std::vector<WidgetPlace> places;
    if (lineage_.empty()) return places;
    const PdfObject* field = Get(lineage_.front());
    if (!field) return places;
    const std::set<int> widgets =
        FieldWidgets(lineage_.front(), *field, [&](const PdfObject& kid) { return Follow(&kid); });
    if (widgets.empty()) return places;
    ReadForm();
    const PdfObject* pages = catalog_ ? catalog_->FindSet("Pages") : nullptr;
    if (!pages || !pages->isReference()) return places;
    const std::vector<int> order =
        PageObjects(pages->number, [&](int number) { return Get(number); });
    std::map<int, std::pair<std::uint32_t, bool>> judged;
    for (std::size_t i = 0; i < order.size(); ++i) {
      const PdfObject* page = Get(order[i]);
      const PdfObject* annots = page ? Entry(*page, "Annots") : nullptr;
      if (!annots || !annots->isArray()) continue;
      for (const PdfObject& annot : annots->items) {
        if (!annot.isReference() || !widgets.count(annot.number)) continue;
        const PdfObject* widget = Get(annot.number);
        if (!widget) continue;
        WidgetPlace place;
        place.page = static_cast<int>(i) + 1;
        place.object = annot.number;
        if (const std::optional<PdfBox> rect = RectAsMupdfReadsIt(Entry(*widget, "Rect"))) {
          place.hasRect = true;
          place.rect = *rect;
        }
        PageGeometry(*page, place);
        auto [found, fresh] = judged.try_emplace(annot.number);
        if (fresh) found->second.first = Judge(*widget, found->second.second);
        place.drawing = found->second.first;
        place.valueWritten = found->second.second;
        places.push_back(place);
      }
    }
    return places;
  }

 private:
  const PdfObject* Get(int number) { return file_.Object(number, revision_); }

  // The value itself, or what it refers to; nullptr for none or a null.
  const PdfObject* Follow(const PdfObject* value) { return file_.ResolveSet(value, revision_); }

  const PdfObject* Entry(const PdfObject& dictionary, std::string_view key) {
    return Follow(dictionary.FindSet(key));
  }

  // A value through a chain of references (an object that is itself a reference), as mupdf
  // follows them; nullptr where the chain ends in nothing or goes on too long.
  const PdfObject* Through(const PdfObject* value) {
    for (int step = 0; value && value->isReference() && step < kMaxDepth; ++step) {
      value = Follow(value);
    }
    return value && value->isReference() ? nullptr : value;
  }

  // A widget's rectangle as mupdf reads it, the most liberal of the readers, which writes the
  // field's value into it: the first four items of an array of any length, each followed
  // through references, a missing one or one that is no number read as 0. Poppler and pdf.js
  // refuse such a rectangle, mupdf draws there.
  std::optional<PdfBox> RectAsMupdfReadsIt(const PdfObject* array) {
    if (!array || !array->isArray()) return std::nullopt;
    PdfObject rect;
    rect.kind = PdfObject::Kind::kArray;
    for (std::size_t i = 0; i < 4; ++i) {
      const PdfObject* item = i < array->items.size() ? Through(&array->items[i]) : nullptr;
      PdfObject number;
      number.kind = PdfObject::Kind::kReal;
      if (item && IsNumber(*item) && std::isfinite(item->real)) number.real = item->real;
      rect.items.push_back(number);
    }
    return ReadBox(&rect);
  }

  // A box as the most liberal reader reads it: numbers that are references resolved (mupdf
  // resolves them where poppler refuses the box).
  std::optional<PdfBox> Box(const PdfObject* array) {
    if (!array || !array->isArray()) return std::nullopt;
    if (std::none_of(array->items.begin(), array->items.end(),
                     [](const PdfObject& item) { return item.isReference(); })) {
      return ReadBox(array);
    }
    PdfObject resolved = *array;
    for (PdfObject& item : resolved.items) {
      if (!item.isReference()) continue;
      const PdfObject* target = Follow(&item);
      if (!target) return std::nullopt;
      item = *target;
    }
    return ReadBox(&resolved);
  }

  void ReadForm() {
    const XrefSection& section =
        file_.chain().sections[static_cast<std::size_t>(file_.revision(revision_).lastSection)];
    catalog_ = Follow(section.trailer.FindSet("Root"));
    if (catalog_ && !catalog_->isDictionary()) catalog_ = nullptr;
    form_ = catalog_ ? Entry(*catalog_, "AcroForm") : nullptr;
    if (form_ && !form_->isDictionary()) form_ = nullptr;
    needAppearances_ = NeedsAppearances(form_);
    if (needAppearances_ && revision_ > 1) {
      const XrefSection& before =
          file_.chain()
              .sections[static_cast<std::size_t>(file_.revision(revision_ - 1).lastSection)];
      const PdfObject* root = before.trailer.FindSet("Root");
      const PdfObject* catalog = root ? file_.Resolve(*root, revision_ - 1) : nullptr;
      const PdfObject* form =
          catalog && catalog->isDictionary() ? catalog->FindSet("AcroForm") : nullptr;
      if (form) form = file_.Resolve(*form, revision_ - 1);
      needAppearancesAdded_ =
          !NeedsAppearances(form && form->isDictionary() ? form : nullptr, revision_ - 1);
    }
  }

  // Whether the form asks readers to build the fields' appearances: a true /NeedAppearances
  // (anything else is false to poppler, mupdf and pdf.js alike).
  bool NeedsAppearances(const PdfObject* form, int revision = 0) {
    if (!form) return false;
    const PdfObject* need = form->FindSet("NeedAppearances");
    if (need) need = file_.Resolve(*need, revision > 0 ? revision : revision_);
    return need && need->kind == PdfObject::Kind::kBoolean && need->boolean;
  }

  // The page's visible area and turn, inherited through the page tree as readers inherit them.
  void PageGeometry(const PdfObject& page, WidgetPlace& place) {
    const PdfObject* media = Inherited(page, "MediaBox");
    const PdfObject* crop = Inherited(page, "CropBox");
    const PdfObject* rotate = Inherited(page, "Rotate");
    std::optional<PdfBox> box = Box(media);
    if (!box || box->right <= box->left || box->top <= box->bottom) box = kLetter;
    if (const std::optional<PdfBox> cut = Box(crop)) {
      const PdfBox clipped{std::max(box->left, cut->left), std::max(box->bottom, cut->bottom),
                           std::min(box->right, cut->right), std::min(box->top, cut->top)};
      if (clipped.right > clipped.left && clipped.top > clipped.bottom) box = clipped;
    }
    place.pageBox = *box;
    if (rotate && rotate->isInteger()) {
      std::int64_t degrees = rotate->integer % 360;
      if (degrees < 0) degrees += 360;
      place.rotation = degrees % 90 == 0 ? static_cast<int>(degrees) : 0;
    }
  }

  // `key` of the page or its nearest ancestor that has it.
  const PdfObject* Inherited(const PdfObject& page, std::string_view key) {
    const PdfObject* node = &page;
    std::set<int> seen;
    for (int depth = 0; node && depth < kMaxDepth; ++depth) {
      if (const PdfObject* value = Entry(*node, key)) return value;
      const PdfObject* parent = node->FindSet("Parent");
      if (!parent || !parent->isReference() || !seen.insert(parent->number).second) break;
      node = Get(parent->number);
      if (node && !node->isDictionary()) node = nullptr;
    }
    return nullptr;
  }

  // The field dictionaries whose entries a widget inherits: its own /Parent chain to its end,
  // which mupdf and pdf.js follow (poppler too, without a bound), and the field and its
  // ancestors as the form's field tree gave them, which poppler follows. Mostly the same
  // dictionaries; a forger may make them part. `cut` tells whether the chain was longer than
  // this check follows.
  std::vector<const PdfObject*> FieldChain(const PdfObject& widget, bool& cut) {
    std::vector<const PdfObject*> chain{&widget};
    std::unordered_set<const PdfObject*> seen{&widget};
    const PdfObject* node = &widget;
    cut = false;
    for (std::size_t depth = 0;; ++depth) {
      const PdfObject* parent = Entry(*node, "Parent");
      if (!parent || !parent->isDictionary() || !seen.insert(parent).second) break;
      if (depth >= kMostParentsFollowed || parentSteps_ >= kMostParentStepsInAll) {
        cut = true;
        break;
      }
      ++parentSteps_;
      chain.push_back(parent);
      node = parent;
    }
    for (int number : lineage_) {
      const PdfObject* dictionary = Get(number);
      if (dictionary && dictionary->isDictionary() && seen.insert(dictionary).second) {
        chain.push_back(dictionary);
      }
    }
    return chain;
  }

  static bool Has(const std::vector<const PdfObject*>& chain, std::string_view key) {
    return std::any_of(chain.begin(), chain.end(),
                       [&](const PdfObject* node) { return node->FindSet(key) != nullptr; });
  }

  // What the widget shows; `valueWritten` tells whether readers build its appearance
  // themselves, writing the field's value into its rectangle.
  std::uint32_t Judge(const PdfObject& widget, bool& valueWritten) {
    std::uint32_t drawing = Flags(widget);
    if (widget.FindSet("OC")) drawing |= kWidgetOptionalContent;
    bool normal = false;  // it has a normal appearance that readers draw instead of their own
    drawing |= Appearances(widget, normal);

    const PdfObject* characteristics = Entry(widget, "MK");
    if (characteristics && characteristics->isDictionary()) {
      for (const char* key : {"BG", "BC", "CA", "RC", "AC", "I", "RI", "IX"}) {
        if (characteristics->FindSet(key)) drawing |= kWidgetCharacteristics;
      }
    }
    if (BorderWidth(widget) != 0) {
      const PdfObject* colour = Entry(widget, "C");
      if (colour && colour->isArray() && !colour->items.empty()) drawing |= kWidgetBorder;
    }

    // Under /NeedAppearances readers build every field's appearance from its value, whatever
    // appearance it has.
    if (needAppearances_) normal = false;
    valueWritten = !normal;
    bool cut = false;
    const std::vector<const PdfObject*> chain = FieldChain(widget, cut);
    if (cut) drawing |= kWidgetChainUnread;
    if (!normal && BuildsOtherwise(widget, chain, characteristics)) {
      drawing |= kWidgetBuiltFromValue;
    }
    if (HasOtherValue(chain)) drawing |= kWidgetOtherValue;
    // Set by the update that attached the field, it makes readers draw the other fields from
    // their values too, where the signed revision showed their appearances.
    if (needAppearancesAdded_) drawing |= kWidgetBuiltFromValue;
    if (Has(chain, "AA")) drawing |= kWidgetActions;
    return drawing;
  }

  std::uint32_t Flags(const PdfObject& widget) {
    const PdfObject* value = Entry(widget, "F");
    const std::int64_t flags = value && value->isInteger() ? value->integer : 0;
    if (value && (!value->isInteger() || flags < 0 || flags > 0xFFFFFFFF)) {
      return kWidgetHiddenFlags;  // read as a number by some readers, as none by others
    }
    std::uint32_t drawing = 0;
    if (flags & (kHidden | kInvisible | kToggleNoView)) drawing |= kWidgetHiddenFlags;
    const bool print = (flags & kPrint) != 0, view = (flags & kNoView) == 0;
    if (print && !view) drawing |= kWidgetPrintOnly;
    if (!print && view) drawing |= kWidgetScreenOnly;
    if (!print && !view) drawing |= kWidgetHiddenFlags;
    return drawing;
  }

  // The width readers give the widget's border: /BS /W, else the third number of /Border,
  // else 1.
  double BorderWidth(const PdfObject& widget) {
    if (const PdfObject* style = Entry(widget, "BS"); style && style->isDictionary()) {
      const PdfObject* width = Entry(*style, "W");
      return width && IsNumber(*width) ? width->real : 1;
    }
    if (const PdfObject* border = Entry(widget, "Border");
        border && border->isArray() && border->items.size() >= 3) {
      const PdfObject* width = Follow(&border->items[2]);
      return width && IsNumber(*width) ? width->real : 1;
    }
    return 1;
  }

  // Whether a reader that builds the widget's appearance (it has no normal one of its own)
  // builds another than for the honest record's field: a text field without /DA, quadding,
  // flags, /MaxLen or rich text, whose characteristics turn nothing. mupdf writes the field's
  // value into it then; any of these changes what it writes, and poppler draws a value with a
  // /DA.
  bool BuildsOtherwise(const PdfObject& widget, const std::vector<const PdfObject*>& chain,
                       const PdfObject* characteristics) {
    for (const char* key : {"DA", "Q", "MaxLen", "DS", "RV"}) {
      if (Has(chain, key)) return true;
    }
    if (form_ && form_->FindSet("DA")) return true;
    for (const PdfObject* node : chain) {
      const PdfObject* flags = Entry(*node, "Ff");
      if (flags && !(flags->isInteger() && flags->integer == 0)) return true;
    }
    if (characteristics && characteristics->isDictionary()) {
      const PdfObject* turn = Entry(*characteristics, "R");
      if (turn && !(turn->isInteger() && turn->integer % 360 == 0)) return true;
    }
    // The field's type as each chain gives it: a text field, or a check box left off (mupdf
    // draws a check box that is on).
    std::set<std::string> types;
    for (const PdfObject* node : chain) {
      const PdfObject* type = Entry(*node, "FT");
      if (type) types.insert(type->kind == PdfObject::Kind::kName ? type->text : "?");
    }
    if (types.size() != 1) return true;
    if (types.count("Tx")) return false;
    if (!types.count("Btn")) return true;
    // A check box's state is its /AS; without one pdf.js takes the field's value, and draws a
    // tick of its own where no appearance is named for it.
    const PdfObject* state = Entry(widget, "AS");
    for (std::size_t i = 0; !state && i < chain.size(); ++i) state = Entry(*chain[i], "V");
    return state && !state->isName("Off");
  }

  // Whether a dictionary the widget inherits from holds a value (/V) other than the field's own:
  // readers that take the nearest one up the widget's own chain (mupdf writes it, pdf.js gives
  // it as the field's value) show what the record is not.
  bool HasOtherValue(const std::vector<const PdfObject*>& chain) {
    const PdfObject* field = lineage_.empty() ? nullptr : Get(lineage_.front());
    const PdfObject* own = field && field->isDictionary() ? field->FindSet("V") : nullptr;
    for (const PdfObject* node : chain) {
      if (node == field) continue;
      const PdfObject* value = node->FindSet("V");
      if (value && !(own && SameValue(*value, *own))) return true;
    }
    return false;
  }

  // What the widget's appearance streams draw; `normal` tells whether readers take its normal
  // appearance (a stream, or the state /AS names) rather than building one.
  std::uint32_t Appearances(const PdfObject& widget, bool& normal) {
    std::uint32_t drawing = 0;
    const PdfObject* entry = widget.FindSet("AP");
    const PdfObject* appearances = Follow(entry);
    if (Unreadable(entry)) return kWidgetUndecodable;
    if (!appearances || !appearances->isDictionary()) return drawing;
    // A stream's dictionary is a dictionary to mupdf and none to poppler.
    if (appearances->isStream) drawing |= kWidgetUndecodable;
    const PdfObject* state = Entry(widget, "AS");
    for (const char* key : {"N", "R", "D"}) {
      const PdfObject* value = appearances->FindSet(key);
      const PdfObject* look = Follow(value);
      if (Unreadable(value)) drawing |= kWidgetUndecodable;
      if (!look) continue;
      if (look->isStream) {
        drawing |= Stream(*value, *look);
        if (key[0] == 'N' && !appearances->isStream) normal = true;
        continue;
      }
      if (!look->isDictionary()) continue;
      for (std::size_t i = 0; i < look->items.size(); ++i) {
        const PdfObject* stream = Follow(&look->items[i]);
        if (Unreadable(&look->items[i])) drawing |= kWidgetUndecodable;
        if (!stream || !stream->isStream) continue;
        drawing |= Stream(look->items[i], *stream);
        if (key[0] == 'N' && !appearances->isStream && state &&
            state->kind == PdfObject::Kind::kName && state->text == look->keys[i]) {
          normal = true;
        }
      }
    }
    return drawing;
  }

  // Whether `value` refers to an object in use that cannot be read here (or by the generation
  // named): another reader may read something there, and draw it.
  bool Unreadable(const PdfObject* value) {
    return value && value->isReference() && file_.VersionOf(value->number, revision_).inUse() &&
           !file_.Resolve(*value, revision_);
  }

  // What one appearance stream draws, judged once however many widgets or states name it.
  std::uint32_t Stream(const PdfObject& reference, const PdfObject& stream) {
    if (reference.isReference()) {
      if (const auto known = streams_.find(reference.number); known != streams_.end()) {
        return known->second;
      }
    }
    std::uint32_t drawing = 0;
    if (stream.FindSet("OC")) drawing |= kWidgetOptionalContent;
    const PdfObject* subtype = Entry(stream, "Subtype");
    if (subtype && !subtype->isName("Form")) drawing |= kWidgetUndecodable;
    if (const std::string* data = file_.StreamData(stream)) {
      drawing |= ScanContentStream(*data);
    } else {
      drawing |= kWidgetUndecodable;
    }
    if ((drawing & kContentDrawingBits) != 0 && !Box(Entry(stream, "BBox"))) {
      drawing |= kWidgetNoBBox;
    }
    if (reference.isReference()) streams_.emplace(reference.number, drawing);
    return drawing;
  }

  PdfRevisionReader& file_;
  const int revision_;
  std::vector<int> lineage_;
  const PdfObject* catalog_ = nullptr;
  const PdfObject* form_ = nullptr;
  bool needAppearances_ = false, needAppearancesAdded_ = false;
  std::map<int, std::uint32_t> streams_;
  std::size_t parentSteps_ = 0;  // dictionaries of /Parent chains walked, for all widgets
};

// `value` truncated toward zero to a whole number of points, as text.
std::string Points(double value) {
  const double whole = std::trunc(std::clamp(value, -1e15, 1e15));
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", whole == 0 ? 0.0 : whole);
  return text;
}

}  // namespace

std::optional<PdfBox> ReadBox(const PdfObject* array) {
  if (!array || !array->isArray() || array->items.size() != 4) return std::nullopt;
  double v[4];
  for (std::size_t i = 0; i < 4; ++i) {
    if (!IsNumber(array->items[i]) || !std::isfinite(array->items[i].real)) return std::nullopt;
    v[i] = array->items[i].real;
  }
  return PdfBox{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                std::max(v[1], v[3])};
}

std::vector<WidgetPlace> FieldWidgetPlaces(PdfRevisionReader& file, int revision,
                                           const std::vector<int>& fieldObjects) {
  if (!file.complete() || revision < 1 || revision > file.revisions()) return {};
  return WidgetJudge(file, revision, fieldObjects).Run();
}

std::string WidgetRectText(const WidgetPlace& place) {
  if (!place.hasRect) return "?";
  const PdfBox& r = place.rect;
  const PdfBox& page = place.pageBox;
  // As the PDF library gives a field's bounds, each truncated: the far edges from the near ones.
  const double left = std::trunc(r.left - page.left), top = std::trunc(page.top - r.top);
  return Points(left) + ", " + Points(top) + ", " + Points(left + std::trunc(r.right - r.left)) +
         ", " + Points(top + std::trunc(r.top - r.bottom));
}
