// Page rotation, page size and field bounds in the two origins, and the view rectangle that
// the integrity check builds from them, checked against where poppler draws the field.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/pdflib/pdf_library_binding.h"
#include "tests/pdflib/pdflib_test_support.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdflibtest;

struct ExpectedGeometry {
  const char* title;
  int page;
  int rotation;
  double width, height;               // the page's visible area, unrotated
  double left, topDown, topUp, w, h;  // bounds: origin 1 top, origin 3 top
};

// rotated.pdf: media box 600 x 800 for all pages; page 3 crops to [10 20 590 780]; page 4's
// crop box is wider than its media box and so is clipped to it.
const ExpectedGeometry kGeometry[] = {
    {"Rot90", 1, 90, 600, 800, 100, 540, 260, 200, 60},
    {"Rot270", 2, 270, 600, 800, 50, 710, 90, 100, 30},
    {"Neg90Crop", 3, 270, 580, 760, 90, 630, 130, 100, 50},
    {"FlatClipped", 4, 0, 600, 800, 300, 240, 560, 100, 60},
    {"Rot180", 5, 180, 600, 800, 20, 720, 80, 100, 50},
};

TEST(Geometry, BoundsRotationAndPageSizeOfEachFieldsPage) {
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(Fixture("rotated.pdf")), 1);
  ASSERT_EQ(lib.FormFieldCount(), 5);
  // Ask in reverse order, so each answer must come from the field's own page.
  for (int i = 5; i >= 1; --i) {
    const auto& e = kGeometry[i - 1];
    SCOPED_TRACE(e.title);
    EXPECT_EQ(pdflib::ToUtf8(lib.FormFieldTitle(i)), e.title);
    EXPECT_EQ(lib.FormFieldPage(i), e.page);
    EXPECT_EQ(lib.PageRotation(), e.rotation);
    EXPECT_DOUBLE_EQ(lib.PageWidth(), e.width);
    EXPECT_DOUBLE_EQ(lib.PageHeight(), e.height);
    ASSERT_EQ(lib.SetOrigin(1), 1);
    EXPECT_DOUBLE_EQ(lib.FormFieldBound(i, DPL_BOUND_LEFT), e.left);
    EXPECT_DOUBLE_EQ(lib.FormFieldBound(i, DPL_BOUND_TOP), e.topDown);
    EXPECT_DOUBLE_EQ(lib.FormFieldBound(i, DPL_BOUND_WIDTH), e.w);
    EXPECT_DOUBLE_EQ(lib.FormFieldBound(i, DPL_BOUND_HEIGHT), e.h);
    ASSERT_EQ(lib.SetOrigin(3), 1);
    EXPECT_DOUBLE_EQ(lib.FormFieldBound(i, DPL_BOUND_LEFT), e.left);
    EXPECT_DOUBLE_EQ(lib.FormFieldBound(i, DPL_BOUND_TOP), e.topUp);
    EXPECT_DOUBLE_EQ(lib.FormFieldBound(i, DPL_BOUND_WIDTH), e.w);
    EXPECT_DOUBLE_EQ(lib.FormFieldBound(i, DPL_BOUND_HEIGHT), e.h);
    EXPECT_EQ(lib.FormFieldBound(i, 4), 0.0);
  }
}

TEST(Geometry, UnknownOriginIsRefusedAndKeepsTheOrigin) {
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(Fixture("rotated.pdf")), 1);
  ASSERT_EQ(lib.SetOrigin(1), 1);
  EXPECT_EQ(lib.SetOrigin(2), 0);
  EXPECT_EQ(lib.SetOrigin(-1), 0);
  EXPECT_DOUBLE_EQ(lib.FormFieldBound(1, DPL_BOUND_TOP), 540);
}

TEST(Geometry, UnsignedFieldsKeepTheirRectangleNormalised) {
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(Fixture("fields.pdf")), 1);
  // Sig2 is written [300 50 250 100] on page 2, 595 x 842.
  ASSERT_EQ(lib.SetOrigin(1), 1);
  EXPECT_DOUBLE_EQ(lib.FormFieldBound(2, DPL_BOUND_LEFT), 250);
  EXPECT_DOUBLE_EQ(lib.FormFieldBound(2, DPL_BOUND_TOP), 742);
  EXPECT_DOUBLE_EQ(lib.FormFieldBound(2, DPL_BOUND_WIDTH), 50);
  EXPECT_DOUBLE_EQ(lib.FormFieldBound(2, DPL_BOUND_HEIGHT), 50);
  EXPECT_DOUBLE_EQ(lib.PageHeight(), 842);
}

