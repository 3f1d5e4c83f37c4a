#include "verify/drawn_page_comparison.h"

#include <malloc.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <poppler-rectangle.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <utility>

// Fontconfig, which poppler asks for the fonts a document does not embed, keeps what it parsed of
// its configuration for the life of the process where the leak checker cannot see it; that is
// neither a leak of ours nor one that grows. Only sanitizer builds have the hook.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define ORB_DRAWN_PAGES_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ORB_DRAWN_PAGES_LEAK_CHECKED)
#define ORB_DRAWN_PAGES_LEAK_CHECKED 1
#endif
#ifdef ORB_DRAWN_PAGES_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
// The suppression is expected: its use is not reported among a program's own output.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace {

// Inside an ink area a current pixel may be lighter than the signed one by this much luminance
// (of 255) before it counts as removed ink. Replacing a light tint (a field's highlight or
// background, 85 % white or lighter) by a signature's white box is not removing content, while
// covering or erasing text or a line of any body colour lightens its pixels by far more.
constexpr int kInkTolerance = 40;

// What is drawn inside an area reaches a pixel or so beyond it: antialiased edges, and thin lines
// that poppler widens to a pixel or snaps to whole pixels (a frame along a widget's edge).
constexpr int kAreaMargin = 2;

constexpr int kMaxDpi = 2400;
// Beyond this a page's image (4 bytes a pixel) would no longer be a sane allocation, whatever the
// caller allows.
constexpr std::int64_t kMaxPixelsAtAll = 500'000'000;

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

struct LoadedDocument {
  std::unique_ptr<poppler::document> document;
  std::string problem;
};

LoadedDocument Load(std::string_view bytes, const std::string& which) {
  LoadedDocument loaded;
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    loaded.problem =
        "the " + which + " is too large for poppler (" + std::to_string(bytes.size()) + " bytes)";
    return loaded;
  }
  // Poppler reads the bytes in place; they outlive the document, which dies in this call.
  loaded.document.reset(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!loaded.document) {
    loaded.problem = "poppler cannot load the " + which;
  } else if (loaded.document->is_locked()) {
    loaded.problem = "the " + which + " is locked by a password";
  } else if (loaded.document->pages() <= 0) {
    loaded.problem = "the " + which + " has no pages";
  }
  if (!loaded.problem.empty()) loaded.document.reset();
  return loaded;
}

// A page as poppler draws it: its crop box, the turn its /Rotate gives it (clockwise), and the
// size of the drawing in pixels.
struct PageGeometry {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int rotation = 0;
  double width = 0, height = 0;  // pixels, as poppler rounds them; 0 when not finite
  bool finite = false;
};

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

// Poppler's page size in pixels: the scaled side rounded to the nearest, at least 1.
double PixelSide(double points, double scale) {
  return std::max(1.0, std::floor(points * scale + 0.5));
}

PageGeometry GeometryOf(const poppler::page& page, double scale) {
  PageGeometry g;
  const poppler::rectf box = page.page_rect(poppler::crop_box);
  g.x1 = std::min(box.left(), box.right());
  g.x2 = std::max(box.left(), box.right());
  g.y1 = std::min(box.top(), box.bottom());
  g.y2 = std::max(box.top(), box.bottom());
  g.rotation = Rotation(page);
  for (double v : {g.x1, g.x2, g.y1, g.y2}) {
    if (!std::isfinite(v)) return g;
  }
  double across = PixelSide(g.x2 - g.x1, scale), down = PixelSide(g.y2 - g.y1, scale);
  if (!std::isfinite(across) || !std::isfinite(down)) return g;
  if (g.rotation == 90 || g.rotation == 270) std::swap(across, down);
  g.width = across;
  g.height = down;
  g.finite = true;
  return g;
}

bool SameDrawnSize(const PageGeometry& a, const PageGeometry& b) {
  return a.width == b.width && a.height == b.height && a.rotation == b.rotation;
}

// A rectangle of pixels, [x0, x1) by [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A point of default user space on the drawn page, as poppler's page transformation puts it
// (the origin of the drawing at its top left corner, y growing downwards).
void ToPixels(const PageGeometry& g, double scale, double x, double y, double& px, double& py) {
  switch (g.rotation) {
    case 90:
      px = scale * (y - g.y1);
      py = scale * (x - g.x1);
      break;
    case 180:
      px = scale * (g.x2 - x);
      py = scale * (y - g.y1);
      break;
    case 270:
      px = scale * (g.y2 - y);
      py = scale * (g.x2 - x);
      break;
    default:
      px = scale * (x - g.x1);
      py = scale * (g.y2 - y);
      break;
  }
}

