// The analyse window's drawing without a display: the off-screen bitmap (creation, stripes,
// compositing), each render mode drawn into an image, checked by pixel probes, and the renderer
// that keeps its drawing, checked against whole drawings.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <memory>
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
