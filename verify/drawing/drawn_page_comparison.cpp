#include "verify/drawing/drawn_page_comparison.h"

#include <malloc.h>

#include <algorithm>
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
// caller allows. A pixel's index fits 32 bits below it.
constexpr std::int64_t kMaxPixelsAtAll = 500'000'000;
static_assert(kMaxPixelsAtAll < (std::int64_t{1} << 32));

// A page as poppler draws it: its crop box, the turn its /Rotate gives it (clockwise), and the
// size of the drawing in pixels.
struct PageGeometry {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int rotation = 0;
  double width = 0, height = 0;  // pixels, as poppler rounds them; 0 when not finite
  bool finite = false;
};

// Poppler's page size in pixels: the scaled side rounded to the nearest, at least 1.
double PixelSide(double points, double scale) {
  return std::max(1.0, std::floor(points * scale + 0.5));
}

PageGeometry GeometryOf(const DrawnPageBox& box, double scale) {
  PageGeometry g;
  g.x1 = box.x1;
  g.x2 = box.x2;
  g.y1 = box.y1;
  g.y2 = box.y2;
  g.rotation = box.rotation;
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

// The ink areas of one page in its pixels, each grown by the margin and clipped to the drawing.
// An area with a coordinate that is not a number is dropped (no ink may be added for it);
// infinite or far-off coordinates are first brought to just beyond the crop box, so that nothing
// later computes with them.
std::vector<PixelBox> AreasInPixels(const std::vector<InkArea>& areas, const PageGeometry& g,
                                    double scale, int width, int height, int margin = kAreaMargin) {
  std::vector<PixelBox> boxes;
  boxes.reserve(areas.size());
  const double spanX = g.x2 - g.x1 + 1, spanY = g.y2 - g.y1 + 1;
  for (const InkArea& area : areas) {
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
    box.x0 = clampTo(std::floor(std::min(ax, bx)) - margin, width);
    box.x1 = clampTo(std::ceil(std::max(ax, bx)) + margin, width);
    box.y0 = clampTo(std::floor(std::min(ay, by)) - margin, height);
    box.y1 = clampTo(std::ceil(std::max(ay, by)) + margin, height);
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

// What the pixels of a page's ink areas are, one byte each: inside an area or not, and the
// marks of the judgement of the shapes there.
constexpr std::uint8_t kInside = 1;
constexpr std::uint8_t kShaped = 2;   // an ink pixel whose shape has been judged
constexpr std::uint8_t kCounted = 4;  // a paper pixel counted for the shape being judged

// The pixels that lie inside any of `boxes`, in one sweep down the page: each box adds one at
// its first row and takes it off after its last, over its columns; a row's coverage is the sum
// of what the rows so far left at each column. The cost is that of the page and the boxes, not
// their product, however the boxes overlap.
std::vector<std::uint8_t> InsideMask(const std::vector<PixelBox>& boxes, int width, int height) {
  const std::size_t w = static_cast<std::size_t>(width);
  std::vector<std::uint8_t> mask(w * static_cast<std::size_t>(height), 0);
  struct Edge {
    int x0, x1, delta;
  };
  // The boxes' first rows and the rows after their last, bucketed by row.
  std::vector<std::size_t> start(static_cast<std::size_t>(height) + 2, 0);
  for (const PixelBox& box : boxes) {
    ++start[static_cast<std::size_t>(box.y0) + 1];
    ++start[static_cast<std::size_t>(box.y1) + 1];
  }
  for (std::size_t row = 1; row < start.size(); ++row) start[row] += start[row - 1];
  std::vector<Edge> edges(boxes.size() * 2);
  std::vector<std::size_t> next(start.begin(), start.end() - 1);
  for (const PixelBox& box : boxes) {
    edges[next[static_cast<std::size_t>(box.y0)]++] = {box.x0, box.x1, 1};
    edges[next[static_cast<std::size_t>(box.y1)]++] = {box.x0, box.x1, -1};
  }
  // Per column, boxes begun minus boxes ended there, among the boxes over the current row.
  std::vector<std::int64_t> columns(w + 1, 0);
  std::int64_t open = 0;  // boxes over the current row
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y);
    for (std::size_t e = start[row]; e < start[row + 1]; ++e) {
      const Edge& edge = edges[e];
      columns[static_cast<std::size_t>(edge.x0)] += edge.delta;
      columns[static_cast<std::size_t>(edge.x1)] -= edge.delta;
      open += edge.delta;
    }
    if (open == 0) continue;
    std::uint8_t* out = mask.data() + row * w;
    std::int64_t covering = 0;
    for (std::size_t x = 0; x < w; ++x) {
      covering += columns[x];
      out[x] = covering > 0 ? kInside : 0;
    }
  }
  return mask;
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

// Whether ink added inside the areas touches what the signed page drew there so that it cannot
// be read as it was: for each shape of the signed page's ink inside the areas (pixels joined side
// by side or corner to corner), the share of the paper around it, inside the areas, that the
// current page darkened. Each pixel is looked at for one shape only.
bool ShapesCovered(const DrawnImage& current, const DrawnImage& signedImage,
                   std::vector<std::uint8_t>& mask) {
  const int w = current.width, h = current.height;
  const auto level = [](const DrawnImage& image, int x, int y) {
    return Luminance(PixelAt(image.data + static_cast<std::size_t>(y) * image.bytesPerRow, x));
  };
  const auto index = [w](int x, int y) {
    return static_cast<std::uint32_t>(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                      static_cast<std::size_t>(x));
  };
  std::vector<std::uint32_t> stack;
  std::vector<std::uint32_t> counted;  // the paper pixels counted for the current shape
  for (int sy = 0; sy < h; ++sy) {
    for (int sx = 0; sx < w; ++sx) {
      std::uint8_t& first = mask[index(sx, sy)];
      if (first != kInside || level(signedImage, sx, sy) >= kInkLevel) continue;
      int surround = 0, covered = 0;
      int left = sx, right = sx, top = sy, bottom = sy;
      first |= kShaped;
      stack.assign(1, index(sx, sy));
      while (!stack.empty()) {
        const std::uint32_t at = stack.back();
        stack.pop_back();
        const int x = static_cast<int>(at % static_cast<std::uint32_t>(w));
        const int y = static_cast<int>(at / static_cast<std::uint32_t>(w));
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const std::uint32_t near = index(nx, ny);
            std::uint8_t& marks = mask[near];
            if (!(marks & kInside)) continue;
            const int signedLevel = level(signedImage, nx, ny);
            if (signedLevel < kInkLevel) {
              if (!(marks & kShaped)) {
                marks |= kShaped;
                stack.push_back(near);
              }
            } else if (!(marks & kCounted)) {
              marks |= kCounted;
              counted.push_back(near);
              ++surround;
              if (signedLevel - level(current, nx, ny) > kInkTolerance) ++covered;
            }
          }
        }
      }
      for (const std::uint32_t at : counted) mask[at] &= static_cast<std::uint8_t>(~kCounted);
      counted.clear();
      const bool glyph = right - left < kGlyphSize && bottom - top < kGlyphSize;
      if (glyph && covered >= kFewestCoveredAtAGlyph) return true;
      if (covered >= kFewestCoveredPixels &&
          static_cast<double>(covered) >= kMostSurroundCovered * surround) {
        return true;
      }
    }
  }
  return false;
}