// The ink areas of page `number` in its pixels, each grown by the margin and clipped to the
// drawing. An area with a coordinate that is not a number is dropped (no ink may be added for
// it); infinite or far-off coordinates are first brought to just beyond the crop box, so that
// nothing later computes with them.
std::vector<PixelBox> AreasInPixels(const std::vector<InkArea>& areas, int number,
                                    const PageGeometry& g, double scale, int width, int height) {
  std::vector<PixelBox> boxes;
  const double spanX = g.x2 - g.x1 + 1, spanY = g.y2 - g.y1 + 1;
  for (const InkArea& area : areas) {
    if (area.page != number) continue;
    if (std::isnan(area.left) || std::isnan(area.right) || std::isnan(area.bottom) ||
        std::isnan(area.top)) {
      continue;
    }
    const auto inX = [&](double v) { return std::clamp(v, g.x1 - spanX, g.x2 + spanX); };
    const auto inY = [&](double v) { return std::clamp(v, g.y1 - spanY, g.y2 + spanY); };
    double ax = 0, ay = 0, bx = 0, by = 0;
    ToPixels(g, scale, inX(area.left), inY(area.bottom), ax, ay);
    ToPixels(g, scale, inX(area.right), inY(area.top), bx, by);
    const auto clampTo = [](double v, int limit) {
      return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
    };
    PixelBox box;
    box.x0 = clampTo(std::floor(std::min(ax, bx)) - kAreaMargin, width);
    box.x1 = clampTo(std::ceil(std::max(ax, bx)) + kAreaMargin, width);
    box.y0 = clampTo(std::floor(std::min(ay, by)) - kAreaMargin, height);
    box.y1 = clampTo(std::ceil(std::max(ay, by)) + kAreaMargin, height);
    if (box.x0 < box.x1 && box.y0 < box.y1) boxes.push_back(box);
  }
  return boxes;
}

std::uint32_t PixelAt(const unsigned char* row, int x) {
  std::uint32_t argb = 0;
  std::memcpy(&argb, row + static_cast<std::size_t>(x) * 4, 4);
  return argb;
}

int Luminance(std::uint32_t argb) {
  const int r = static_cast<int>((argb >> 16) & 0xff);
  const int g = static_cast<int>((argb >> 8) & 0xff);
  const int b = static_cast<int>(argb & 0xff);
  return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

bool InkLost(const unsigned char* current, const unsigned char* signedRow, int from, int to) {
  for (int x = from; x < to; ++x) {
    if (Luminance(PixelAt(current, x)) - Luminance(PixelAt(signedRow, x)) > kInkTolerance) {
      return true;
    }
  }
  return false;
}

bool SameBytes(const unsigned char* current, const unsigned char* signedRow, int from, int to) {
  if (from >= to) return true;
  const std::size_t at = static_cast<std::size_t>(from) * 4;
  return std::memcmp(current + at, signedRow + at, static_cast<std::size_t>(to - from) * 4) == 0;
}

// Signed pixels this dark are ink; lighter ones are paper or an antialiased edge.
constexpr int kInkLevel = 160;
// What lies right around a shape of the signed page (a glyph, a line) keeps it readable. A
// shape of a glyph's size is changed by any ink added against it (a "1" grown into a "9"); a
// larger one (a printed signature line, a box) by ink over a fifth of its surroundings or more
// (an amount blacked out), while a signature's strokes that cross such a line touch far less.
constexpr int kGlyphSize = 24;  // pixels, either side: 24 points at 72 dpi
constexpr int kFewestCoveredAtAGlyph = 2;
constexpr double kMostSurroundCovered = 0.2;
constexpr int kFewestCoveredPixels = 3;

// Whether ink added inside `box` touches what the signed page drew there so that it cannot be
// read as it was: for each shape of the signed page's ink (pixels joined side by side or
// corner to corner), the share of the paper around it that the current page darkened.
bool ShapesCovered(const poppler::image& current, const poppler::image& signedImage,
                   const PixelBox& box) {
  const int w = box.x1 - box.x0, h = box.y1 - box.y0;
  if (w <= 0 || h <= 0) return false;
  const auto* currentData = reinterpret_cast<const unsigned char*>(current.const_data());
  const auto* signedData = reinterpret_cast<const unsigned char*>(signedImage.const_data());
  auto luminance = [&](const unsigned char* data, int rowBytes, int x, int y) {
    return Luminance(
        PixelAt(data + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes), x));
  };
  const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::vector<int> signedLevel(size), currentLevel(size);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t at =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
      signedLevel[at] = luminance(signedData, signedImage.bytes_per_row(), box.x0 + x, box.y0 + y);
      currentLevel[at] = luminance(currentData, current.bytes_per_row(), box.x0 + x, box.y0 + y);
    }
  }
  std::vector<int> shape(size, -1);    // the shape an ink pixel belongs to
  std::vector<int> counted(size, -1);  // the last shape a paper pixel was counted for
  std::vector<std::size_t> stack;
  int shapes = 0;
  for (std::size_t start = 0; start < size; ++start) {
    if (signedLevel[start] >= kInkLevel || shape[start] >= 0) continue;
    const int id = shapes++;
    int surround = 0, covered = 0;
    int left = w, right = -1, top = h, bottom = -1;
    shape[start] = id;
    stack.assign(1, start);
    while (!stack.empty()) {
      const std::size_t at = stack.back();
      stack.pop_back();
      const int x = static_cast<int>(at % static_cast<std::size_t>(w));
      const int y = static_cast<int>(at / static_cast<std::size_t>(w));
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const std::size_t next = static_cast<std::size_t>(ny) * static_cast<std::size_t>(w) +
                                   static_cast<std::size_t>(nx);
          if (signedLevel[next] < kInkLevel) {
            if (shape[next] < 0) {
              shape[next] = id;
              stack.push_back(next);
            }
          } else if (counted[next] != id) {
            counted[next] = id;
            ++surround;
            if (signedLevel[next] - currentLevel[next] > kInkTolerance) ++covered;
          }
        }
      }
    }
    const bool glyph = right - left < kGlyphSize && bottom - top < kGlyphSize;
    if (glyph && covered >= kFewestCoveredAtAGlyph) return true;
    if (covered >= kFewestCoveredPixels &&
        static_cast<double>(covered) >= kMostSurroundCovered * surround) {
      return true;
    }
  }
  return false;
}

