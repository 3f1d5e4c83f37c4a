// The analyse window's drawing without a display: the off-screen bitmap (creation, stripes,
// compositing), each render mode drawn into an image, checked by pixel probes (a table per mode
// worked out from the drawing rules and the fixture's points), and the renderer that keeps its
// drawing, checked against whole drawings.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analyzer/analyze/dib_section.h"
#include "analyzer/analyze/sign_data_render.h"
#include "tests/analyzer/crossing_strokes.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "analyze_render_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QGuiApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QGuiApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr std::uint32_t kStripes[4] = {0xFFFFFFFFu, 0xFFF8F8FFu, 0xFFEAEAF8u, 0xFFDBDBEAu};

std::uint32_t Stripe(int x) {
  return kStripes[x % 4];
}

// ---- Off-screen bitmap ------------------------------------------------------------------------

TEST(DibSection, CreateReleaseAndStripes) {
  CDIBSection dib;
  EXPECT_FALSE(dib.IsValid());
  dib.Create(0, 10);
  EXPECT_FALSE(dib.IsValid());
  EXPECT_EQ(dib.GetDC(), nullptr);

  dib.Create(10, 3);
  ASSERT_TRUE(dib.IsValid());
  dib.FillStripeBackground();
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 10; ++x) EXPECT_EQ(dib.Pixel(x, y), Stripe(x)) << x << "," << y;
  }
  // A second Create replaces the pixels with a new, all-zero bitmap; a size of 0 keeps it.
  dib.Create(4, 5);
  EXPECT_EQ(dib.GetWidth(), 4);
  EXPECT_EQ(dib.GetHeight(), 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dib.Pixel(x, y), 0u);
  }
  dib.Create(-1, 5);
  EXPECT_EQ(dib.GetWidth(), 4);
  EXPECT_EQ(dib.Pixel(4, 0), 0u);  // outside
  dib.Release();
  dib.Release();
  EXPECT_FALSE(dib.IsValid());
  EXPECT_EQ(dib.GetWidth(), 0);
  dib.FillStripeBackground();  // does nothing on a released bitmap
  EXPECT_EQ(dib.Pixel(0, 0), 0u);
}

CDIBSection Filled(int width, int height, std::uint32_t value) {
  CDIBSection dib;
  dib.Create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) dib.SetPixel(x, y, value);
  }
  return dib;
}

TEST(DibSection, BlendsArePremultipliedSourceOver) {
  struct Case {
    std::uint32_t source, dest;
    int constant;  // -1: BlendOver
    std::uint32_t expected;
  };
  const Case cases[] = {
      {0x00123456u, 0xFF0000FFu, -1, 0xFF0000FFu},  // opacity 0 leaves the destination
      {0xFF123456u, 0xFF0000FFu, -1, 0xFF123456u},  // opacity 255 replaces it
      // Half-transparent red over opaque blue: the opacity is kept, not written as 0.
      {0x80400000u, 0xFF0000FFu, -1, 0xFF40007Fu},
      {0x80400000u, 0x00000000u, -1, 0x80400000u},
      // A source that is not properly premultiplied saturates instead of wrapping.
      {0x80FF0000u, 0xFFFF0000u, -1, 0xFFFF0000u},
      // An opaque source at half strength, and a half-transparent one.
      {0xFF800000u, 0xFF000000u, 128, 0xFF400000u},
      {0x80800000u, 0xFF000000u, 128, 0xFF400000u},
      {0x80800000u, 0xFF000000u, 255, 0xFF800000u},
      {0xFF800000u, 0xFF00FF00u, 0, 0xFF00FF00u},
      {0x00000000u, 0xFF00FF00u, 128, 0xFF00FF00u},  // a source of 0 is skipped
  };
  for (const Case& c : cases) {
    CDIBSection dest = Filled(2, 2, c.dest);
    const CDIBSection source = Filled(2, 2, c.source);
    if (c.constant < 0) {
      dest.BlendOver(source);
    } else {
      dest.BlendWithConstant(source, static_cast<std::uint8_t>(c.constant));
    }
    EXPECT_EQ(dest.Pixel(1, 1), c.expected) << std::hex << c.source << " over " << c.dest;
  }
}