// Readers that build a widget's look themselves write the field's value into its rectangle at
// a size that fills it: next to a glyph even a sliver of it reads as a stroke of that glyph (a
// minus in the gap before an amount). So the area where they write, and this much around it,
// must be paper the signed page leaves blank.
constexpr double kBlankMarginPoints = 12;

// Whether the signed page draws ink anywhere in `boxes`: ink in its image, or anywhere in
// `builtBoxes`, where other readers draw what poppler does not. Two masks, one sweep each: the
// cost is the page's and the boxes', not their product.
bool InkUnder(const DrawnImage& signedImage, const std::vector<PixelBox>& boxes,
              const std::vector<PixelBox>& builtBoxes) {
  if (boxes.empty()) return false;
  const int width = signedImage.width, height = signedImage.height;
  const std::vector<std::uint8_t> mask = InsideMask(boxes, width, height);
  std::vector<std::uint8_t> built;
  if (!builtBoxes.empty()) built = InsideMask(builtBoxes, width, height);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row =
        signedImage.data + static_cast<std::size_t>(y) * signedImage.bytesPerRow;
    const std::size_t from = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    const std::uint8_t* inside = mask.data() + from;
    const std::uint8_t* drawn = built.empty() ? nullptr : built.data() + from;
    for (int x = 0; x < width; ++x) {
      if (!inside[x]) continue;
      if ((drawn && drawn[x]) || Luminance(PixelAt(row, x)) < kInkLevel) return true;
    }
  }
  return false;
}