struct PageFindings {
  bool pixels = false;
  bool inkRemoved = false;
};

// Both images are ARGB32 of the same size.
PageFindings ComparePixels(const poppler::image& current, const poppler::image& signedImage,
                           const std::vector<PixelBox>& boxes) {
  PageFindings found;
  const int width = current.width(), height = current.height();
  const auto* currentData = reinterpret_cast<const unsigned char*>(current.const_data());
  const auto* signedData = reinterpret_cast<const unsigned char*>(signedImage.const_data());
  std::vector<std::pair<int, int>> spans;  // the row's ink spans, [from, to)
  spans.reserve(boxes.size());
  for (int y = 0; y < height && !(found.pixels && found.inkRemoved); ++y) {
    const unsigned char* a = currentData + static_cast<std::size_t>(y) * current.bytes_per_row();
    const unsigned char* b = signedData + static_cast<std::size_t>(y) * signedImage.bytes_per_row();
    spans.clear();
    for (const PixelBox& box : boxes) {
      if (box.y0 <= y && y < box.y1) spans.emplace_back(box.x0, box.x1);
    }
    std::sort(spans.begin(), spans.end());
    int x = 0;  // pixels before x are judged
    for (const auto& [from, to] : spans) {
      if (to <= x) continue;
      if (from > x) {
        if (!found.pixels && !SameBytes(a, b, x, from)) found.pixels = true;
        x = from;
      }
      if (!found.inkRemoved && InkLost(a, b, x, to)) found.inkRemoved = true;
      x = to;
    }
    if (!found.pixels && !SameBytes(a, b, x, width)) found.pixels = true;
  }
  for (const PixelBox& box : boxes) {
    if (found.inkRemoved) break;
    found.inkRemoved = ShapesCovered(current, signedImage, box);
  }
  return found;
}

// An image as poppler draws a page of geometry `g`: ARGB32, of the size computed beforehand (give
// or take the rounding of a side that falls on a half pixel).
bool Drawn(const poppler::image& image, const PageGeometry& g) {
  return image.is_valid() && image.format() == poppler::image::format_argb32 && image.width() > 0 &&
         image.height() > 0 && std::abs(image.width() - g.width) <= 1 &&
         std::abs(image.height() - g.height) <= 1 && image.bytes_per_row() >= image.width() * 4;
}