// The view rectangle of the integrity check (left, top, right, bottom on the page as shown,
// top-left origin, y down), built from the library's answers exactly as that check builds it.
struct ViewRect {
  int left, top, right, bottom;
};

ViewRect fieldViewRect(pdflib::PdfLibraryBinding& lib, int i) {
  auto bound = [&](int edge) { return static_cast<int>(lib.FormFieldBound(i, edge)); };
  lib.SetOrigin(1);
  const int rotation = lib.PageRotation();
  ViewRect r{};
  if (rotation != 90 && rotation != 270) {
    r.left = bound(0);
    r.top = bound(1);
    r.right = r.left + bound(2);
    r.bottom = r.top + std::abs(bound(3));
    return r;
  }
  const int b0 = bound(0);
  lib.SetOrigin(3);
  const int b1 = bound(1), b2 = bound(2), b3 = bound(3);
  if (rotation == 90) {
    r.left = b1 - b3;
    r.top = b0;
    r.right = r.left + b3;
    r.bottom = b0 + b2;
  } else {
    r.left = static_cast<int>(lib.PageHeight()) - b1;
    r.top = static_cast<int>(lib.PageWidth()) - b0 - b2;
    r.right = r.left + b3;
    r.bottom = r.top + b2;
  }
  return r;
}

// A binary PGM (P5) image: width, height and one grey byte per pixel.
struct Grey {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Grey readPgm(const std::filesystem::path& file) {
  auto bytes = testsupport::ReadFile(file);
  std::string head(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 64));
  Grey g;
  int max = 0, consumed = 0;
  if (std::sscanf(head.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &max, &consumed) != 3) {
    return g;
  }
  g.pixels.assign(bytes.begin() + consumed + 1, bytes.end());
  return g;
}

// Each page of rotated.pdf paints its field black. Rendered at 72 dpi by poppler (the
// renderer of the document view), showing the crop box as viewers do, the view rectangle must
// cover exactly the black area.
TEST(Geometry, ViewRectangleCoversTheFieldAsPopplerShowsIt) {
  testsupport::ScratchDir dir("pdflib-render");
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(Fixture("rotated.pdf")), 1);
  for (int i = 1; i <= 4; ++i) {  // rotations 90, 270, -90 with a crop box, 0 clipped
    SCOPED_TRACE(kGeometry[i - 1].title);
    const int page = lib.FormFieldPage(i);
    const ViewRect r = fieldViewRect(lib, i);
    const auto prefix = dir / ("page" + std::to_string(page));
    ASSERT_EQ(testsupport::RunCommand("pdftoppm -cropbox -gray -r 72 -f " + std::to_string(page) +
                                      " -l " + std::to_string(page) + " -singlefile " +
                                      testsupport::ShellQuote(Fixture("rotated.pdf").string()) +
                                      " " + testsupport::ShellQuote(prefix.string())),
              0);
    const Grey g = readPgm(prefix.string() + ".pgm");
    ASSERT_GT(g.width, 0);
    // Inside, two pixels in from each edge: black. Outside, three pixels off each edge: white.
    EXPECT_LT(g.at(r.left + 2, r.top + 2), 64);
    EXPECT_LT(g.at(r.right - 3, r.bottom - 3), 64);
    EXPECT_LT(g.at((r.left + r.right) / 2, (r.top + r.bottom) / 2), 64);
    EXPECT_GT(g.at(r.left - 3, (r.top + r.bottom) / 2), 192);
    EXPECT_GT(g.at(r.right + 2, (r.top + r.bottom) / 2), 192);
    EXPECT_GT(g.at((r.left + r.right) / 2, r.top - 3), 192);
    EXPECT_GT(g.at((r.left + r.right) / 2, r.bottom + 2), 192);
  }
}

}  // namespace
