#pragma once
// Whether two PDF documents draw the same pages, as poppler draws them on screen and in print.
//
// The content-signing check uses it to see that the update which attached a signing field did
// not change what any page shows: "current" is the whole file as it is now, "signed" the file's
// prefix up to the end of the revision before that update. Both are drawn page by page by
// poppler's core, as the document view shows them and as they are printed (verify/
// page_drawing.h), and each drawing is compared with the same drawing of the other document
// pixel for pixel, except inside the given ink areas (the new field's widgets), where the
// current page may add ink (the signature's appearance) but never take away or cover what the
// signed page showed. The work per page does not grow with the number of areas.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "verify/drawing/page_drawing.h"

// An area of one page, in that page's default user space (the units and orientation of an
// annotation's /Rect), where the current document may add ink to what the signed one draws.
// The corners may come in either order; what lies beyond the page is ignored.
struct InkArea {
  int page = 0;  // from 1
  double left = 0, bottom = 0, right = 0, top = 0;
};

// What comparing one page holds at once, in bytes per pixel of the page: the current page's
// drawing and the signed page's (4 bytes a pixel each), and the drawing poppler's screen renderer
// copies the latter from (4 more); the masks of the areas that come after (a byte a pixel each,
// two at a time) take less than that copy gave back.
inline constexpr std::int64_t kBytesHeldPerPixel = 12;

// What a comparison may cost. Pages are drawn, compared and dropped one pair at a time, so the
// memory held at once is that of one page, bounded by maxPixelsPerPage; the time is that of all
// the pages, each drawn four times (on screen and in print, signed and now), bounded by
// maxPixelsPerDocument whatever the number and the size of the pages multiply to. A document
// beyond either is not compared at all, never at a lower resolution: a changed digit of body
// text must change pixels.
struct PageDrawLimits {
  // At 72 dpi 10-point body text is about 7 pixels high, drawn antialiased: another digit
  // covers other pixels at other strengths, even in 6-point text (the tests change every digit
  // into every other at both sizes), so a changed character changes pixels, while a text page
  // costs only a few milliseconds to draw.
  int dpi = 72;
  int maxPages = 2000;  // more pages (in either): not compared
  // A larger page: not compared. 16.4 million pixels (2A0, 1189 by 1682 mm, is 16.1 million)
  // hold under 200 MB at once, and each drawing, under 64 MiB, stays in the heap for the next.
  std::int64_t maxPixelsPerPage = 16'400'000;
  // The pixels of all the pages the documents have in common, as one of them draws them: more,
  // and no page is drawn. Drawings that the allocator reuses are made and compared at a few
  // nanoseconds a pixel, so 128 million (260 letter or A4 pages, or eight of the largest) take
  // a few seconds in all four drawings on a busy machine.
  std::int64_t maxPixelsPerDocument = 128'000'000;
};

struct DrawnPageDifference {
  enum class Kind : std::uint8_t {
    kPageCount,   // the documents have different numbers of pages
    kPageSize,    // page `page` is drawn at another size or orientation
    kPixels,      // page `page` draws something else outside the ink areas
    kInkRemoved,  // inside an ink area, the current page lost or covered ink the signed one drew
    kNotBlank,    // the signed page draws ink in or right around a blank area
  };
  Kind kind = Kind::kPixels;
  int page = 0;  // from 1 (0 for kPageCount)
  // The drawing that differs, for kPixels and kInkRemoved; the count and the size of the pages
  // are the document's own and named once, as kScreen.
  PageDrawing drawing = PageDrawing::kScreen;
};

struct DrawnPageComparison {
  // False: the documents could not be drawn and compared (`problem` says why); what was found
  // before that still stands in `differences`, but nothing vouches for the rest.
  bool compared = false;
  std::string problem;  // English, for a log line or a test message, not for users
  int pages = 0;        // pages of the current document
  // At most one per page, kind and drawing, in page order; on one page the screen's first.
  std::vector<DrawnPageDifference> differences;
  bool same() const { return compared && differences.empty(); }
};

// Sets the program's allocator so that the page images a comparison draws and drops one after
// another (a few megabytes each) stay in the heap rather than being mapped, faulted in and
// unmapped for every page: that is most of a comparison's time otherwise. A program that compares
// pages calls it once, at its start; it keeps up to 256 MiB of freed memory for reuse.
void KeepPageImagesInTheHeap();

// Draws the pages both documents have in common, on screen and in print, and compares them.
// Pages are drawn one at a time; a document of more than `limits.maxPages` pages, a page of
// more than `limits.maxPixelsPerPage` pixels, or pages of more than `limits.maxPixelsPerDocument`
// pixels together (told before any is drawn) are not compared. Poppler's own error messages are
// silenced.
//
// `blankAreas` are where readers other than poppler write something of their own (the field's
// value, into a widget without an appearance of its own): the signed page must draw nothing in
// them nor within 12 points around them, or what they write stands over or against what was
// signed. `signedBuiltAreas` are where those readers draw on the signed page what poppler does
// not (the look they build for its annotations that have none of their own: another field's
// value, a border): they count as the signed page's ink. The work per page does not grow with
// the number of either.
DrawnPageComparison CompareDrawnPages(std::string_view current, std::string_view signedRevision,
                                      const std::vector<InkArea>& inkAreas,
                                      const PageDrawLimits& limits = {},
                                      const std::vector<InkArea>& blankAreas = {},
                                      const std::vector<InkArea>& signedBuiltAreas = {});
