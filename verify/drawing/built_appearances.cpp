#include "verify/drawing/built_appearances.h"

#include <optional>

#include "verify/drawing/widget_drawing.h"
#include "verify/pdf/field_widgets.h"
#include "verify/pdf/page_tree.h"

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
    const bool needAppearances = need && need->kind == PdfObject::Kind::kBoolean && need->boolean;
    const PdfObject* pages = catalog->FindSet("Pages");
    if (!pages || !pages->isReference()) return areas;
    const std::vector<int> order =
        PageObjects(pages->number, [&](int number) { return file_.Object(number, revision_); });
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
        const std::optional<PdfBox> rect = ReadBox(Follow(annot->FindSet("Rect")));
        if (!rect) continue;
        areas.push_back(
            {static_cast<int>(i) + 1, rect->left, rect->bottom, rect->right, rect->top});
      }
    }
    return areas;
  }

 private:
  // The value itself, or what it refers to; nullptr for none or a null.
  const PdfObject* Follow(const PdfObject* value) { return file_.ResolveSet(value, revision_); }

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

  PdfRevisionReader& file_;
  const int revision_;
};

}  // namespace

std::vector<InkArea> BuiltAppearanceAreas(PdfRevisionReader& file, int revision,
                                          const std::set<int>& except) {
  if (revision < 1 || revision > file.revisions()) return {};
  return Areas(file, revision).Run(except);
}
