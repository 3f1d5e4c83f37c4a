#pragma once
// Where readers draw on a page what poppler's drawing of it does not show: the rectangles of its
// annotations that have no normal appearance of their own. Readers that build an annotation's
// look themselves (mupdf) draw there: a text field's value, a border, a markup annotation's
// shape; poppler draws many of them nothing. A widget that another field's value is written
// into must not stand over or right beside such a rectangle, though poppler's pixels there are
// blank paper.

#include <set>
#include <vector>

#include "verify/drawing/drawn_page_comparison.h"
#include "verify/pdf/pdf_revision_reader.h"

// The rectangles, each on the page (from 1) that shows it, of the annotations on the pages of
// the document as it stood after `revision` that have no normal appearance of their own (no
// /AP /N stream, nor one in /N for the state /AS names), and of every widget where the form asks
// readers to build the fields' appearances (/NeedAppearances). Annotations whose object number
// is in `except` are left out, as are popups (drawn by no reader while closed) and annotations
// without a usable /Rect. One pass over the pages' annotations.
std::vector<InkArea> BuiltAppearanceAreas(PdfRevisionReader& file, int revision,
                                          const std::set<int>& except);
