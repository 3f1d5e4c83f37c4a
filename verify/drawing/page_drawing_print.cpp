// Pages drawn as they are printed, by poppler's GLib frontend onto a Cairo image: the drawing of
// poppler's own print path, where an annotation shows by its Print flag and NoView is ignored.

#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "verify/drawing/page_drawing_backends.h"

namespace {

struct GObjectRelease {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

struct GErrorRelease {
  void operator()(GError* error) const {
    if (error) g_error_free(error);
  }
};

struct CairoRelease {
  void operator()(cairo_t* cairo) const {
    if (cairo) cairo_destroy(cairo);
  }
};

class PrintPage final : public DrawablePage {
 public:
  explicit PrintPage(PopplerPage* page) : page_(page) {}

  DrawnPageBox box() const override {
    PopplerRectangle crop{};
    poppler_page_get_crop_box(page_.get(), &crop);
    DrawnPageBox box;
    box.x1 = std::min(crop.x1, crop.x2);
    box.x2 = std::max(crop.x1, crop.x2);
    box.y1 = std::min(crop.y1, crop.y2);
    box.y2 = std::max(crop.y1, crop.y2);
    // The size as turned: its sides swapped by a quarter turn.
    double width = 0, height = 0;
    poppler_page_get_size(page_.get(), &width, &height);
    box.quarterOnly = true;
    box.rotation =
        width != height && width == box.y2 - box.y1 && height == box.x2 - box.x1 ? 90 : 0;
    return box;
  }

  DrawnImage Draw(int dpi, int width, int height) override {
    DrawnImage drawn;
    if (width <= 0 || height <= 0) return drawn;
    cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // The image lives as long as someone holds it.
    std::shared_ptr<cairo_surface_t> surface(made, cairo_surface_destroy);
    if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) return drawn;
    {
      const std::unique_ptr<cairo_t, CairoRelease> cairo(cairo_create(made));
      if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) return drawn;
      // Paper: the print path paints only what the page draws.
      cairo_set_source_rgb(cairo.get(), 1, 1, 1);
      cairo_paint(cairo.get());
      const double scale = dpi / 72.0;
      cairo_scale(cairo.get(), scale, scale);
      poppler_page_render_for_printing_with_options(page_.get(), cairo.get(), POPPLER_PRINT_ALL);
      if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) return drawn;
    }
    cairo_surface_flush(made);
    const int stride = cairo_image_surface_get_stride(made);
    drawn.data = cairo_image_surface_get_data(made);
    drawn.width = cairo_image_surface_get_width(made);
    drawn.height = cairo_image_surface_get_height(made);
    drawn.bytesPerRow = static_cast<std::size_t>(std::max(stride, 0));
    drawn.owner = std::move(surface);
    return drawn;
  }

 private:
  std::unique_ptr<PopplerPage, GObjectRelease> page_;
};

class PrintDocument final : public DrawableDocument {
 public:
  explicit PrintDocument(PopplerDocument* document) : document_(document) {}

  int pages() const override { return poppler_document_get_n_pages(document_.get()); }

  std::unique_ptr<DrawablePage> Page(int index) override {
    PopplerPage* page = poppler_document_get_page(document_.get(), index);
    if (!page) return nullptr;
    return std::make_unique<PrintPage>(page);
  }

 private:
  std::unique_ptr<PopplerDocument, GObjectRelease> document_;
};

}  // namespace

OpenedDocument OpenForPrint(std::string_view bytes, const std::string& which) {
  OpenedDocument opened;
  // The document reads the bytes in place; the caller keeps them for its life.
  GBytes* data = g_bytes_new_static(bytes.data(), bytes.size());
  GError* failure = nullptr;
  PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, &failure);
  g_bytes_unref(data);
  const std::unique_ptr<GError, GErrorRelease> error(failure);
  if (!document) {
    if (error && error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_ENCRYPTED) {
      opened.problem = "the " + which + " is locked by a password";
    } else {
      opened.problem = "poppler cannot load the " + which;
    }
    return opened;
  }
  auto drawable = std::make_unique<PrintDocument>(document);
  if (drawable->pages() <= 0) {
    opened.problem = "the " + which + " has no pages";
    return opened;
  }
  opened.document = std::move(drawable);
  return opened;
}