struct PageFindings {
  bool pixels = false;
  bool inkRemoved = false;
};

// Both images are of the same size.
PageFindings ComparePixels(const DrawnImage& current, const DrawnImage& signedImage,
                           const std::vector<PixelBox>& boxes) {
  PageFindings found;
  const int width = current.width, height = current.height;
  std::vector<std::uint8_t> mask;
  if (!boxes.empty()) mask = InsideMask(boxes, width, height);
  for (int y = 0; y < height && !(found.pixels && found.inkRemoved); ++y) {
    const unsigned char* a = current.data + static_cast<std::size_t>(y) * current.bytesPerRow;
    const unsigned char* b =
        signedImage.data + static_cast<std::size_t>(y) * signedImage.bytesPerRow;
    if (mask.empty()) {
      if (!SameBytes(a, b, 0, width)) found.pixels = true;
      continue;
    }
    const std::uint8_t* inside =
        mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    // The row in runs of pixels outside and inside the areas.
    for (int x = 0; x < width;) {
      const std::uint8_t kind = inside[x];
      int end = x + 1;
      while (end < width && inside[end] == kind) ++end;
      if (kind == 0) {
        if (!found.pixels && !SameBytes(a, b, x, end)) found.pixels = true;
      } else if (!found.inkRemoved && InkLost(a, b, x, end)) {
        found.inkRemoved = true;
      }
      x = end;
    }
  }
  if (!found.inkRemoved && !mask.empty()) {
    found.inkRemoved = ShapesCovered(current, signedImage, mask);
  }
  return found;
}

// An image as poppler draws a page of geometry `g`: of the size computed beforehand (give or
// take the rounding of a side that falls on a half pixel).
bool Drawn(const DrawnImage& image, const PageGeometry& g) {
  return image.valid() && std::abs(image.width - g.width) <= 1 &&
         std::abs(image.height - g.height) <= 1;
}

