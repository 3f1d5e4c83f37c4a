#pragma once
// Where a PDF signature field lies in the document view: the PDF library's bounds of the field
// turned into a rectangle of the page as the view shows it, turned by the page's rotation. Free
// of Qt so that the sanitizer build runs the rectangles of hostile documents through it: a
// document may give its fields any numbers, far beyond what an int32 edge holds.

#include <optional>

#include "signdata/rect32.h"
#include "verify/drawing/widget_drawing.h"

namespace dokmora {

// DPLGetFormFieldBound's four edges of one field (left, top, width, height). For a page rotated
// by 90 or 270 degrees the left edge is read with origin 1 and the other three with origin 3;
// for any other rotation all four with origin 1.
struct FieldBounds {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The field's rectangle in the view's coordinates on a page of `pageWidth` x `pageHeight`
// (unrotated, as the library gives them). Each bound and each page side is first truncated
// toward zero; then, in the bounds' names, the edges (left, top, right, bottom) are for rotation
//   90:     (top - height, left, top, left + width);
//   270:    (pageHeight - top, pageWidth - left - width, pageHeight - top + height,
//            pageWidth - left);
//   other:  (left, top, left + width, top + |height|), and for 180 that rectangle turned about
//           the page's centre: (pageWidth - right, pageHeight - bottom, pageWidth - left,
//           pageHeight - top).
// They are worked out in floating point (exact for whatever integers a page can hold) and each
// is saturated to int32 only at the end, so a field far beyond the page comes out at the int32
// extremes on its side and no edge wraps around. Nothing when an edge is no number (a bound or
// a page side that is no number, or infinite values that cancel): such a field has no place to
// mark.
std::optional<Rect32> FieldViewRect(int rotation, const FieldBounds& bounds, double pageWidth,
                                    double pageHeight);

// Where one widget of a field lies in the view: its /Rect measured on its page as the PDF
// library measures a field's bounds (from the visible area's corners, the top from the upper
// edge, or for a page turned by 90 or 270 degrees from the lower one), then FieldViewRect. So
// a widget that is the field's only one lies where GetFieldViewRect puts the field. Nothing
// for a widget without a rectangle.
std::optional<Rect32> WidgetViewRect(const WidgetPlace& widget);

}  // namespace dokmora
