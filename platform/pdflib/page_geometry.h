#pragma once
// Page boxes, page rotation and field rectangles in the library's two coordinate systems.
//
// A page's visible area is its crop box clipped to its media box (both inherited through the
// page tree), as viewers show it; without a usable media box the page is US Letter. Field
// bounds are measured from that area's corners, in the page's unrotated space: origin 0 and 3
// from the lower left corner with y up, origin 1 from the upper left corner with y down.
// Rotation is left to the caller, which knows how its view turns the page.

#include <optional>
#include <qpdf/QPDFObjectHandle.hh>

namespace pdflib {

struct PdfRect {
  double llx = 0, lly = 0, urx = 0, ury = 0;
  double width() const { return urx - llx; }
  double height() const { return ury - lly; }
};

// A rectangle array of four finite numbers, normalised so that ll is the lower left corner.
std::optional<PdfRect> ReadRect(QPDFObjectHandle array);

// The value of an inheritable page attribute (/MediaBox, /CropBox, /Rotate), looked up on the
// page and then its ancestors; null when absent. Loops and deep trees end the search.
QPDFObjectHandle InheritedPageAttribute(QPDFObjectHandle page, const char* key);

PdfRect VisiblePageBox(QPDFObjectHandle page);

// /Rotate as 0, 90, 180 or 270; a value that is not a multiple of 90 counts as 0.
int PageRotationDegrees(QPDFObjectHandle page);

// Edge 0 left, 1 top, 2 width, 3 height of `field` on a page whose visible area is `page`.
// Unknown edges or origins give 0.
double FieldBound(const PdfRect& field, const PdfRect& page, int origin, int edge);

// True for the origins DPLSetOrigin accepts.
bool IsKnownOrigin(int origin);

}  // namespace pdflib
