#include "verify/built_appearances.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "verify/field_widgets.h"
#include "verify/page_tree.h"

namespace {

class Areas {
 public:
  Areas(PdfRevisionReader& file, int revision) : file_(file), revision_(revision) {}

  std::vector<InkArea> Run(const std::set<int>& except) {
    std::vector<InkArea> areas;
    const XrefSection& section =
        file_.chain().sections[static_cast<std::size_t>(file_.revision(revision_).lastSection)];
    const PdfObject* catalog = Follow(section.trailer.FindSet("Root"));
    if (!catalog || !catalog->isDictionary()) return areas;
    const PdfObject* form = Follow(catalog->FindSet("AcroForm"));
    const PdfObject* need =
        form && form->isDictionary() ? Follow(form->FindSet("NeedAppearances")) : nullptr;
    const bool needAppearances =
        need && need->kind == PdfObject::Kind::kBoolean && need->boolean;
    const PdfObject* pages = catalog->FindSet("Pages");
    if (!pages || !pages->isReference()) return areas;
    const std::vector<int> order = PageObjects(
        pages->number, [&](int number) { return file_.Object(number, revision_); });
    for (std::size_t i = 0; i < order.size(); ++i) {
      const PdfObject* page = file_.Object(order[i], revision_);
      const PdfObject* annots = page ? Follow(page->FindSet("Annots")) : nullptr;
      if (!annots || !annots->isArray()) continue;
      for (const PdfObject& item : annots->items) {
        if (item.isReference() && except.count(item.number)) continue;
        const PdfObject* annot = Follow(&item);
        if (!annot || !annot->isDictionary() || annot->isStream) continue;
        const PdfObject* subtype = Follow(annot->FindSet("Subtype"));
        if (subtype && subtype->isName("Popup")) continue;
        if (HasNormalAppearance(*annot) && !(needAppearances && IsWidgetAnnotation(*annot))) {
          continue;
        }
        const std::optional<InkArea> rect = Rect(Follow(annot->FindSet("Rect")));
        if (!rect) continue;
        areas.push_back(*rect);
        areas.back().page = static_cast<int>(i) + 1;
      }
    }
    return areas;
  }

 private:
  // The value itself, or what it refers to; nullptr for none or a null.
  const PdfObject* Follow(const PdfObject* value) {
    if (!value) return nullptr;
    const PdfObject* target = file_.Resolve(*value, revision_);
    return target && !target->isNull() ? target : nullptr;
  }

  // A normal appearance that readers draw rather than build one: /AP /N a stream, or a
  // dictionary of states in which the state /AS names is a stream.
  bool HasNormalAppearance(const PdfObject& annot) {
    const PdfObject* appearances = Follow(annot.FindSet("AP"));
    if (!appearances || !appearances->isDictionary() || appearances->isStream) return false;
    const PdfObject* normal = Follow(appearances->FindSet("N"));
    if (!normal) return false;
    if (normal->isStream) return true;
    if (!normal->isDictionary()) return false;
    const PdfObject* state = Follow(annot.FindSet("AS"));
    if (!state || state->kind != PdfObject::Kind::kName) return false;
    const PdfObject* look = Follow(normal->FindSet(state->text));
    return look && look->isStream;
  }

  static std::optional<InkArea> Rect(const PdfObject* array) {
    if (!array || !array->isArray() || array->items.size() != 4) return std::nullopt;
    double v[4];
    for (std::size_t i = 0; i < 4; ++i) {
      const PdfObject& item = array->items[i];
      const bool number =
          item.kind == PdfObject::Kind::kInteger || item.kind == PdfObject::Kind::kReal;
      if (!number || !std::isfinite(item.real)) return std::nullopt;
      v[i] = item.real;
    }
    InkArea area;
    area.left = std::min(v[0], v[2]);
    area.right = std::max(v[0], v[2]);
    area.bottom = std::min(v[1], v[3]);
    area.top = std::max(v[1], v[3]);
    return area;
  }

  PdfRevisionReader& file_;
  const int revision_;
};

}  // namespace

std::vector<InkArea> BuiltAppearanceAreas(PdfRevisionReader& file, int revision,
                                          const std::set<int>& except) {
  if (revision < 1 || revision > file.revisions()) return {};
  return Areas(file, revision).Run(except);
}
