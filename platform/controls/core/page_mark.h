#pragma once
// Where a mark of the document view lands: a rectangle in document units (PDF points or TIFF
// pixels, from the top left corner of the page as shown) turned into pixels of a page laid out at
// a scale. Free of Qt so that the sanitizer build runs the rectangles of hostile documents
// through it: a signature may name any int32 edges, in any order, far off its page.

#include <optional>

#include "signdata/rect32.h"

namespace controls {

// The pixels the mark covers on a page whose content rectangle is `page` (pixels, right and
// bottom exclusive), drawn at `scale` pixels per document unit: from the floor of the scaled
// near edges to the ceiling of the scaled far edges, cut to the page. The corners may come in
// any order. Nothing when no pixel of the page is covered, for an empty page, and for a scale
// that is not a positive finite number. Computed in floating point and cut to the page before
// anything becomes an integer, so no edge can overflow.
std::optional<Rect32> MarkOnPage(double left, double top, double right, double bottom, double scale,
                                 const Rect32& page);

}  // namespace controls
