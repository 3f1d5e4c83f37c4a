// Pages drawn as a screen shows them, by poppler's C++ frontend (Splash, as the document view).

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <poppler-rectangle.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "verify/drawing/page_drawing_backends.h"

namespace {

// Poppler reports every flaw of a document on standard error; the verdict speaks for us.
void DropPopplerMessage(const std::string& /*message*/, void* /*closure*/) {}

void SilencePoppler() {
  // The hook is poppler-cpp's own process-wide setting; set it once, before any document loads.
  static const bool silenced = [] {
    poppler::set_debug_error_function(DropPopplerMessage, nullptr);
    return true;
  }();
  (void)silenced;
}

// Turns poppler's named orientation into clockwise degrees. Portrait, and a value outside the
// enum, falls through to 0.
int Rotation(const poppler::page& page) {
  switch (page.orientation()) {
    case poppler::page::landscape:
      return 90;
    case poppler::page::upside_down:
      return 180;
    case poppler::page::seascape:
      return 270;
    case poppler::page::portrait:
      break;
  }
  return 0;
}

// Owns the poppler page but not the document behind it: poppler renders a page from its document's
// data, so the ScreenDocument that made it must outlive it.
class ScreenPage final : public DrawablePage {
 public:
  explicit ScreenPage(std::unique_ptr<poppler::page> page) : page_(std::move(page)) {}

  DrawnPageBox box() const override {
    DrawnPageBox box;
    const poppler::rectf crop = page_->page_rect(poppler::crop_box);
    // A poppler rectangle is not bound to have its edges in ascending order, so each pair is
    // sorted: a top of 792 and a bottom of 0 give y1 = 0 and y2 = 792.
    box.x1 = std::min(crop.left(), crop.right());
    box.x2 = std::max(crop.left(), crop.right());
    box.y1 = std::min(crop.top(), crop.bottom());
    box.y2 = std::max(crop.top(), crop.bottom());
    box.rotation = Rotation(*page_);
    return box;
  }

  // The size asked for is ignored, as the pixel size follows from the page and the dpi: an
  // unturned page 612 points wide at 144 dpi comes out 1224 pixels wide.
  DrawnImage Draw(int dpi, int /*width*/, int /*height*/) override {
    poppler::page_renderer renderer;
    renderer.set_paper_color(0xffffffff);
    renderer.set_render_hints(poppler::page_renderer::antialiasing |
                              poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_argb32);
    auto image =
        std::make_shared<const poppler::image>(renderer.render_page(page_.get(), dpi, dpi));
    DrawnImage drawn;
    // A failed rendering is an invalid image, not an exception; the caller then gets a default
    // DrawnImage with no owner.
    if (!image->is_valid() || image->format() != poppler::image::format_argb32) return drawn;
    drawn.data = reinterpret_cast<const unsigned char*>(image->const_data());
    drawn.width = image->width();
    drawn.height = image->height();
    // Clamped before the cast, since a negative int would become a huge std::size_t.
    drawn.bytesPerRow = static_cast<std::size_t>(std::max(image->bytes_per_row(), 0));
    // `data` points into this image's own buffer, so the image travels with it as owner. The move
    // comes last because it empties `image`, which the lines above still read.
    drawn.owner = std::move(image);
    return drawn;
  }

 private:
  std::unique_ptr<poppler::page> page_;
};

class ScreenDocument final : public DrawableDocument {
 public:
  explicit ScreenDocument(std::unique_ptr<poppler::document> document)
      : document_(std::move(document)) {}

  int pages() const override { return document_->pages(); }

  // create_page counts from 0 and hands over ownership; its null for a page it cannot make is
  // passed on.
  std::unique_ptr<DrawablePage> Page(int index) override {
    std::unique_ptr<poppler::page> page(document_->create_page(index));
    if (!page) return nullptr;
    return std::make_unique<ScreenPage>(std::move(page));
  }

 private:
  std::unique_ptr<poppler::document> document_;
};

}  // namespace

// Sets either `document` or `problem`, where `which` completes the message.
OpenedDocument OpenForScreen(std::string_view bytes, const std::string& which) {
  OpenedDocument opened;
  if (!poppler::page_renderer::can_render()) {
    opened.problem = "this poppler cannot draw pages";
    return opened;
  }
  SilencePoppler();
  // Poppler reads the bytes in place; the caller keeps them for the document's life.
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document) {
    opened.problem = "poppler cannot load the " + which;
  } else if (document->is_locked()) {
    opened.problem = "the " + which + " is locked by a password";
  } else if (document->pages() <= 0) {
    opened.problem = "the " + which + " has no pages";
  } else {
    opened.document = std::make_unique<ScreenDocument>(std::move(document));
  }
  return opened;
}