std::string Plural(std::int64_t count, const char* unit) {
  return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

std::string Whole(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// Compares the pages; false with `result.problem` set when it has to stop.
bool ComparePages(const poppler::document& current, const poppler::document& signedDoc,
                  const std::vector<InkArea>& inkAreas, const PageDrawLimits& limits,
                  DrawnPageComparison& result) {
  const double scale = limits.dpi / 72.0;
  const int common = std::min(current.pages(), signedDoc.pages());
  poppler::page_renderer renderer;
  renderer.set_paper_color(0xffffffff);
  renderer.set_render_hints(poppler::page_renderer::antialiasing |
                            poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_argb32);
  for (int index = 0; index < common; ++index) {
    const int number = index + 1;
    const std::unique_ptr<poppler::page> currentPage(current.create_page(index));
    const std::unique_ptr<poppler::page> signedPage(signedDoc.create_page(index));
    if (!currentPage || !signedPage) {
      result.problem = "poppler cannot read page " + std::to_string(number);
      return false;
    }
    const PageGeometry cg = GeometryOf(*currentPage, scale);
    const PageGeometry sg = GeometryOf(*signedPage, scale);
    if (!cg.finite || !sg.finite) {
      result.problem = "page " + std::to_string(number) + " has no finite size";
      return false;
    }
    if (!SameDrawnSize(cg, sg)) {
      result.differences.push_back({DrawnPageDifference::Kind::kPageSize, number});
      continue;
    }
    const double pixels = cg.width * cg.height;
    if (pixels > static_cast<double>(limits.maxPixelsPerPage)) {
      result.problem = "page " + std::to_string(number) + " is drawn at " + Whole(cg.width) +
                       " by " + Whole(cg.height) + " pixels at " + std::to_string(limits.dpi) +
                       " dpi, more than the limit of " + std::to_string(limits.maxPixelsPerPage) +
                       " pixels";
      return false;
    }
    const poppler::image currentImage =
        renderer.render_page(currentPage.get(), limits.dpi, limits.dpi);
    const poppler::image signedImage =
        renderer.render_page(signedPage.get(), limits.dpi, limits.dpi);
    if (!Drawn(currentImage, cg) || !Drawn(signedImage, sg)) {
      result.problem = "poppler did not draw page " + std::to_string(number) + " at its size";
      return false;
    }
    if (currentImage.width() != signedImage.width() ||
        currentImage.height() != signedImage.height()) {
      result.differences.push_back({DrawnPageDifference::Kind::kPageSize, number});
      continue;
    }
    const std::vector<PixelBox> boxes =
        AreasInPixels(inkAreas, number, cg, scale, currentImage.width(), currentImage.height());
    const PageFindings found = ComparePixels(currentImage, signedImage, boxes);
    if (found.pixels) result.differences.push_back({DrawnPageDifference::Kind::kPixels, number});
    if (found.inkRemoved) {
      result.differences.push_back({DrawnPageDifference::Kind::kInkRemoved, number});
    }
  }
  return true;
}

DrawnPageComparison Compare(std::string_view current, std::string_view signedRevision,
                            const std::vector<InkArea>& inkAreas, const PageDrawLimits& limits) {
  DrawnPageComparison result;
  if (limits.dpi < 1 || limits.dpi > kMaxDpi || limits.maxPages < 1 ||
      limits.maxPixelsPerPage < 1 || limits.maxPixelsPerPage > kMaxPixelsAtAll) {
    result.problem = "the drawing limits are out of range";
    return result;
  }
  if (!poppler::page_renderer::can_render()) {
    result.problem = "this poppler cannot draw pages";
    return result;
  }
  SilencePoppler();
  const LoadedDocument now = Load(current, "current document");
  if (!now.document) {
    result.problem = now.problem;
    return result;
  }
  result.pages = now.document->pages();
  const LoadedDocument before = Load(signedRevision, "signed revision");
  if (!before.document) {
    result.problem = before.problem;
    return result;
  }
  const int signedPages = before.document->pages();
  if (result.pages > limits.maxPages || signedPages > limits.maxPages) {
    result.problem = "the documents have " + Plural(result.pages, "page") + " and " +
                     Plural(signedPages, "page") + ", more than the limit of " +
                     std::to_string(limits.maxPages);
    return result;
  }
  if (result.pages != signedPages) {
    result.differences.push_back({DrawnPageDifference::Kind::kPageCount, 0});
  }
  result.compared = ComparePages(*now.document, *before.document, inkAreas, limits, result);
  return result;
}

}  // namespace

void KeepPageImagesInTheHeap() {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

DrawnPageComparison CompareDrawnPages(std::string_view current, std::string_view signedRevision,
                                      const std::vector<InkArea>& inkAreas,
                                      const PageDrawLimits& limits) {
  try {
    return Compare(current, signedRevision, inkAreas, limits);
  } catch (const std::bad_alloc&) {
    DrawnPageComparison result;
    result.problem = "out of memory while drawing the pages";
    return result;
  } catch (const std::exception& error) {
    DrawnPageComparison result;
    result.problem = std::string("poppler failed: ") + error.what();
    return result;
  }
}