TEST(DibSection, PixelOperations) {
  // Blit clips to both bitmaps; without copyAll transparent pixels are left out.
  CDIBSection dest = Filled(4, 4, 0xFF000000u);
  CDIBSection source = Filled(3, 3, 0xFF112233u);
  source.SetPixel(2, 2, 0x00FFFFFFu);
  dest.Blit(source, -1, 1, false);  // dest (x, y) = source (x + 1, y - 1)
  EXPECT_EQ(dest.Pixel(0, 1), 0xFF112233u);
  EXPECT_EQ(dest.Pixel(1, 3), 0xFF000000u);  // the transparent source pixel is left out
  EXPECT_EQ(dest.Pixel(2, 2), 0xFF000000u);  // beyond the source's right edge
  dest.Blit(source, 1, 1, true);
  EXPECT_EQ(dest.Pixel(3, 3), 0x00FFFFFFu);  // copied all the same
  EXPECT_EQ(dest.Pixel(1, 1), 0xFF112233u);

  // Hit test: the origin is subtracted first.
  QPoint point;
  dest.SetOrigin(10, 20);
  EXPECT_TRUE(dest.HitTest(12, 22, &point, 0xFF));
  EXPECT_EQ(point, QPoint(2, 2));
  EXPECT_FALSE(dest.HitTest(9, 22, &point, 0xFF));
  EXPECT_FALSE(dest.HitTest(12, 22, &point, 0x80));

  // Mark: 3 × 3 above and left of the point, clipped, red and blue swapped into pixel order.
  CDIBSection marks = Filled(5, 5, 0u);
  marks.Mark(1, 1, MakeColorRef(255, 0, 0));
  EXPECT_EQ(marks.Pixel(0, 0), 0x00FF0000u);
  EXPECT_EQ(marks.Pixel(2, 1), 0x00FF0000u);
  EXPECT_EQ(marks.Pixel(1, 2), 0u);
  marks.Mark(0, 3, MakeColorRef(255, 0, 0));  // x = 0 is refused
  EXPECT_EQ(marks.Pixel(0, 3), 0u);

  CDIBSection grey = Filled(3, 1, 0xFFFFFFFFu);
  grey.SetPixel(1, 0, 0xFF404040u);
  grey.SetPixel(2, 0, 0x00102030u);
  grey.GreyToOpacity();
  EXPECT_EQ(grey.Pixel(0, 0), 0u);
  EXPECT_EQ(grey.Pixel(1, 0), 0xBF000000u);
  EXPECT_EQ(grey.Pixel(2, 0), 0xFF102030u);

  CDIBSection border = Filled(4, 4, 0u);
  border.Border(0x40);
  EXPECT_EQ(border.Pixel(0, 2), 0xDF000000u);
  EXPECT_EQ(border.Pixel(1, 2), 0x40000000u);
  border.FillWhite();
  border.SetPixel(0, 0, 0x12345678u);
  border.WhiteToOpaque();
  EXPECT_EQ(border.Pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(border.Pixel(0, 0), 0x12345678u);

  CDIBSection copy;
  ASSERT_TRUE(copy.CopyFrom(border));
  EXPECT_EQ(copy.GetWidth(), 4);
  EXPECT_EQ(copy.Pixel(0, 0), 0x12345678u);
  EXPECT_FALSE(copy.CopySameSize(source));
  EXPECT_FALSE(copy.CopyFrom(CDIBSection()));
  EXPECT_EQ(copy.GetWidth(), 4);
}

// ---- Renderers --------------------------------------------------------------------------------

// Three horizontal strokes in a 240 × 140 image, which the fit maps one to one (screen = pad +
// 20): stroke A at y 20, stroke B (the current one) at y 70, stroke C at y 120. Each starts
// with a pen-up point at x 20; A's points are 50 apart, B's too, C's 100.
struct Scene {
  SignPointSegments content;
  QImage image;

  explicit Scene(std::int32_t pressureA = 250, std::int32_t pressureB = 450,
                 std::int32_t pressureC = 2000) {
    std::vector<_tagSIGPOINTDATA> points;
    std::uint32_t t = 0;
    auto stroke = [&](int y, int step, int count, std::int32_t pressure) {
      for (int i = 0; i < count; ++i) {
        points.push_back({i * step, y, i == 0 ? 0 : pressure, t});
        t += 10;
      }
    };
    stroke(0, 50, 5, pressureA);
    stroke(50, 50, 5, pressureB);
    stroke(100, 100, 3, pressureC);
    content.SetPoints(points.data(), points.size(), nullptr);
    content.SelectPoint(7, nullptr, nullptr);  // B at pad (100, 50): screen (120, 70)
    Reset();
  }

  void Reset() {
    CDIBSection back;
    back.Create(240, 140);
    back.FillStripeBackground();
    image = back.Image().copy();
  }

  std::uint32_t At(int x, int y) const { return image.pixel(x, y); }
  void Render(int mode, std::int32_t maxPressure = 1000) {
    Reset();
    RenderSignData(image, content, {mode, {}, maxPressure});
  }
};

constexpr std::uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) |
         (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

TEST(SignDataRender, EveryModeDrawsTheCrossHairOverTheStripes) {
  Scene scene;
  for (int mode = 0; mode <= 6; ++mode) {
    scene.Render(mode);
    EXPECT_EQ(scene.At(0, 0), Stripe(0)) << mode;
    EXPECT_EQ(scene.At(3, 139), Stripe(3)) << mode;
    // The arms: 20 pixels either side, the end pixel not drawn.
    EXPECT_EQ(scene.At(100, 70), kCrossHairPixel) << mode;
    EXPECT_EQ(scene.At(139, 70), kCrossHairPixel) << mode;
    EXPECT_EQ(scene.At(120, 50), kCrossHairPixel) << mode;
    EXPECT_EQ(scene.At(120, 89), kCrossHairPixel) << mode;
    EXPECT_NE(scene.At(120, 90), kCrossHairPixel) << mode;
  }
  // An unknown mode draws nothing else.
  scene.Render(6);
  EXPECT_EQ(scene.At(45, 20), Stripe(45));
}

TEST(SignDataRender, CurrentSegmentAndOtherSegmentsInEachMode) {
  struct Case {
    int mode;
    std::uint32_t lineA;  // between A's first two points
    std::uint32_t lineB;  // the current stroke
    std::uint32_t lineC;
  };
  const Case cases[] = {
      {kRenderPoints, kOtherLinePixel, kCurrentPixel, kOtherLinePixel},
      {kRenderBeziers, Rgb(0, 0, 0), Rgb(0, 0, 255), Rgb(0, 0, 0)},
      // Dynamic 1: A at 250 has shade 175, B at 450 shade 125, C at 2000 shade 0.
      {kRenderDynamic1, Rgb(175, 175, 175), Rgb(125, 125, 255), Rgb(0, 0, 0)},
      {kRenderDynamic2, Rgb(0, 0, 0), Rgb(0, 0, 255), Rgb(0, 0, 0)},
      // Dynamic 3 over 1000: A shade 175 - 43, B 175 - 78; C at twice the maximum wraps as a
      // byte: (175 - 350) mod 256 = 81.
      {kRenderDynamic3, Rgb(132, 132, 132), Rgb(97, 97, 255), Rgb(81, 81, 81)},
      {kRenderCardinals, Rgb(0, 0, 0), Rgb(0, 0, 255), Rgb(0, 0, 0)},
  };
  Scene scene;
  for (const Case& c : cases) {
    scene.Render(c.mode);
    EXPECT_EQ(scene.At(45, 20), c.lineA) << "mode " << c.mode;
    EXPECT_EQ(scene.At(45, 70), c.lineB) << "mode " << c.mode;
    EXPECT_EQ(scene.At(70, 120), c.lineC) << "mode " << c.mode;
  }

  // Points mode: a 3 × 3 dot on each point, blue in the current stroke.
  scene.Render(kRenderPoints);
  EXPECT_EQ(scene.At(69, 19), kOtherPointPixel);
  EXPECT_EQ(scene.At(71, 21), kOtherPointPixel);
  EXPECT_EQ(scene.At(71, 71), kCurrentPixel);
  EXPECT_EQ(scene.At(72, 72), Stripe(72));
  // No line runs from the end of one stroke to the pen-up point that starts the next.
  EXPECT_EQ(scene.At(120, 45), Stripe(120));

  // Béziers and cardinals leave out the last point of every stroke but the last one.
  for (int mode : {kRenderBeziers, kRenderCardinals}) {
    scene.Render(mode);
    EXPECT_EQ(scene.At(200, 20), Stripe(200)) << mode;
    EXPECT_EQ(scene.At(160, 20), Rgb(0, 0, 0)) << mode;
    EXPECT_EQ(scene.At(200, 120), Rgb(0, 0, 0)) << mode;  // the last stroke is whole
  }
}

// ---- Probes worked out from the drawing rules ---------------------------------------------------
//
// The fixtures below place their points so that the fit maps them one to one (an extent of exactly
// the image less its 20-pixel margins on both axes), so a point's screen position is its pad
// position plus 20. Every expected pixel is worked out here from the rules of each mode and the
// fixture's own points, never from the renderers: a pixel whose centre lies within w / 2 - 1/2 of
// a line of width w takes the line's colour, one whose centre lies w / 2 + 1/2 or farther keeps
// the stripes, and one in between is a blend of the two (the smoothing's one-pixel edge).

// The pad extents of `points`, as the fit measures them (smallest from INT_MAX, largest from 0).
bool FitsOneToOne(const std::vector<_tagSIGPOINTDATA>& points, int width, int height) {
  std::int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = 0, maxY = 0;
  for (const _tagSIGPOINTDATA& p : points) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  return minX == 0 && minY == 0 && maxX == width - 40 && maxY == height - 40;
}

struct ScreenPoint {
  int x, y;
};

ScreenPoint ScreenOf(const _tagSIGPOINTDATA& p) {
  return {p.x + 20, p.y + 20};
}

ScreenPoint Middle(ScreenPoint a, ScreenPoint b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// The pen of a pressure in the dynamics modes (and the points mode's 1-pixel lines): its width
// and its two colours.
struct BandPen {
  double width;
  std::uint32_t other;
  std::uint32_t current;
};

BandPen PenOf(int mode, std::int32_t p, std::int32_t maxPressure) {
  switch (mode) {
    case kRenderPoints:
      return {1.0, kOtherLinePixel, kCurrentPixel};
    case kRenderDynamic1: {
      // Bands of 100: width 2 + k and shade 225 - 25k; 900 and more, or negative: 11 and black.
      int shade = 225;
      double width = 11.0;
      if (p >= 1 && p <= 899) {
        width = 2 + p / 100;
        shade = 225 - 25 * (p / 100);
      } else if (p != 0) {
        shade = 0;
      }
      return {width, Rgb(shade, shade, shade), Rgb(shade, shade, 255)};
    }
    case kRenderDynamic2: {
      // Bands of 200 from 1 pixel; 800 and more, or negative: 5. Always black or blue.
      const double width = p >= 1 && p <= 799 ? 1 + p / 200 : 5.0;
      return {width, Rgb(0, 0, 0), Rgb(0, 0, 255)};
    }
    default: {
      // Dynamics 3: q = p / the side's maximum; shade 175 - trunc(175q) as a byte, width 2 + 10q.
      const double q = static_cast<double>(p) / maxPressure;
      const int shade = static_cast<std::uint8_t>(175 - static_cast<int>(std::trunc(q * 175.0)));
      return {2.0 + 10.0 * q, Rgb(shade, shade, shade), Rgb(shade, shade, 255)};
    }
  }
}

// Checks the column at `x` across a horizontal line at row `y` of `width` in `colour`: full
// colour within w / 2 - 1/2, stripes from w / 2 + 1/2, a blend in between (where the edge is
// not within a tenth of a pixel of either bound). The points mode's lines are 1-pixel lines
// without smoothing: only row y.
void ExpectLineAcross(const QImage& image, int x, int y, double width, std::uint32_t colour,
                      bool smoothed, const std::string& what) {
  for (int row = y - 15; row <= y + 15; ++row) {
    const std::uint32_t pixel = image.pixel(x, row);
    if (!smoothed) {
      EXPECT_EQ(pixel, row == y ? colour : Stripe(x)) << what << " row " << row;
      continue;
    }
    const double d = std::fabs(row + 0.5 - y);
    if (d <= width / 2 - 0.5) {
      EXPECT_EQ(pixel, colour) << what << " row " << row << " (inside)";
    } else if (d >= width / 2 + 0.5) {
      EXPECT_EQ(pixel, Stripe(x)) << what << " row " << row << " (outside)";
    } else if (d > width / 2 - 0.4 && d < width / 2 + 0.4) {
      EXPECT_NE(pixel, colour) << what << " row " << row << " (edge)";
      EXPECT_NE(pixel, Stripe(x)) << what << " row " << row << " (edge)";
    }
  }
}

// One stroke per pressure band, each a pen-up point at pad x 0 and two points at x 100 and 200
// with the band's pressure, 30 pad units apart in y; then a pen-up point alone, and a stroke whose
// last point repeats the one before with another pressure. 240 × 520 pixels.
struct BandScene {
  static constexpr int kWidth = 240, kHeight = 520;
  static constexpr std::int32_t kMaxPressure = 1000;
  static constexpr int kCurrentStroke = 5;
  // Both ends of every band of the three dynamics modes, and what lies beyond them.
  static constexpr std::int32_t kPressures[] = {1,   99,  100, 199, 200, 399,  400, 599,
                                                600, 799, 800, 899, 900, 2047, -1};
  static constexpr int kBands = static_cast<int>(std::size(kPressures));
  static constexpr std::int32_t kRepeatFirst = 150, kRepeatSecond = 50;

  std::vector<_tagSIGPOINTDATA> points;
  SignPointSegments content;
  std::size_t alone = 0;     // the pen-up point alone
  std::size_t repeated = 0;  // the point that repeats the one before

  BandScene() {
    std::uint32_t t = 0;
    auto add = [&](int x, int y, std::int32_t p) {
      points.push_back({x, y, p, t});
      t += 10;
    };
    for (int s = 0; s < kBands; ++s) {
      add(0, 30 * s, 0);
      add(100, 30 * s, kPressures[s]);
      add(200, 30 * s, kPressures[s]);
    }
    alone = points.size();
    add(200, 450, 0);
    add(0, 480, 0);
    add(100, 480, kRepeatFirst);
    repeated = points.size();
    add(100, 480, kRepeatSecond);
    content.SetPoints(points.data(), points.size(), nullptr);
    // The pen-up point that starts the current stroke: the cross-hair stays left of column 40.
    content.SelectPoint(3 * kCurrentStroke, nullptr, nullptr);
  }
};

TEST(SignDataRender, EachPressureBandDrawsItsWidthAndShade) {
  BandScene scene;
  ASSERT_TRUE(FitsOneToOne(scene.points, BandScene::kWidth, BandScene::kHeight));
  CDIBSection back;
  back.Create(BandScene::kWidth, BandScene::kHeight);
  back.FillStripeBackground();
  for (const int mode : {kRenderPoints, kRenderDynamic1, kRenderDynamic2, kRenderDynamic3}) {
    QImage image = back.Image().copy();
    RenderSignData(image, scene.content, {mode, {}, BandScene::kMaxPressure});
    for (int s = 0; s < BandScene::kBands; ++s) {
      const std::int32_t p = BandScene::kPressures[s];
      const BandPen pen = PenOf(mode, p, BandScene::kMaxPressure);
      std::uint32_t colour = s == BandScene::kCurrentStroke ? pen.current : pen.other;
      // Across the second line of the stroke, halfway between its points.
      const ScreenPoint at =
          Middle(ScreenOf(scene.points[3 * s + 1]), ScreenOf(scene.points[3 * s + 2]));
      // The points mode joins only points pressed harder than 0.
      if (mode == kRenderPoints && p <= 0) colour = Stripe(at.x);
      ExpectLineAcross(image, at.x, at.y, pen.width, colour, mode != kRenderPoints,
                       "mode " + std::to_string(mode) + " pressure " + std::to_string(p));
    }
  }
}

TEST(SignDataRender, PenUpAndRepeatedPointsGetTheirSquares) {
  BandScene scene;
  CDIBSection back;
  back.Create(BandScene::kWidth, BandScene::kHeight);
  back.FillStripeBackground();
  struct Square {
    int mode;
    int size;    // the square's side
    int offset;  // its corner lies this far up and left of the point
  };
  // Dynamics 1 and 3: 2 × 2 at (X - 2, Y - 2); dynamics 2: 1 × 1 at (X - 1, Y - 1); the points
  // mode: the 3 × 3 dot centred on the point.
  for (const Square& sq : {Square{kRenderDynamic1, 2, 2}, Square{kRenderDynamic2, 1, 1},
                           Square{kRenderDynamic3, 2, 2}, Square{kRenderPoints, 3, 1}}) {
    QImage image = back.Image().copy();
    RenderSignData(image, scene.content, {sq.mode, {}, BandScene::kMaxPressure});
    auto colourOf = [&](std::size_t i) {
      if (sq.mode == kRenderPoints) return kOtherPointPixel;
      return PenOf(sq.mode, scene.points[i].pressure, BandScene::kMaxPressure).other;
    };
    // The pen-up point alone: its square, and the stripes in the ring around it.
    const ScreenPoint alone = ScreenOf(scene.points[scene.alone]);
    const std::uint32_t colour = colourOf(scene.alone);
    const int left = alone.x - sq.offset, top = alone.y - sq.offset;
    for (int y = top - 1; y <= top + sq.size; ++y) {
      for (int x = left - 1; x <= left + sq.size; ++x) {
        const bool inside = x >= left && x < left + sq.size && y >= top && y < top + sq.size;
        EXPECT_EQ(image.pixel(x, y), inside ? colour : Stripe(x))
            << "mode " << sq.mode << " at " << x << "," << y;
      }
    }
    if (sq.mode == kRenderPoints) continue;  // its repeated point draws no line to cover
    // The repeated point: its own square in its own colour over the line that ends there.
    const ScreenPoint at = ScreenOf(scene.points[scene.repeated]);
    const std::uint32_t second = colourOf(scene.repeated);
    for (int y = at.y - sq.offset; y < at.y - sq.offset + sq.size; ++y) {
      for (int x = at.x - sq.offset; x < at.x - sq.offset + sq.size; ++x) {
        EXPECT_EQ(image.pixel(x, y), second) << "mode " << sq.mode << " at " << x << "," << y;
      }
    }
    if (sq.mode == kRenderDynamic2) {
      // The 1-pixel line ending there leaves the pixel above-left of the square alone.
      EXPECT_EQ(image.pixel(at.x - 2, at.y - 2), Stripe(at.x - 2));
    }
  }
}

// Curves: five strokes laid out so that every piece the rules call for is a straight line or
// runs straight where it is probed.
//   stroke 0 (7 points): one point before the first pen-up, then the pen-up, along y 0 at x 0,
//     30, 60, 90, then down to (90, 30), (90, 60), and its last point far right at (200, 60);
//   stroke 1 (6): along y 90 at x 0 ... 90, down to (90, 120), last point at (200, 120);
//   stroke 2 (4): (0, 150), (60, 150), (120, 150), (120, 180);
//   stroke 3 (1): the pen-up point (200, 200) alone;
//   stroke 4 (5, the last): along y 230 at x 0 ... 90, down to (90, 260).
struct CurveScene {
  static constexpr int kWidth = 240, kHeight = 300;
  std::vector<_tagSIGPOINTDATA> points;
  std::vector<std::size_t> starts;  // each stroke's first point
  SignPointSegments content;

  CurveScene() {
    std::uint32_t t = 0;
    auto stroke = [&](std::initializer_list<std::pair<int, int>> at, bool penUpFirst = true) {
      starts.push_back(points.size());
      bool first = true;
      for (const auto& [x, y] : at) {
        points.push_back({x, y, first && penUpFirst ? 0 : 500, t});
        t += 10;
        first = false;
      }
    };
    stroke({{0, 0}, {30, 0}, {60, 0}, {90, 0}, {90, 30}, {90, 60}, {200, 60}}, false);
    points[1].pressure = 0;  // the first pen-up point, after one point of no segment
    stroke({{0, 90}, {30, 90}, {60, 90}, {90, 90}, {90, 120}, {200, 120}});
    stroke({{0, 150}, {60, 150}, {120, 150}, {120, 180}});
    stroke({{200, 200}});
    stroke({{0, 230}, {30, 230}, {60, 230}, {90, 230}, {90, 260}});
    starts.push_back(points.size());
    content.SetPoints(points.data(), points.size(), nullptr);
  }
  ScreenPoint At(std::size_t stroke, std::size_t i) const {
    return ScreenOf(points[starts[stroke] + i]);
  }
  std::size_t Length(std::size_t stroke) const { return starts[stroke + 1] - starts[stroke]; }
};

// What the rules make of one stroke of L points in a curve mode: n positions (L - 1 when there
// are several strokes and this is not the last, else L), the lines that the Béziers add for
// n mod 3 = 2 or 0, and whether the stroke is drawn as a run of lines (L ≤ 3 for the Béziers,
// n ≤ 3 for the cardinals, which then join all L points).
struct CurvePlan {
  std::size_t n = 0;
  bool shortRun = false;
  std::size_t curve = 0;                                   // the positions the curve goes through
  std::vector<std::pair<std::size_t, std::size_t>> lines;  // the Béziers' added lines
};

CurvePlan PlanOf(bool cardinal, std::size_t length, std::size_t strokes, bool last) {
  CurvePlan plan;
  plan.n = strokes >= 2 && !last ? length - 1 : length;
  plan.shortRun = cardinal ? plan.n <= 3 : length <= 3;
  plan.curve = plan.n;
  if (cardinal || plan.shortRun) return plan;
  if (plan.n % 3 == 2) {
    plan.lines = {{plan.n - 2, plan.n - 1}};
    plan.curve = plan.n - 1;
  } else if (plan.n % 3 == 0) {
    plan.lines = {{plan.n - 3, plan.n - 2}, {plan.n - 2, plan.n - 1}};
    plan.curve = plan.n - 2;
  }
  return plan;
}

TEST(SignDataRender, CurvesAddTheLinesOfTheirRuleAndLeaveOutEachStrokesLastPoint) {
  CurveScene scene;
  ASSERT_TRUE(FitsOneToOne(scene.points, CurveScene::kWidth, CurveScene::kHeight));
  const std::size_t strokes = scene.starts.size() - 1;
  ASSERT_EQ(scene.content.GetSegmentCount(), static_cast<int>(strokes));
  CDIBSection back;
  back.Create(CurveScene::kWidth, CurveScene::kHeight);
  back.FillStripeBackground();

  enum class Expect { kColour, kDrawn, kStripes };
  struct Probe {
    ScreenPoint at;
    std::size_t stroke;
    Expect expect;
    std::string what;
  };
  // The current point: stroke 1's pen-up point, so stroke 1 is blue (its cross-hair runs along
  // row 110 left of column 40 and down column 20); then point 0, before the first pen-up point,
  // which is in no stroke, so nothing is blue; then the first pen-up point, which makes stroke 0
  // blue, the point before it included.
  struct Selection {
    int point;
    int blueStroke;  // -1: none
  };
  for (const Selection sel :
       {Selection{static_cast<int>(scene.starts[1]), 1}, Selection{0, -1}, Selection{1, 0}}) {
    scene.content.SelectPoint(sel.point, nullptr, nullptr);
    for (const bool cardinal : {false, true}) {
      const int mode = cardinal ? kRenderCardinals : kRenderBeziers;
      std::vector<Probe> probes;
      for (std::size_t k = 0; k < strokes; ++k) {
        const std::size_t length = scene.Length(k);
        const CurvePlan plan = PlanOf(cardinal, length, strokes, k + 1 == strokes);
        const std::string name = "stroke " + std::to_string(k);
        if (length == 1) {
          // A 2 × 2 square at (X - 1, Y - 1), the stripes right of and below it.
          const ScreenPoint p = scene.At(k, 0);
          probes.push_back({{p.x - 1, p.y - 1}, k, Expect::kColour, name + " square"});
          probes.push_back({{p.x, p.y}, k, Expect::kColour, name + " square"});
          probes.push_back({{p.x + 1, p.y}, k, Expect::kStripes, name + " beside the square"});
          probes.push_back({{p.x, p.y + 1}, k, Expect::kStripes, name + " below the square"});
          probes.push_back({{p.x - 2, p.y - 1}, k, Expect::kStripes, name + " left of it"});
          continue;
        }
        if (plan.shortRun) {
          // Every point after the first joined to the one before, all L of them.
          for (std::size_t i = 1; i < length; ++i) {
            probes.push_back({Middle(scene.At(k, i - 1), scene.At(k, i)), k, Expect::kColour,
                              name + " run line " + std::to_string(i)});
          }
          continue;
        }
        for (const auto& [from, to] : plan.lines) {
          probes.push_back({Middle(scene.At(k, from), scene.At(k, to)), k, Expect::kColour,
                            name + " added line " + std::to_string(from)});
        }
        // The curve along the stroke's first positions, straight there (positions 0 to 3 lie on
        // one row), probed on the row above the points, which the 2-pixel pen covers as well
        // (the row itself can hold a cross-hair).
        if (plan.curve >= 4) {
          const ScreenPoint mid = Middle(scene.At(k, 1), scene.At(k, 2));
          probes.push_back({{mid.x, mid.y - 1}, k, Expect::kColour, name + " curve"});
        }
        // The last position drawn is reached; a left-out last point is not.
        const ScreenPoint end = scene.At(k, plan.n - 1);
        probes.push_back({{end.x, end.y - 1}, k, Expect::kDrawn, name + " end"});
        if (plan.n < length) {
          probes.push_back({Middle(scene.At(k, plan.n - 1), scene.At(k, length - 1)), k,
                            Expect::kStripes, name + " left-out last point"});
        }
      }
      // Where the Béziers add no line, the cardinals' spline runs straight too: between two
      // positions in a column whose neighbours lie in it as well (stroke 0's positions 4 and 5).
      if (cardinal) {
        probes.push_back(
            {Middle(scene.At(0, 4), scene.At(0, 5)), 0, Expect::kColour, "stroke 0 straight down"});
      }

      QImage image = back.Image().copy();
      RenderSignData(image, scene.content, {mode, {}, 1000});
      for (const Probe& probe : probes) {
        const std::uint32_t colour =
            static_cast<int>(probe.stroke) == sel.blueStroke ? Rgb(0, 0, 255) : Rgb(0, 0, 0);
        const std::uint32_t pixel = image.pixel(probe.at.x, probe.at.y);
        const std::uint32_t stripe = Stripe(probe.at.x);
        const std::string where = "mode " + std::to_string(mode) + " current " +
                                  std::to_string(sel.point) + ", " + probe.what + " at " +
                                  std::to_string(probe.at.x) + "," + std::to_string(probe.at.y);
        switch (probe.expect) {
          case Expect::kColour:
            EXPECT_EQ(pixel, colour) << where;
            break;
          case Expect::kDrawn:
            EXPECT_NE(pixel, stripe) << where;
            break;
          case Expect::kStripes:
            EXPECT_EQ(pixel, stripe) << where;
            break;
        }
      }
    }
  }
}

TEST(SignDataRender, DynamicThreeDrawsAPenAsWideAsThePressureAsksOverATallImage) {
  // A 120 × 640 image: a pen-up point, a line along the top to a point pressed 1,000 times the
  // side's maximum (a pen of 2 + 10 · 1000 pixels), and a pen-up point at the bottom. A pen that
  // wide reaches every pixel of the image, the bottom row 620 pixels below the line included.
  const std::int32_t maxPressure = 1000;
  const std::vector<_tagSIGPOINTDATA> points = {
      {0, 0, 0, 0}, {80, 0, 1000 * maxPressure, 10}, {80, 600, 0, 20}};
  SignPointSegments content;
  content.SetPoints(points.data(), points.size(), nullptr);
  ASSERT_TRUE(FitsOneToOne(points, 120, 640));
  CDIBSection back;
  back.Create(120, 640);
  back.FillStripeBackground();
  QImage image = back.Image().copy();
  RenderSignData(image, content, {kRenderDynamic3, {}, maxPressure});
  // Point 0 is current, in the line's segment: (shade, shade, 255).
  const std::uint32_t colour = PenOf(kRenderDynamic3, points[1].pressure, maxPressure).current;
  for (const ScreenPoint p : {ScreenPoint{0, 0}, ScreenPoint{119, 0}, ScreenPoint{60, 320},
                              ScreenPoint{0, 639}, ScreenPoint{119, 639}, ScreenPoint{60, 639}}) {
    EXPECT_EQ(image.pixel(p.x, p.y), colour) << p.x << "," << p.y;
  }
  // The bottom pen-up point's square lies over it, in the other segment's colour (q = 0).
  const ScreenPoint bottom = ScreenOf(points[2]);
  EXPECT_EQ(image.pixel(bottom.x - 1, bottom.y - 1), PenOf(kRenderDynamic3, 0, maxPressure).other);
  const ScreenPoint hair = ScreenOf(points[0]);
  EXPECT_EQ(image.pixel(hair.x + 5, hair.y), kCrossHairPixel);
}

TEST(SignDataRender, ReplayLimitZeroShowsOnlyWhatTheModeShowsAtTimeZero) {
  Scene scene;
  scene.content.SetReplayLimit(0);
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    scene.Render(mode);
    const bool wholeFirstStroke = mode == kRenderBeziers || mode == kRenderCardinals;
    EXPECT_EQ(scene.At(45, 20) != Stripe(45), wholeFirstStroke) << "mode " << mode;
    EXPECT_EQ(scene.At(45, 70), Stripe(45)) << "mode " << mode;
    EXPECT_EQ(scene.At(70, 120), Stripe(70)) << "mode " << mode;
    // The cross-hair stays on the (hidden) current point.
    EXPECT_EQ(scene.At(100, 70), kCrossHairPixel) << "mode " << mode;
  }
  // Points mode still shows point 0, the only point at time 0.
  scene.Render(kRenderPoints);
  EXPECT_EQ(scene.At(20, 20), kOtherPointPixel);
}

TEST(SignDataRender, DynamicThreeWithoutASideMaximumStillDraws) {
  Scene scene;
  scene.Render(kRenderDynamic3, 0);
  EXPECT_EQ(scene.At(45, 20), Rgb(175, 175, 175));
  EXPECT_EQ(scene.At(45, 70), Rgb(175, 175, 255));
  // Negative pressures and a huge reference draw without failing.
  Scene odd(-40, 1, 0x7FFFFFFF);
  odd.Render(kRenderDynamic3, 1);
  odd.Render(kRenderDynamic1, 7);
  EXPECT_EQ(odd.At(100, 70), kCrossHairPixel);
}

TEST(SignDataRender, NothingToDrawLeavesTheStripes) {
  // Too small an image.
  Scene scene;
  CDIBSection small;
  small.Create(40, 140);
  small.FillStripeBackground();
  QImage narrow = small.Image().copy();
  RenderSignData(narrow, scene.content, {kRenderDynamic3, {}, 1000});
  EXPECT_EQ(narrow, small.Image());

  // No points, and a single point, which goes to the centre.
  SignPointSegments empty;
  const _tagSIGPOINTDATA none{};
  empty.SetPoints(&none, 0, nullptr);
  scene.Reset();
  const QImage before = scene.image.copy();
  RenderSignData(scene.image, empty, {kRenderPoints, {}, 1000});
  EXPECT_EQ(scene.image, before);

  SignPointSegments single;
  const _tagSIGPOINTDATA one{500, 700, 0, 9};
  single.SetPoints(&one, 1, nullptr);
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    scene.Reset();
    RenderSignData(scene.image, single, {mode, {}, 1000});
    EXPECT_EQ(scene.At(100, 70), kCrossHairPixel) << mode;  // centre (120, 70)
  }
}

