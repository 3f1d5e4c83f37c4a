// Where a PDF signature field lies in the document view, from the PDF library's bounds: the rule
// for each page rotation, worked out by hand for ordinary fields; edges beyond int32 saturate;
// no number gives no rectangle. (The bounds of real documents run through it in
// view_mark_test.cpp.)

#include "verifier/core/field_view_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using dokmora::FieldBounds;
using dokmora::FieldViewRect;

// Edges past either end of int32 are expected to stop at these two values instead of wrapping
// round.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// The bounds are written left, top, width, height, while the expected rectangle holds left, top,
// right, bottom. An empty expected value means that no rectangle may come back.
struct Case {
  const char* what;
  int rotation;
  FieldBounds bounds;
  double pageWidth, pageHeight;
  std::optional<Rect32> expected;
};

// The inputs are truncated before any sum is made, which the off-page case at 180 shows: its right
// edge is 612 + 3 = 615, where 612.5 + 3.7 cut afterwards would give 616.
TEST(FieldViewRect, EachRotationsRuleOnTruncatedBounds) {
  // Bounds 72.8, 100.6, 180.9, 60.2 and a page of 612.9 x 792.4 truncate to 72, 100, 180, 60
  // and 612 x 792.
  const FieldBounds field{72.8, 100.6, 180.9, 60.2};
  // With the truncated field, 90 gives left 100 - 60 = 40 and bottom 72 + 180 = 252. 270 swaps the
  // page's sides: left is 792 - 100 = 692 and top is 612 - 252 = 360.
  const Case cases[] = {
      {"0: as read", 0, field, 612.9, 792.4, Rect32{72, 100, 252, 160}},
      {"180: turned about the centre", 180, field, 612.9, 792.4, Rect32{360, 632, 540, 692}},
      {"90: top less height, left", 90, field, 612.9, 792.4, Rect32{40, 72, 100, 252}},
      {"270: from the page's far sides", 270, field, 612.9, 792.4, Rect32{692, 360, 752, 540}},
      {"another rotation as 0", 45, field, 612.9, 792.4, Rect32{72, 100, 252, 160}},
      {"0: the height's size counts",
       0,
       {72.8, 100.6, 180.9, -60.7},
       612,
       792,
       Rect32{72, 100, 252, 160}},
      {"toward zero, not down", 0, {-3.7, -0.5, 10.9, 4.2}, 612, 792, Rect32{-3, 0, 7, 4}},
      {"180 of a field partly off the page",
       180,
       {-3.7, -0.5, 10.9, 4.2},
       612.5,
       792.5,
       Rect32{605, 788, 615, 792}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldViewRect(c.rotation, c.bounds, c.pageWidth, c.pageHeight), c.expected) << c.what;
  }
}

TEST(FieldViewRect, EdgesBeyondInt32SaturateAndNoNumberGivesNothing) {
  // In the first case each input fits int32, but 792 + 2147483400 does not, so the sums need a
  // wider type. In the last, the infinite page height less the infinite top is no number, so
  // finding no NaN among the inputs is not enough.
  const Case cases[] = {
      {"int32 bounds whose sums are beyond it",
       270,
       {-2147483500, -2147483400, 100, 100},
       612,
       792,
       Rect32{kMax, kMax, kMax, kMax}},
      {"covering in both directions",
       0,
       {-1e10, -1e10, 2e10, 2e10},
       612,
       792,
       Rect32{kMin, kMin, kMax, kMax}},
      {"far below and right", 0, {3e9, 4e9, 10, 10}, 612, 792, Rect32{kMax, kMax, kMax, kMax}},
      {"90: wider than a double",
       90,
       {-1.7e308, 1.7e308, kInf, kInf},
       612,
       792,
       Rect32{kMin, kMin, kMax, kMax}},
      {"270: wider than a double",
       270,
       {-1.7e308, 1.7e308, kInf, kInf},
       612,
       792,
       Rect32{kMin, kMin, kMax, kMax}},
      {"180: wider than a double",
       180,
       {-1.7e308, -1.7e308, kInf, kInf},
       612,
       792,
       Rect32{kMin, kMin, kMax, kMax}},
      {"a bound that is no number", 0, {kNaN, 10, 10, 10}, 612, 792, std::nullopt},
      {"a page side that is no number", 180, {10, 10, 10, 10}, kNaN, 792, std::nullopt},
      {"a page side that is not used", 0, {10, 10, 10, 10}, kNaN, kNaN, Rect32{10, 10, 20, 20}},
      {"infinities that cancel", 270, {10, kInf, 10, 10}, 612, kInf, std::nullopt},
  };
  // An empty optional equals only another empty one, so a zero rectangle would fail the cases that
  // expect nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(FieldViewRect(c.rotation, c.bounds, c.pageWidth, c.pageHeight), c.expected) << c.what;
  }
}

}  // namespace
