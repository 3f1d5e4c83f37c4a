#pragma once
// Pages of a PDF document drawn by poppler, as a screen shows them or as they are printed.
//
// Readers draw a page's annotations by their flags: on screen a Hidden or NoView annotation is
// left out and the Print flag does not matter; in print a Hidden one is left out, one without
// the Print flag too, and NoView does not matter. So a widget may show one thing on screen and
// another on paper, and a page must be compared both ways. Poppler's screen drawing is the one
// the document view shows (its C++ frontend, Splash); its print drawing is the one its own
// printing and `pdftocairo` to PostScript or PDF make (its GLib frontend, Cairo). Each drawing of
// one page is compared only with the same drawing of another, never across the two.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

enum class PageDrawing : std::uint8_t {
  kScreen,  // as a screen shows the page
  kPrint,   // as the page is printed
};

// A page's crop box in default user space (x1 <= x2, y1 <= y2 when finite) and the turn its
// /Rotate gives it, clockwise: 0, 90, 180 or 270. Poppler's GLib frontend does not tell the turn,
// only the page's size as turned: there `quarterOnly` is set, and `rotation` is 90 when the turn
// swaps the sides of a page that is not square, else 0.
struct DrawnPageBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int rotation = 0;
  bool quarterOnly = false;
};

// A drawn page: ARGB32 pixels (premultiplied, in the machine's byte order: a pixel is one
// 32-bit word 0xAARRGGBB) on white paper, `bytesPerRow` bytes a row. `data` lives as long as the
// image does.
struct DrawnImage {
  const unsigned char* data = nullptr;
  int width = 0, height = 0;
  std::size_t bytesPerRow = 0;
  std::shared_ptr<const void> owner;  // keeps `data`

  bool valid() const {
    return data && width > 0 && height > 0 && bytesPerRow >= static_cast<std::size_t>(width) * 4;
  }
};

// One page of an opened document.
class DrawablePage {
 public:
  virtual ~DrawablePage() = default;
  virtual DrawnPageBox box() const = 0;
  // The page drawn at `dpi` into an image of `width` by `height` pixels: the size the caller
  // computed from the box, which poppler's screen drawing may round otherwise by a pixel (its
  // image then has its own size). An invalid image when poppler did not draw it.
  virtual DrawnImage Draw(int dpi, int width, int height) = 0;
};

// An opened document, drawn one way.
class DrawableDocument {
 public:
  virtual ~DrawableDocument() = default;
  virtual int pages() const = 0;
  // Page `index` (from 0); null when poppler cannot read it.
  virtual std::unique_ptr<DrawablePage> Page(int index) = 0;
};

struct OpenedDocument {
  std::unique_ptr<DrawableDocument> document;
  std::string problem;  // English, for a log line; set when `document` is null
};

// Opens `bytes` (which must outlive the document) to be drawn as `how` says. `which` names the
// document in the problem text. A document that cannot be read, that a password locks, or that
// has no pages is not opened. Poppler's own error messages are silenced.
OpenedDocument OpenForDrawing(std::string_view bytes, PageDrawing how, const std::string& which);