TEST(SignDataRenderer, AReplayTickDrawsOnlyWhatItUncoversAndMatchesAWholeDrawing) {
  Scene scene;
  CDIBSection back;
  back.Create(240, 140);
  back.FillStripeBackground();
  SignDataRenderer renderer;
  QImage kept = back.Image().copy();
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    const SignDataRenderInput input{mode, {}, 1000};
    // A replay from the start: each limit shows a few more points; then back to an earlier
    // time, which starts the drawing over.
    for (std::uint32_t limit : {0u, 15u, 45u, 55u, 95u, 130u, 20u, kReplayShowAll}) {
      scene.content.SetReplayLimit(limit);
      renderer.Render(back.Image(), kept, scene.content, input);
      const bool continues = limit != 0 && limit != 20;
      EXPECT_EQ(renderer.LastPassContinued(), continues) << "mode " << mode << " at " << limit;
      QImage whole = back.Image().copy();
      RenderSignData(whole, scene.content, input);
      EXPECT_EQ(kept, whole) << "mode " << mode << " at " << limit;
    }
  }
  // Another current stroke changes the colours: a whole drawing.
  scene.content.SelectPoint(2, nullptr, nullptr);
  renderer.Render(back.Image(), kept, scene.content, {kRenderDynamic3, {}, 1000});
  EXPECT_FALSE(renderer.LastPassContinued());
  // Within the same stroke only the cross-hair moves.
  scene.content.SelectPoint(3, nullptr, nullptr);
  renderer.Render(back.Image(), kept, scene.content, {kRenderDynamic3, {}, 1000});
  EXPECT_TRUE(renderer.LastPassContinued());
  QImage whole = back.Image().copy();
  RenderSignData(whole, scene.content, {kRenderDynamic3, {}, 1000});
  EXPECT_EQ(kept, whole);

  // Times that do not ascend: every pass draws everything.
  std::vector<_tagSIGPOINTDATA> points(scene.content.Points().begin(),
                                       scene.content.Points().end());
  std::swap(points[3].time, points[4].time);
  scene.content.SetPoints(points.data(), points.size(), nullptr);
  scene.content.SetReplayLimit(25);
  renderer.Render(back.Image(), kept, scene.content, {kRenderDynamic1, {}, 1000});
  scene.content.SetReplayLimit(35);
  renderer.Render(back.Image(), kept, scene.content, {kRenderDynamic1, {}, 1000});
  EXPECT_FALSE(renderer.LastPassContinued());
  whole = back.Image().copy();
  RenderSignData(whole, scene.content, {kRenderDynamic1, {}, 1000});
  EXPECT_EQ(kept, whole);
}

