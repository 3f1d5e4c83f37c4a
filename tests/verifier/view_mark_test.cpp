// Where the document view marks a signature: the rectangles that a component signature, a TIFF
// signature, a content-signing field and a PDF signature field on a page of each rotation give
// (read from documents of tests/fixtures/make_hostile_sources.py as the verifier reads them: far
// off the page, covering far more than it, corners swapped, and ordinary ones) turned into
// pixels of a laid-out page at every scale the view uses, and where a content-signing field's
// widgets are marked. Built in the sanitizer build, where no edge may overflow.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/components/grennix/grennix.h"
#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "platform/controls/core/box_placement.h"
#include "platform/controls/core/page_mark.h"
#include "platform/pdflib/component_signatures.h"
#include "platform/pdflib/dpl.h"
#include "tests/support/test_support.h"
#include "tests/verifier/source_fixtures.h"
#include "verifier/core/field_view_rect.h"
#include "verify/content_signing/content_signature.h"
#include "verify/drawing/widget_drawing.h"
#include "verify/pdf/pdf_revision_reader.h"

namespace {

using namespace verifiertest;

// A rectangle as the verifier hands it to the view, with its page's size in document units.
struct Mark {
  std::string name;
  Rect32 rect;
  bool onPage = false;
  double pageWidth = 0, pageHeight = 0;
};

void ReadKind(const std::string& prefix, std::vector<Mark>& marks, std::size_t first) {
  std::istringstream page(HostileValue(prefix + ".page"));
  double width = 0, height = 0;
  page >> width >> height;
  for (std::size_t i = first; i < marks.size(); ++i) {
    std::istringstream fact(HostileValue(prefix + "." + std::to_string(i - first)));
    std::string where;
    fact >> marks[i].name >> where;
    marks[i].name = prefix + " " + marks[i].name;
    marks[i].onPage = where == "on";
    marks[i].pageWidth = width;
    marks[i].pageHeight = height;
  }
}

// PDF signature fields: each field's bounds read through the PDF library as the verifier reads
// them to mark the field (the rotation of the field's page, the left edge with origin 1, the
// others with origin 3 on a page turned by 90 or 270 degrees), then its place in the view.
void ReadSignatureFields(std::vector<Mark>& marks) {
  const int library = DPLCreateLibrary();
  const std::u16string path = HostileFile("extreme-fields.pdf").u16string();
  EXPECT_EQ(DPLLoadFromFile(library, path.c_str(), u""), 1);
  const int count = DPLFormFieldCount(library);
  EXPECT_EQ(count, HostileNumber("extreme-field.count"));
  for (int i = 1; i <= count; ++i) {
    std::istringstream fact(HostileValue("extreme-field." + std::to_string(i - 1)));
    Mark mark;
    std::string where;
    int pageRotation = -1;
    fact >> mark.name >> where >> pageRotation;
    mark.name = "extreme-field " + mark.name;
    mark.onPage = where == "on";
    std::istringstream shown(HostileValue("extreme-field.page." + std::to_string(pageRotation)));
    shown >> mark.pageWidth >> mark.pageHeight;

    EXPECT_EQ(DPLGetFormFieldType(library, i), DPL_FIELD_SIGNATURE) << mark.name;
    DPLSetOrigin(library, DPL_ORIGIN_TOP_LEFT);
    EXPECT_GE(DPLGetFormFieldPage(library, i), 1) << mark.name;
    const int rotation = DPLPageRotation(library);
    EXPECT_EQ(rotation, pageRotation) << mark.name;
    dokmora::FieldBounds bounds;
    bounds.left = DPLGetFormFieldBound(library, i, DPL_BOUND_LEFT);
    if (rotation == 90 || rotation == 270) DPLSetOrigin(library, DPL_ORIGIN_BOTTOM_LEFT_ALT);
    bounds.top = DPLGetFormFieldBound(library, i, DPL_BOUND_TOP);
    bounds.width = DPLGetFormFieldBound(library, i, DPL_BOUND_WIDTH);
    bounds.height = DPLGetFormFieldBound(library, i, DPL_BOUND_HEIGHT);
    const std::optional<Rect32> rect =
        dokmora::FieldViewRect(rotation, bounds, DPLPageWidth(library), DPLPageHeight(library));
    EXPECT_TRUE(rect) << mark.name;
    if (!rect) continue;
    mark.rect = *rect;
    marks.push_back(mark);
  }
  DPLReleaseLibrary(library);
}

std::vector<Mark> ReadMarks() {
  std::vector<Mark> marks;
  // Component signatures: their place as the PDF signing component gives it.
  auto signatures =
      pdflib::ComponentSignatures::OpenFile(HostileFile("extreme-rects.pdf").string());
  EXPECT_TRUE(signatures);
  const int components = signatures ? signatures->Count() : 0;
  EXPECT_EQ(components, HostileNumber("extreme-pdf.count"));
  for (int i = 0; i < components; ++i) {
    pdflib::ComponentSignaturePlace place;
    EXPECT_EQ(signatures->Place(i, place), pdflib::ComponentFetch::kOk);
    EXPECT_EQ(place.page, 1);
    marks.push_back({{}, {place.left, place.top, place.right, place.bottom}});
  }
  ReadKind("extreme-pdf", marks, 0);

  // TIFF signatures: each record's rectangle as the TIFF signing component gives it.
  components::ComPtr<components::IGrennix> grennix;
  EXPECT_EQ(components::CreateInstance(components::kClsidGrennix, grennix), S_OK);
  const auto tiff = testsupport::ReadFile(HostileFile("extreme-rects.tif"));
  const std::size_t tiffFirst = marks.size();
  if (grennix && grennix->SelectPage(1) == S_OK) {
    for (std::int32_t slot = 0; slot < HostileNumber("extreme-tiff.count"); ++slot) {
      Rect32 r;
      EXPECT_EQ(grennix->GetSignatureRect(tiff, &r.left, &r.top, &r.right, &r.bottom, slot), S_OK);
      marks.push_back({{}, r});
    }
  }
  ReadKind("extreme-tiff", marks, tiffFirst);

  // Content-signing fields: the Rect of each field's record.
  const int library = DPLCreateLibrary();
  const std::u16string path = HostileFile("extreme-content-signing.pdf").u16string();
  EXPECT_EQ(DPLLoadFromFile(library, path.c_str(), u""), 1);
  const std::size_t csFirst = marks.size();
  for (int i = 1; i <= DPLFormFieldCount(library); ++i) {
    const char16_t* text = DPLGetFormFieldCSData(library, i);
    const std::u16string data = text ? text : u"";
    ContentSignature cs;
    EXPECT_GE(ParseContentSignature(data, cs), 0) << i;
    marks.push_back({{}, cs.rect});
  }
  DPLReleaseLibrary(library);
  EXPECT_EQ(static_cast<long long>(marks.size() - csFirst), HostileNumber("extreme-cs.count"));
  ReadKind("extreme-cs", marks, csFirst);
  ReadSignatureFields(marks);
  return marks;
}

TEST(ViewMark, RectanglesOfHostileDocumentsLandOnTheirPageOrNowhere) {
  const std::vector<Mark> marks = ReadMarks();
  ASSERT_FALSE(marks.empty());
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  for (const Mark& m : marks) {
    for (const double scale : {0.02, 0.5, 1.0, 96.0 / 72.0, 20.0}) {
      const auto width = static_cast<std::int32_t>(std::lround(m.pageWidth * scale));
      const auto height = static_cast<std::int32_t>(std::lround(m.pageHeight * scale));
      // The first page of the view, and a page far down a long document.
      for (const std::int32_t top : {10, kMax - height - 10}) {
        SCOPED_TRACE(testing::Message() << m.name << " at scale " << scale << ", page top " << top);
        const Rect32 page{10, top, 10 + width, top + height};
        const Rect32& r = m.rect;
        const auto mark = controls::MarkOnPage(r.left, r.top, r.right, r.bottom, scale, page);
        ASSERT_EQ(mark.has_value(), m.onPage);
        if (!mark) continue;
        EXPECT_FALSE(mark->IsEmpty());
        EXPECT_GE(mark->left, page.left);
        EXPECT_GE(mark->top, page.top);
        EXPECT_LE(mark->right, page.right);
        EXPECT_LE(mark->bottom, page.bottom);
        // Corners in either order mark the same pixels.
        EXPECT_EQ(mark, controls::MarkOnPage(r.right, r.bottom, r.left, r.top, scale, page));
        // The scaled rectangle in page pixels, in floating point.
        const double x0 = std::min<double>(r.left, r.right) * scale;
        const double x1 = std::max<double>(r.left, r.right) * scale;
        const double y0 = std::min<double>(r.top, r.bottom) * scale;
        const double y1 = std::max<double>(r.top, r.bottom) * scale;
        if (x0 <= 0 && y0 <= 0 && x1 >= width && y1 >= height) {
          EXPECT_EQ(*mark, page) << "it covers the page";
        }
        if (x0 >= 0 && y0 >= 0 && x1 <= width && y1 <= height) {
          // Inside the page: from the pixel the near edge falls in to the one the far edge ends.
          EXPECT_LE(mark->left - page.left, x0);
          EXPECT_GT(mark->left - page.left + 1, x0);
          EXPECT_GE(mark->right - page.left, x1);
          EXPECT_LT(mark->right - page.left - 1, x1);
          EXPECT_LE(mark->top - page.top, y0);
          EXPECT_GE(mark->bottom - page.top, y1);
        }
      }
    }
  }
}

TEST(ViewMark, NothingForAnEmptyPageOrAScaleThatIsNoNumber) {
  const Rect32 page{10, 10, 110, 210};
  EXPECT_TRUE(controls::MarkOnPage(0, 0, 50, 50, 1.0, page));
  EXPECT_FALSE(controls::MarkOnPage(0, 0, 50, 50, 1.0, Rect32{10, 10, 10, 210}));
  for (const double scale : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(controls::MarkOnPage(0, 0, 50, 50, scale, page)) << scale;
  }
  EXPECT_FALSE(controls::MarkOnPage(std::nan(""), 0, 50, 50, 1.0, page));
  // A mark of no width marks nothing.
  EXPECT_FALSE(controls::MarkOnPage(20, 0, 20, 50, 1.0, page));
}

// Where a message box goes so that the mark stays in sight: where it stands anyway when it
// leaves the mark uncovered; else beside the mark, on the screen, nearest where it would stand;
// with no room beside, covering the least of the mark. Marks from a document may lie anywhere.
TEST(PlaceBeside, TheBoxLeavesTheMarkInSight) {
  const Rect32 screen{0, 0, 1280, 900};
  auto covers = [](controls::Point32 at, int w, int h, const Rect32& mark) {
    return at.x < mark.right && at.x + w > mark.left && at.y < mark.bottom && at.y + h > mark.top;
  };
  struct Case {
    const char* what;
    Rect32 mark;
    controls::Point32 preferred;
    controls::Point32 expected;
  } cases[] = {
      // Uncovered where it stands: it stays.
      {"apart", {10, 10, 100, 60}, {400, 300}, {400, 300}},
      // Under the box's middle: below it, the nearest place beside it.
      {"under", {500, 400, 620, 440}, {400, 300}, {400, 452}},
      // Too tall for a place above or below: to its right, at the same height.
      {"tall", {500, 100, 620, 800}, {400, 300}, {632, 300}},
      // The same near the right edge of the screen: to its left.
      {"right edge", {900, 100, 1100, 800}, {700, 300}, {388, 300}},
      // As wide as the screen: below it.
      {"wide", {0, 200, 1280, 300}, {400, 150}, {400, 312}},
      // Reaching from far above the screen to below its middle: above is no room, below is.
      {"from far above", {-2147483647, -2147483647, 2147483647, 500}, {400, 300}, {400, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const controls::Point32 at = controls::PlaceBeside(500, 380, c.mark, screen, c.preferred, 12);
    EXPECT_EQ(at, c.expected);
  }
  // Covering the whole screen: the least is all of it; the box stays where it would, on screen.
  const Rect32 everything{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
  EXPECT_EQ(controls::PlaceBeside(500, 380, everything, screen, {400, 300}, 12),
            (controls::Point32{400, 300}));
  // No room beside: as little of the mark covered as the screen allows.
  const Rect32 middle{300, 200, 980, 700};
  const controls::Point32 least = controls::PlaceBeside(500, 380, middle, screen, {390, 260}, 12);
  EXPECT_TRUE(least.x >= 0 && least.y >= 0 && least.x + 500 <= 1280 && least.y + 380 <= 900);
  EXPECT_EQ(least, (controls::Point32{780, 260}));
  // An empty mark, or a box larger than the screen.
  EXPECT_EQ(controls::PlaceBeside(500, 380, Rect32{5, 5, 5, 90}, screen, {3, 4}, 12),
            (controls::Point32{3, 4}));
  const controls::Point32 huge =
      controls::PlaceBeside(3000, 2000, {10, 10, 50, 50}, screen, {-860, -550}, 12);
  EXPECT_EQ(huge, (controls::Point32{0, 0}));
  for (const Case& c : cases) {
    EXPECT_FALSE(covers(c.expected, 500, 380, c.mark)) << c.what;
  }
}

// The box stays off its owner's controls (the button row above the document view): a place
// that meets them is no place; to the right and left of a mark the box moves below them; where
// no place is left, the view scrolls the mark so that the box fits below or above it inside the
// view, the smaller move first, the mark staying whole in the view.
TEST(PlaceBeside, TheBoxStaysOffTheControls) {
  const Rect32 screen{0, 0, 800, 800};
  const Rect32 controls{0, 0, 800, 70};
  const Rect32 view{0, 70, 800, 800};
  const int gap = 12;
  auto meets = [](controls::Point32 at, int w, int h, const Rect32& r) {
    return at.x < r.right && at.x + w > r.left && at.y < r.bottom && at.y + h > r.top;
  };

  // A signature across the page, low in the view: above it the box would cover the buttons,
  // and there is no room below or beside it.
  const Rect32 across{40, 460, 760, 560};
  const controls::Point32 middle{200, 180};
  EXPECT_EQ(controls::ClearPlace(400, 440, across, screen, middle, gap),
            (controls::Point32{200, 8}));
  EXPECT_FALSE(controls::ClearPlace(400, 440, across, screen, middle, gap, controls));
  const std::vector<std::int32_t> moves =
      controls::ScrollsMakingRoom(440, across, view, screen, gap, controls);
  // Down by 62 puts the box just below the buttons; up by 212 just above the screen's foot.
  EXPECT_EQ(moves, (std::vector<std::int32_t>{-62, 212}));
  for (const std::int32_t dy : moves) {
    SCOPED_TRACE(dy);
    const Rect32 moved{across.left, across.top - dy, across.right, across.bottom - dy};
    EXPECT_TRUE(moved.top >= view.top && moved.bottom <= view.bottom);
    const std::optional<controls::Point32> at =
        controls::ClearPlace(400, 440, moved, screen, middle, gap, controls);
    ASSERT_TRUE(at.has_value());
    EXPECT_FALSE(meets(*at, 400, 440, controls));
    EXPECT_FALSE(meets(*at, 400, 440, moved));
  }

  // A tall mark at the left: the place to its right, moved below the buttons.
  const Rect32 tall{40, 100, 300, 700};
  EXPECT_EQ(controls::ClearPlace(400, 300, tall, screen, {200, 20}, gap),
            (controls::Point32{312, 20}));
  EXPECT_EQ(controls::ClearPlace(400, 300, tall, screen, {200, 20}, gap, controls),
            (controls::Point32{312, 70}));

  // Nowhere to go even so: the least of the mark covered, below the buttons where the box fits
  // there, else as without them.
  const controls::Point32 big =
      controls::PlaceBeside(700, 700, across, screen, middle, gap, controls);
  EXPECT_GE(big.y, controls.bottom);
  EXPECT_LE(big.y + 700, screen.bottom);
  const controls::Point32 huge =
      controls::PlaceBeside(700, 780, across, screen, middle, gap, controls);
  EXPECT_EQ(huge, controls::PlaceBeside(700, 780, across, screen, middle, gap));

  // No move makes room: a mark as tall as the view, an empty view, a mark already with room.
  EXPECT_TRUE(
      controls::ScrollsMakingRoom(300, {40, 80, 760, 790}, view, screen, gap, controls).empty());
  EXPECT_TRUE(controls::ScrollsMakingRoom(440, across, Rect32{}, screen, gap, controls).empty());
  EXPECT_TRUE(
      controls::ScrollsMakingRoom(100, {40, 300, 760, 340}, view, screen, gap, controls).empty());
  // Edges at the int32 extremes stay in range.
  const Rect32 far{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
  EXPECT_TRUE(controls::ScrollsMakingRoom(440, far, view, screen, gap, controls).empty());
  EXPECT_FALSE(controls::ClearPlace(400, 440, far, screen, middle, gap, controls));
}

}  // namespace

// A content-signing field's widgets are marked from the revision reader's reading of them: a
// widget that is its field's only one lies where the library's bounds put the field, on pages
// turned by 90, 270, -90 (with a crop box) and 180 degrees and on one whose crop box is wider
// than its media box (rotated.pdf).
TEST(ViewMark, AWidgetLiesWhereTheLibraryPutsItsField) {
  const std::filesystem::path document = FieldDir() / "rotated.pdf";
  const std::unique_ptr<PdfRevisionReader> file = PdfRevisionReader::Open(document);
  ASSERT_TRUE(file && file->complete());
  const int library = DPLCreateLibrary();
  const std::u16string path = document.u16string();
  ASSERT_EQ(DPLLoadFromFile(library, path.c_str(), u""), 1);
  const int count = DPLFormFieldCount(library);
  ASSERT_EQ(count, 5);
  std::set<int> rotations;
  for (int i = 1; i <= count; ++i) {
    SCOPED_TRACE(i);
    DPLSetOrigin(library, DPL_ORIGIN_TOP_LEFT);
    const int page = DPLGetFormFieldPage(library, i);
    const int rotation = DPLPageRotation(library);
    rotations.insert(rotation);
    dokmora::FieldBounds bounds;
    bounds.left = DPLGetFormFieldBound(library, i, DPL_BOUND_LEFT);
    if (rotation == 90 || rotation == 270) DPLSetOrigin(library, DPL_ORIGIN_BOTTOM_LEFT_ALT);
    bounds.top = DPLGetFormFieldBound(library, i, DPL_BOUND_TOP);
    bounds.width = DPLGetFormFieldBound(library, i, DPL_BOUND_WIDTH);
    bounds.height = DPLGetFormFieldBound(library, i, DPL_BOUND_HEIGHT);
    const std::optional<Rect32> field =
        dokmora::FieldViewRect(rotation, bounds, DPLPageWidth(library), DPLPageHeight(library));
    ASSERT_TRUE(field);

    // The fields are objects 40 to 44, each its own widget.
    const std::vector<WidgetPlace> widgets = FieldWidgetPlaces(*file, file->revisions(), {39 + i});
    ASSERT_EQ(widgets.size(), 1u);
    EXPECT_EQ(widgets[0].page, page);
    EXPECT_EQ(widgets[0].rotation, rotation);
    EXPECT_EQ(dokmora::WidgetViewRect(widgets[0]), field);
  }
  EXPECT_EQ(rotations, (std::set<int>{0, 90, 180, 270}));
  DPLReleaseLibrary(library);
}
