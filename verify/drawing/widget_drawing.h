#pragma once
// What the widgets of a content-signing field make a reader show, judged from the objects as
// poppler, mupdf and pdf.js read them rather than from one renderer's pixels.
//
// The pad signed an image of the document before the update that attached the field, so nothing
// a widget shows is vouched for. A widget shows nothing when
//  - every appearance stream it names (/AP /N, /R, /D, every state) only sets up state: no
//    painting, text (render mode 3 included: search and copy read it), image or form, in a
//    stream that can be decoded and taken apart one way only (content_stream_scan.h);
//  - nothing makes a reader build an appearance other than the honest record's field gets: a
//    text field without an appearance of its own, into which mupdf writes the field's value
//    (poppler and pdf.js draw nothing). Where readers build one (no normal appearance, or
//    /NeedAppearances), a /DA, quadding, field flags, /MaxLen or rich text changes what they
//    write; and whatever its appearance, no /MK background, border or caption, no coloured
//    border, no actions (/AA) with which a reader's scripts change the value, and no
//    /NeedAppearances set by the update, which makes readers build the other fields anew too;
//  - its flags show it alike on screen and in print (/F with Print, without Hidden, NoView,
//    ToggleNoView and Invisible);
//  - nothing of it is optional content (/OC);
//  - no dictionary it inherits from, up its /Parent chain to its end, holds a value other than
//    the field's record.
// Entries are read as the most liberal reader reads them: references resolved wherever a
// reader resolves them (a /Rect's numbers too), inherited entries from every level.
// Each widget that stands in a page's /Annots is judged; one that no page shows draws nowhere.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "verify/drawing/content_stream_scan.h"
#include "verify/pdf/pdf_revision_reader.h"

// What a widget shows beyond its appearance streams' content (ContentDrawing bits), as bits.
enum WidgetDrawing : std::uint32_t {
  kWidgetNoBBox = 1u << 8,            // an appearance that draws has no usable /BBox: poppler and
                                      // mupdf refuse it, pdf.js draws it
  kWidgetUndecodable = 1u << 9,       // an appearance whose data cannot be decoded here, or that
                                      // is no form
  kWidgetOptionalContent = 1u << 10,  // /OC on the widget or an appearance
  kWidgetCharacteristics = 1u << 11,  // /MK entries from which readers draw (BG, BC, CA, ...)
  kWidgetBorder = 1u << 12,           // a border with a width and a colour (/C)
  kWidgetBuiltFromValue = 1u << 13,   // a reader builds the appearance otherwise than for the
                                      // honest field (/DA, /Q, /Ff, /NeedAppearances ...)
  kWidgetActions = 1u << 14,          // /AA on the widget or the field
  kWidgetPrintOnly = 1u << 15,        // NoView with Print: shown in print only
  kWidgetScreenOnly = 1u << 16,       // without Print: shown on screen only
  kWidgetHiddenFlags = 1u << 17,      // Hidden, Invisible or ToggleNoView, or /F no integer
  kWidgetChosenValue = 1u << 18,      // readers write the field's value into it, and that is not
                                      // the record as the signing software writes it
                                      // (record_encoding.h)
  kWidgetOtherValue = 1u << 19,       // a dictionary it inherits from holds a value (/V) other
                                      // than the field's record, which readers show
  kWidgetChainUnread = 1u << 20,      // its /Parent chain is longer than this check follows:
                                      // readers inherit from dictionaries it did not read
};

// A rectangle in a page's default user space, normalised (left <= right, bottom <= top).
struct PdfBox {
  double left = 0, bottom = 0, right = 0, top = 0;
};

// An array of four finite numbers (a /Rect, /BBox or page box) as a box; nothing otherwise.
std::optional<PdfBox> ReadBox(const PdfObject* array);

// One widget of the field on one page.
struct WidgetPlace {
  int page = 0;    // from 1
  int object = 0;  // the widget annotation's object number
  bool hasRect = false;
  PdfBox rect;                // its /Rect
  PdfBox pageBox;             // the page's visible area: its crop box within its media box
  int rotation = 0;           // the page's /Rotate: 0, 90, 180 or 270
  std::uint32_t drawing = 0;  // ContentDrawing and WidgetDrawing bits; 0: it shows nothing
  // It has no normal appearance of its own (or the form asks readers to build them), so readers
  // that build one write the field's value into its rectangle: mupdf writes the record's text
  // there even for the honest field. That is what the honest field shows only where the signed
  // page is blank paper.
  bool valueWritten = false;
};

// Every widget of the field whose dictionaries are `fieldObjects` (the field's own object number
// first, then its ancestors'; 0 for a direct dictionary) on the pages of the document as it
// stood after `revision`, in page order, each with what it shows. A widget on several pages is
// named once for each.
std::vector<WidgetPlace> FieldWidgetPlaces(PdfRevisionReader& file, int revision,
                                           const std::vector<int>& fieldObjects);

// The widget's rectangle as "left, top, right, bottom": whole points from the top left corner of
// the page's visible area, the page not turned (as the record names its Rect), the left and top
// edges, width and height each truncated as the PDF library gives a field's bounds; "?"
// without one.
std::string WidgetRectText(const WidgetPlace& place);