TEST(SignDataRenderer, StepsReplaysAndModeChangesGiveTheWholeDrawing) {
  SignPointSegments content = testsupport::CrossingStrokes();
  CDIBSection back;
  back.Create(200, 140);
  back.FillStripeBackground();
  SignDataRenderer renderer;
  QImage kept = back.Image().copy();
  const int count = content.GetPointCount();
  const std::uint32_t total = content.GetTotalTime();
  // Point 0 is a stroke of its own, points 1 and 2 the next, 3 to 5 the third.
  struct Pass {
    int point;
    std::uint32_t limit;
    bool strokeChanges;  // the highlighted stroke differs from the pass before
    bool shrinks;        // fewer points shown than before
  };
  const Pass passes[] = {
      {0, kReplayShowAll, false, false},  // the mode's first pass
      {5, kReplayShowAll, true, false},
      {4, kReplayShowAll, false, false},  // the same stroke: the cross-hair moves
      {count - 1, kReplayShowAll, true, false},
      {count / 2, total / 3, true, true},
      {count / 2, total / 2, false, false},  // a replay tick
      {7, total / 2, true, false},           // a step while replaying
      {2, total / 2 + 40, true, false},
      {2, kReplayShowAll, false, false},
  };
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    const SignDataRenderInput input{mode, {}, 1000};
    for (std::size_t i = 0; i < std::size(passes); ++i) {
      const Pass& pass = passes[i];
      content.SelectPoint(pass.point, nullptr, nullptr);
      content.SetReplayLimit(pass.limit);
      renderer.Render(back.Image(), kept, content, input);
      QImage whole = back.Image().copy();
      RenderSignData(whole, content, input);
      ASSERT_EQ(kept, whole) << "mode " << mode << " pass " << i;

      // Only the first pass of a mode, or fewer points shown, start the drawing over.
      const bool whileKept = i > 0 && !pass.shrinks;
      EXPECT_EQ(renderer.LastPassContinued(), whileKept) << "mode " << mode << " pass " << i;
      if (whileKept && pass.strokeChanges) {
        EXPECT_GT(renderer.LastPassTiles(), 0u) << "mode " << mode << " pass " << i;
        EXPECT_LT(renderer.LastPassTiles(), 13u * 9u) << "mode " << mode << " pass " << i;
      }
    }
  }
}