std::string Plural(std::int64_t count, const char* unit) {
  return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

std::string Whole(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

const char* DrawingName(PageDrawing drawing) {
  return drawing == PageDrawing::kPrint ? " as printed" : "";
}

// The ink areas by page: the areas of page n at [n - 1]; an area of a page the document lacks
// is dropped. Sorted out once, so that each page's work is its own areas'.
std::vector<std::vector<InkArea>> AreasByPage(const std::vector<InkArea>& areas, int pages) {
  std::vector<std::vector<InkArea>> byPage(static_cast<std::size_t>(std::max(pages, 0)));
  for (const InkArea& area : areas) {
    if (area.page >= 1 && area.page <= pages) {
      byPage[static_cast<std::size_t>(area.page - 1)].push_back(area);
    }
  }
  return byPage;
}

// The geometry of one page of both documents, as the screen's reading gives it.
struct PagePair {
  PageGeometry current, signedPage;
};

// Whether the print reading of a page (which tells the crop box, and of the turn only whether
// it swaps the sides) agrees with the screen's.
bool AgreesWith(const DrawnPageBox& print, const PageGeometry& screen) {
  if (print.x1 != screen.x1 || print.y1 != screen.y1 || print.x2 != screen.x2 ||
      print.y2 != screen.y2) {
    return false;
  }
  const bool square = screen.x2 - screen.x1 == screen.y2 - screen.y1;
  const bool swapped = screen.rotation == 90 || screen.rotation == 270;
  return square || swapped == (print.rotation == 90);
}

// The pixels the comparison would draw of each document: those of every page both have that is
// drawn at one size in both, as the screen's reading gives them.
double PixelsToDraw(DrawableDocument& current, DrawableDocument& signedDoc, double scale) {
  double pixels = 0;
  const int common = std::min(current.pages(), signedDoc.pages());
  for (int index = 0; index < common; ++index) {
    const std::unique_ptr<DrawablePage> currentPage = current.Page(index);
    const std::unique_ptr<DrawablePage> signedPage = signedDoc.Page(index);
    if (!currentPage || !signedPage) continue;
    const PageGeometry cg = GeometryOf(currentPage->box(), scale);
    const PageGeometry sg = GeometryOf(signedPage->box(), scale);
    if (cg.finite && sg.finite && SameDrawnSize(cg, sg)) pixels += cg.width * cg.height;
  }
  return pixels;
}

// Compares the pages as `drawing` draws them; false with `result.problem` set when it has to
// stop. The screen's drawing comes first and keeps each page's geometry in `geometry`, which the
// print's uses: poppler's print frontend does not tell a page's turn. A page whose size differs
// is named once, by the screen's drawing.
bool ComparePages(PageDrawing drawing, DrawableDocument& current, DrawableDocument& signedDoc,
                  const std::vector<std::vector<InkArea>>& areasByPage,
                  const std::vector<std::vector<InkArea>>& blankByPage,
                  const std::vector<std::vector<InkArea>>& builtByPage,
                  const PageDrawLimits& limits, std::vector<PagePair>& geometry,
                  DrawnPageComparison& result) {
  const double scale = limits.dpi / 72.0;
  const int common = std::min(current.pages(), signedDoc.pages());
  const bool screen = drawing == PageDrawing::kScreen;
  if (screen) {
    geometry.assign(static_cast<std::size_t>(std::max(common, 0)), PagePair{});
  } else if (geometry.size() != static_cast<std::size_t>(std::max(common, 0))) {
    result.problem = "poppler counts the pages otherwise in print";
    return false;
  }
  const std::string as = DrawingName(drawing);
  for (int index = 0; index < common; ++index) {
    const int number = index + 1;
    const std::unique_ptr<DrawablePage> currentPage = current.Page(index);
    const std::unique_ptr<DrawablePage> signedPage = signedDoc.Page(index);
    if (!currentPage || !signedPage) {
      result.problem = "poppler cannot read page " + std::to_string(number) + as;
      return false;
    }
    PagePair& pair = geometry[static_cast<std::size_t>(index)];
    if (screen) {
      pair.current = GeometryOf(currentPage->box(), scale);
      pair.signedPage = GeometryOf(signedPage->box(), scale);
    } else if (!pair.current.finite || !pair.signedPage.finite ||
               !SameDrawnSize(pair.current, pair.signedPage)) {
      continue;  // named by the screen's drawing
    } else if (!AgreesWith(currentPage->box(), pair.current) ||
               !AgreesWith(signedPage->box(), pair.signedPage)) {
      result.problem =
          "poppler reads the size of page " + std::to_string(number) + " otherwise in print";
      return false;
    }
    const PageGeometry& cg = pair.current;
    const PageGeometry& sg = pair.signedPage;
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
    const int width = static_cast<int>(cg.width), height = static_cast<int>(cg.height);
    const DrawnImage currentImage = currentPage->Draw(limits.dpi, width, height);
    const DrawnImage signedImage = signedPage->Draw(limits.dpi, width, height);
    if (!Drawn(currentImage, cg) || !Drawn(signedImage, sg)) {
      result.problem = "poppler did not draw page " + std::to_string(number) + as + " at its size";
      return false;
    }
    if (currentImage.width != signedImage.width || currentImage.height != signedImage.height) {
      if (screen) {
        result.differences.push_back({DrawnPageDifference::Kind::kPageSize, number});
        // The print's drawing, of the size computed, would compare pages the screen shows at
        // other sizes: named once is enough.
        pair.signedPage.finite = false;
      }
      continue;
    }
    const std::vector<PixelBox> boxes =
        AreasInPixels(areasByPage[static_cast<std::size_t>(index)], cg, scale, currentImage.width,
                      currentImage.height);
    const PageFindings found = ComparePixels(currentImage, signedImage, boxes);
    if (found.pixels) {
      result.differences.push_back({DrawnPageDifference::Kind::kPixels, number, drawing});
    }
    if (found.inkRemoved) {
      result.differences.push_back({DrawnPageDifference::Kind::kInkRemoved, number, drawing});
    }
    const std::vector<PixelBox> blank =
        AreasInPixels(blankByPage[static_cast<std::size_t>(index)], cg, scale, signedImage.width,
                      signedImage.height, static_cast<int>(std::ceil(kBlankMarginPoints * scale)));
    const std::vector<PixelBox> built =
        blank.empty() ? std::vector<PixelBox>()
                      : AreasInPixels(builtByPage[static_cast<std::size_t>(index)], sg, scale,
                                      signedImage.width, signedImage.height);
    if (InkUnder(signedImage, blank, built)) {
      result.differences.push_back({DrawnPageDifference::Kind::kNotBlank, number, drawing});
    }
  }
  return true;
}

struct OpenedPair {
  OpenedDocument current, signedRevision;
  bool ok() const { return current.document && signedRevision.document; }
};

OpenedPair Open(std::string_view current, std::string_view signedRevision, PageDrawing drawing) {
  OpenedPair pair;
  const std::string as = DrawingName(drawing);
  pair.current = OpenForDrawing(current, drawing, "current document" + as);
  if (pair.current.document) {
    pair.signedRevision = OpenForDrawing(signedRevision, drawing, "signed revision" + as);
  }
  return pair;
}

DrawnPageComparison Compare(std::string_view current, std::string_view signedRevision,
                            const std::vector<InkArea>& inkAreas,
                            const std::vector<InkArea>& blankAreas,
                            const std::vector<InkArea>& builtAreas, const PageDrawLimits& limits) {
  DrawnPageComparison result;
  if (limits.dpi < 1 || limits.dpi > kMaxDpi || limits.maxPages < 1 ||
      limits.maxPixelsPerPage < 1 || limits.maxPixelsPerPage > kMaxPixelsAtAll ||
      limits.maxPixelsPerDocument < 1) {
    result.problem = "the drawing limits are out of range";
    return result;
  }
  std::vector<std::vector<InkArea>> areasByPage, blankByPage, builtByPage;
  std::vector<PagePair> geometry;
  // One drawing after the other, each with its own reading of both documents, so that only two
  // readings are held at a time.
  for (const PageDrawing drawing : {PageDrawing::kScreen, PageDrawing::kPrint}) {
    const OpenedPair pair = Open(current, signedRevision, drawing);
    if (!pair.current.document) {
      result.problem = pair.current.problem;
      return result;
    }
    const int pages = pair.current.document->pages();
    if (drawing == PageDrawing::kScreen) result.pages = pages;
    if (!pair.signedRevision.document) {
      result.problem = pair.signedRevision.problem;
      return result;
    }
    const int signedPages = pair.signedRevision.document->pages();
    if (pages > limits.maxPages || signedPages > limits.maxPages) {
      result.problem = "the documents have " + Plural(pages, "page") + " and " +
                       Plural(signedPages, "page") + ", more than the limit of " +
                       std::to_string(limits.maxPages);
      return result;
    }
    if (drawing == PageDrawing::kScreen) {
      if (pages != signedPages) {
        result.differences.push_back({DrawnPageDifference::Kind::kPageCount, 0});
      }
      // What all the pages would cost is told before the first is drawn: pages whose size
      // multiplies with their number (many large pages that share one content stream make a
      // small file) are not drawn for minutes to find that out.
      const double pixels =
          PixelsToDraw(*pair.current.document, *pair.signedRevision.document, limits.dpi / 72.0);
      if (pixels > static_cast<double>(limits.maxPixelsPerDocument)) {
        result.problem = "the pages come to " + Whole(pixels) + " pixels at " +
                         std::to_string(limits.dpi) + " dpi, more than the limit of " +
                         std::to_string(limits.maxPixelsPerDocument) +
                         " for a document; none was compared";
        return result;
      }
      areasByPage = AreasByPage(inkAreas, pages);
      blankByPage = AreasByPage(blankAreas, pages);
      builtByPage = AreasByPage(builtAreas, pages);
    } else if (pages != result.pages) {
      // Both frontends read the document with the same core; should they part, nothing
      // vouches for either.
      result.problem = "poppler counts " + Plural(result.pages, "page") + " on screen and " +
                       Plural(pages, "page") + " in print";
      return result;
    }
    if (!ComparePages(drawing, *pair.current.document, *pair.signedRevision.document, areasByPage,
                      blankByPage, builtByPage, limits, geometry, result)) {
      return result;
    }
  }
  result.compared = true;
  return result;
}

// The differences in page order, whether or not the comparison got through: on one page the
// screen's findings before the print's.
void InPageOrder(DrawnPageComparison& result) {
  std::stable_sort(
      result.differences.begin(), result.differences.end(),
      [](const DrawnPageDifference& a, const DrawnPageDifference& b) { return a.page < b.page; });
}

}  // namespace

void KeepPageImagesInTheHeap() {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

DrawnPageComparison CompareDrawnPages(std::string_view current, std::string_view signedRevision,
                                      const std::vector<InkArea>& inkAreas,
                                      const PageDrawLimits& limits,
                                      const std::vector<InkArea>& blankAreas,
                                      const std::vector<InkArea>& signedBuiltAreas) {
  try {
    DrawnPageComparison result =
        Compare(current, signedRevision, inkAreas, blankAreas, signedBuiltAreas, limits);
    InPageOrder(result);
    return result;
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
