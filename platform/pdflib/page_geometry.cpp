/*
 * Turns a qpdf page dictionary into plain numbers: a visible rectangle, a rotation and the
 * distances of a field from the page's edges. VisiblePageBox and PageRotationDegrees fetch their
 * raw values through InheritedPageAttribute, and ReadRect checks the boxes. FieldBound is
 * arithmetic on finished rectangles, so a caller gets the visible box first and passes it in.
 */
#include "platform/pdflib/page_geometry.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/pdflib/dpl.h"

namespace pdflib {
namespace {

constexpr int kMaxTreeDepth = 64;

// US Letter, the size readers assume for a page without a media box.
constexpr PdfRect kDefaultPage{0, 0, 612, 792};

}  // namespace

std::optional<PdfRect> ReadRect(QPDFObjectHandle array) {
  if (!array.isArray() || array.getArrayNItems() < 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle item = array.getArrayItem(i);
    if (!item.isNumber()) return std::nullopt;
    v[i] = item.getNumericValue();
    if (!std::isfinite(v[i])) return std::nullopt;
  }
  // The array may name any two opposite corners: [612 792 0 0] becomes 0, 0, 612, 792.
  return PdfRect{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                 std::max(v[1], v[3])};
}

QPDFObjectHandle InheritedPageAttribute(QPDFObjectHandle page, const char* key) {
  std::set<QPDFObjGen> seen;
  QPDFObjectHandle node = page;
  for (int depth = 0; depth < kMaxTreeDepth && node.isDictionary(); ++depth) {
    // Direct dictionaries have no object id to remember, so a chain of them is bounded by the
    // depth limit instead.
    if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;
    if (node.hasKey(key)) {
      QPDFObjectHandle value = node.getKey(key);
      if (!value.isNull()) return value;
    }
    node = node.getKey("/Parent");
  }
  return QPDFObjectHandle::newNull();
}

PdfRect VisiblePageBox(QPDFObjectHandle page) {
  auto media = ReadRect(InheritedPageAttribute(page, "/MediaBox"));
  PdfRect box = media && media->width() > 0 && media->height() > 0 ? *media : kDefaultPage;
  if (auto crop = ReadRect(InheritedPageAttribute(page, "/CropBox"))) {
    PdfRect clipped{std::max(box.llx, crop->llx), std::max(box.lly, crop->lly),
                    std::min(box.urx, crop->urx), std::min(box.ury, crop->ury)};
    // A crop box that misses the media box leaves no area, and the media box then stands.
    if (clipped.width() > 0 && clipped.height() > 0) box = clipped;
  }
  return box;
}

int PageRotationDegrees(QPDFObjectHandle page) {
  QPDFObjectHandle rotate = InheritedPageAttribute(page, "/Rotate");
  if (!rotate.isInteger()) return 0;
  long long degrees = rotate.getIntValue() % 360;
  // The remainder keeps the sign: -90 gives -90, which becomes 270.
  if (degrees < 0) degrees += 360;
  return degrees % 90 == 0 ? static_cast<int>(degrees) : 0;
}

bool IsKnownOrigin(int origin) {
  return origin == DPL_ORIGIN_BOTTOM_LEFT || origin == DPL_ORIGIN_TOP_LEFT ||
         origin == DPL_ORIGIN_BOTTOM_LEFT_ALT;
}

double FieldBound(const PdfRect& field, const PdfRect& page, int origin, int edge) {
  if (!IsKnownOrigin(origin)) return 0.0;
  switch (edge) {
    case DPL_BOUND_LEFT:
      return field.llx - page.llx;
    case DPL_BOUND_TOP:
      // With a page top of 792, bottom 0 and a field top of 700, the top-left origin gives 92, the
      // others 700.
      return origin == DPL_ORIGIN_TOP_LEFT ? page.ury - field.ury : field.ury - page.lly;
    case DPL_BOUND_WIDTH:
      return field.width();
    case DPL_BOUND_HEIGHT:
      return field.height();
    default:
      return 0.0;
  }
}

}  // namespace pdflib