TEST(SignDataRenderer, PensWiderThanTheImageKeepTheWholeDrawing) {
  // Dynamics 3 over a side maximum of 1: nearly every line's pen is wider than the image and
  // fills it. Steps, replay ticks and a shrinking replay still give the whole drawing.
  SignPointSegments content = testsupport::CrossingStrokes();
  CDIBSection back;
  back.Create(200, 140);
  back.FillStripeBackground();
  SignDataRenderer renderer;
  QImage kept;
  const SignDataRenderInput input{kRenderDynamic3, {}, 1};
  const int count = content.GetPointCount();
  const std::uint32_t total = content.GetTotalTime();
  const std::pair<int, std::uint32_t> passes[] = {
      {0, kReplayShowAll},    {5, kReplayShowAll},    {count - 1, kReplayShowAll},
      {count / 2, total / 3}, {count / 2, total / 2}, {7, total / 2 + 30},
      {2, kReplayShowAll}};
  for (const auto& [point, limit] : passes) {
    content.SelectPoint(point, nullptr, nullptr);
    content.SetReplayLimit(limit);
    renderer.Render(back.Image(), kept, content, input);
    QImage whole = back.Image().copy();
    RenderSignData(whole, content, input);
    ASSERT_EQ(kept, whole) << "at " << point << " limit " << limit;
  }
}

TEST(SignDataRenderer, AStepBetweenStrokesOverTheWholeImageGivesTheWholeDrawing) {
  // Two strokes zigzagging over all of the image, one across and one down.
  std::vector<_tagSIGPOINTDATA> points;
  std::uint32_t t = 0;
  for (int i = 0; i < 40; ++i) {
    points.push_back({10 + i * 25, i % 2 == 0 ? 10 : 700, i == 0 ? 0 : 400 + i, t += 5});
  }
  for (int i = 0; i < 40; ++i) {
    points.push_back({i % 2 == 0 ? 10 : 1000, 10 + i * 17, i == 0 ? 0 : 900 - i, t += 5});
  }
  SignPointSegments content;
  content.SetPoints(points.data(), points.size(), nullptr);
  CDIBSection back;
  back.Create(200, 140);
  back.FillStripeBackground();
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    const SignDataRenderInput input{mode, {}, 1000};
    SignDataRenderer renderer;
    QImage kept;
    for (int point : {5, 60, 20}) {
      content.SelectPoint(point, nullptr, nullptr);
      renderer.Render(back.Image(), kept, content, input);
      QImage whole = back.Image().copy();
      RenderSignData(whole, content, input);
      ASSERT_EQ(kept, whole) << "mode " << mode << " at " << point;
    }
    EXPECT_TRUE(renderer.LastPassContinued()) << mode;
    EXPECT_EQ(renderer.LastPassTiles(), 13u * 9u) << mode;  // every tile: drawn whole
  }
}

}  // namespace
