// The analyse window's rasteriser and its shapes without a display: every shape drawn piece by
// piece through clip boxes gives exactly the pixels of drawing it whole (the image control redraws
// only tiles on that promise), lines cover their width with round ends, a polyline blends where it
// overlaps itself only once, 1-pixel lines are connected, curves are flattened closely, nothing is
// written outside the target; and a scene's tiles, redrawn for another highlighted stroke, give the
// whole drawing with that stroke highlighted, in every mode.

#include "analyzer/analyze/core/pixel_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "analyzer/analyze/core/sign_data_scene.h"
#include "tests/analyzer/crossing_strokes.h"

namespace {

constexpr std::uint32_t kPaper = 0xFFF8F8FFu;
constexpr std::uint32_t kInk = 0xFF204080u;
constexpr std::uint32_t kGuardPixel = 0x12345678u;

// A target inside a guard frame, so a write outside the target is seen.
struct Canvas {
  static constexpr int kGuard = 6;
  int width;
  int height;
  std::vector<std::uint32_t> pixels;

  Canvas(int w, int h)
      : width(w),
        height(h),
        pixels(static_cast<std::size_t>((w + 2 * kGuard) * (h + 2 * kGuard)), kGuardPixel) {
    const PixelTarget t = Target();
    for (int y = 0; y < h; ++y) std::fill(t.Row(y), t.Row(y) + w, kPaper);
  }
  PixelTarget Target() {
    const std::ptrdiff_t stride = width + 2 * kGuard;
    return {pixels.data() + stride * kGuard + kGuard, width, height, stride};
  }
  std::uint32_t At(int x, int y) { return Target().Row(y)[x]; }
  bool GuardIntact() const {
    std::size_t guards = 0;
    for (std::uint32_t p : pixels) guards += p == kGuardPixel;
    return guards == pixels.size() - static_cast<std::size_t>(width) * height;
  }
  int Changed() {
    int n = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) n += At(x, y) != kPaper;
    }
    return n;
  }
};

using Draw = std::function<void(const PixelTarget&, const PixelBox&, RasterScratch&)>;

struct ShapeCase {
  std::string name;
  Draw draw;
  bool inside;  // draws at least one pixel of an 80 × 60 target
};

std::vector<ShapeCase> Shapes() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto capsule = [](PointF a, PointF b, double w) {
    return [=](const PixelTarget& t, const PixelBox& c, RasterScratch&) {
      DrawCapsule(t, c, a, b, w, kInk);
    };
  };
  auto polyline = [](std::vector<PointF> points, double w) {
    return [=](const PixelTarget& t, const PixelBox& c, RasterScratch& s) {
      DrawPolyline(t, c, points, w, kInk, s);
    };
  };
  auto pixelLine = [](int x0, int y0, int x1, int y1) {
    return [=](const PixelTarget& t, const PixelBox& c, RasterScratch&) {
      DrawPixelLine(t, c, x0, y0, x1, y1, kInk);
    };
  };
  auto rect = [](int x, int y, int w, int h) {
    return [=](const PixelTarget& t, const PixelBox& c, RasterScratch&) {
      FillPixelRect(t, c, x, y, w, h, kInk);
    };
  };
  return {
      {"slanted capsule", capsule({10, 12}, {70, 40}, 5), true},
      {"steep hairline", capsule({30.25, 5}, {33, 55.5}, 1), true},
      {"thinner than a pixel", capsule({20.5, 20.5}, {60.25, 21.75}, 0.3), true},
      {"a disc", capsule({40, 30}, {40, 30}, 9), true},
      {"wide and partly outside", capsule({-10, 25}, {90, 35}, 30), true},
      {"far ends", capsule({1e12, 5}, {-1e12, 40}, 3), true},
      {"not a number", capsule({nan, 5}, {20, nan}, nan), false},
      {"zigzag", polyline({{5, 5}, {30, 50}, {30, 50}, {55, 8}, {75, 52}, {40, 20}}, 2), true},
      {"one-point polyline", polyline({{70, 10}}, 4), true},
      {"pixel line", pixelLine(3, 3, 75, 50), true},
      {"pixel line backwards and steep", pixelLine(75, 2, 2, 57), true},
      {"vertical pixel line", pixelLine(40, 0, 40, 59), true},
      {"pixel line beyond both ends", pixelLine(-100, -30, 200, 90), true},
      {"pixel line far outside", pixelLine(-2000000000, 5, -1999999000, 9), false},
      {"rectangle over the corner", rect(-5, -5, 20, 10), true},
      {"rectangle beyond the end", rect(70, 50, 100, 100), true},
  };
}

TEST(PixelRaster, ShapesDrawnPieceByPieceGiveTheWholeDrawing) {
  for (const ShapeCase& shape : Shapes()) {
    Canvas whole(80, 60);
    RasterScratch scratch;
    shape.draw(whole.Target(), {-1000, -1000, 1000, 1000}, scratch);
    EXPECT_EQ(whole.Changed() > 0, shape.inside) << shape.name;

    // Tiles that do not divide the target, and clip boxes reaching beyond it.
    Canvas pieces(80, 60);
    for (int y = -11; y < 60; y += 13) {
      for (int x = -7; x < 80; x += 11)
        shape.draw(pieces.Target(), {x, y, x + 11, y + 13}, scratch);
    }
    EXPECT_EQ(pieces.pixels, whole.pixels) << shape.name;
    EXPECT_TRUE(whole.GuardIntact()) << shape.name;
    EXPECT_TRUE(pieces.GuardIntact()) << shape.name;
  }
}

TEST(PixelRaster, LinesCoverTheirWidthWithRoundEnds) {
  for (const int width : {1, 2, 4, 5, 11}) {
    Canvas c(80, 50);
    // Along y = 25, a pixel edge: row y's centre lies |y + 0.5 - 25| away.
    DrawCapsule(c.Target(), c.Target().Bounds(), {20, 25}, {60, 25}, width, kInk);
    const double half = width / 2.0;
    for (int y = 0; y < 50; ++y) {
      const double d = std::fabs(y + 0.5 - 25.0);
      const std::uint32_t p = c.At(40, y);
      if (d <= half - 0.5) {
        EXPECT_EQ(p, kInk) << width << " row " << y;
      } else if (d >= half + 0.5) {
        EXPECT_EQ(p, kPaper) << width << " row " << y;
      } else {
        EXPECT_NE(p, kInk) << width << " row " << y;
        EXPECT_NE(p, kPaper) << width << " row " << y;
      }
    }
    // The ends are round: reached along the axis, not in a square's corners.
    if (width >= 2) {
      EXPECT_EQ(c.At(59, 24), kInk) << width;
    }
    const int beyond = static_cast<int>(std::ceil(half + 0.5));
    EXPECT_EQ(c.At(60 + beyond, 24), kPaper) << width;
    EXPECT_EQ(c.At(19 - beyond, 25), kPaper) << width;
    if (width >= 4) {
      const int corner = static_cast<int>(half) - 1;
      EXPECT_NE(c.At(60 + corner, 25 + corner), kInk) << width;
      EXPECT_NE(c.At(19 - corner, 24 - corner), kInk) << width;
    }
  }
}

TEST(PixelRaster, APolylineOverItselfBlendsOnce) {
  // There and back again covers the same shape as the way there; drawn as two lines, the
  // smoothed edge would be blended twice and come out darker.
  Canvas path(80, 60);
  Canvas single(80, 60);
  Canvas twice(80, 60);
  RasterScratch scratch;
  const std::vector<PointF> there{{10.3, 10.7}, {65.2, 47.9}, {10.3, 10.7}};
  DrawPolyline(path.Target(), path.Target().Bounds(), there, 3, kInk, scratch);
  DrawCapsule(single.Target(), single.Target().Bounds(), there[0], there[1], 3, kInk);
  DrawCapsule(twice.Target(), twice.Target().Bounds(), there[0], there[1], 3, kInk);
  DrawCapsule(twice.Target(), twice.Target().Bounds(), there[1], there[0], 3, kInk);
  EXPECT_EQ(path.pixels, single.pixels);
  EXPECT_NE(twice.pixels, single.pixels);
}

TEST(PixelRaster, PixelLinesAreConnectedAndIncludeBothEnds) {
  struct Line {
    int x0, y0, x1, y1;
  };
  const Line lines[] = {{3, 3, 75, 50},   {75, 2, 2, 57},  {40, 0, 40, 59}, {0, 30, 79, 30},
                        {10, 10, 10, 10}, {60, 55, 61, 0}, {5, 50, 70, 49}};
  for (const Line& l : lines) {
    Canvas c(80, 60);
    DrawPixelLine(c.Target(), c.Target().Bounds(), l.x0, l.y0, l.x1, l.y1, kInk);
    const int dx = std::abs(l.x1 - l.x0);
    const int dy = std::abs(l.y1 - l.y0);
    EXPECT_EQ(c.Changed(), std::max(dx, dy) + 1) << l.x0 << "," << l.y0;
    EXPECT_EQ(c.At(l.x0, l.y0), kInk);
    EXPECT_EQ(c.At(l.x1, l.y1), kInk);
    // One pixel per step along the longer axis, each within half a pixel of the exact line.
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 80; ++x) {
        if (c.At(x, y) != kInk) continue;
        const double t = dx >= dy ? (dx == 0 ? 0.0 : std::abs(x - l.x0) / double(dx))
                                  : std::abs(y - l.y0) / double(dy);
        const double ex = l.x0 + t * (l.x1 - l.x0);
        const double ey = l.y0 + t * (l.y1 - l.y0);
        EXPECT_LE(std::fabs(dx >= dy ? y - ey : x - ex), 0.5) << x << "," << y;
      }
    }
  }
}

TEST(PixelRaster, CurvesAreFlattenedWithinAQuarterPixel) {
  const PointF p0{10, 80}, p1{30, -40}, p2{200, 160}, p3{240, 20};
  std::vector<PointF> polyline{p0};
  FlattenCubic(p0, p1, p2, p3, polyline);
  EXPECT_DOUBLE_EQ(polyline.back().x, p3.x);
  EXPECT_DOUBLE_EQ(polyline.back().y, p3.y);
  auto distanceToPolyline = [&](double x, double y) {
    double best = 1e9;
    for (std::size_t i = 1; i < polyline.size(); ++i) {
      const PointF a = polyline[i - 1], b = polyline[i];
      const double vx = b.x - a.x, vy = b.y - a.y;
      const double len2 = vx * vx + vy * vy;
      const double t =
          len2 > 0 ? std::clamp(((x - a.x) * vx + (y - a.y) * vy) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(x - a.x - t * vx, y - a.y - t * vy));
    }
    return best;
  };
  for (int i = 0; i <= 1000; ++i) {
    const double t = i / 1000.0, u = 1 - t;
    const double x =
        u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
    const double y =
        u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
    EXPECT_LE(distanceToPolyline(x, y), 0.25) << t;
  }
  // A straight cubic needs one piece.
  std::vector<PointF> straight;
  FlattenCubic({0, 0}, {10, 10}, {20, 20}, {30, 30}, straight);
  EXPECT_EQ(straight.size(), 1u);
}

// ---- Scenes -----------------------------------------------------------------------------------

TEST(SignDataScene, RedrawnTilesOfTwoStrokesGiveTheWholeDrawingWithTheOtherHighlighted) {
  SignPointSegments content = testsupport::CrossingStrokes();
  const ImageFit fit = ComputeImageFit(content.Points(), 200, 140, {});
  const int count = content.GetPointCount();
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    SignDataScene scene;
    scene.Build(content, mode, fit, 1000, 200, 140, false);
    scene.BuildTileIndex();
    Canvas background(200, 140);
    // The whole drawing at a few replay bounds, then steps from stroke to stroke.
    for (const std::uint32_t bound : {kShowEveryPoint, static_cast<std::uint32_t>(count / 2)}) {
      Canvas kept(200, 140);
      RasterScratch scratch;
      content.SelectPoint(0, nullptr, nullptr);
      std::int32_t highlight = scene.CurrentKey(content);
      scene.DrawAll(kept.Target(), highlight, bound, scratch);
      std::size_t partial = 0;
      for (int index : {3, count - 1, count / 3, 1, count / 2, count / 2 + 1}) {
        content.SelectPoint(index, nullptr, nullptr);
        const std::int32_t next = scene.CurrentKey(content);
        std::vector<std::uint32_t> tiles;
        for (auto key : {highlight, next}) {
          for (std::uint32_t tile : scene.KeyTiles(key)) tiles.push_back(tile);
        }
        std::sort(tiles.begin(), tiles.end());
        tiles.erase(std::unique(tiles.begin(), tiles.end()), tiles.end());
        for (std::uint32_t tile : tiles) {
          scene.RedrawTile(kept.Target(), background.Target(), tile, next, bound, scratch);
        }
        partial += tiles.size() < static_cast<std::size_t>(scene.TileColumns() * scene.TileRows());
        highlight = next;

        Canvas whole(200, 140);
        scene.DrawAll(whole.Target(), highlight, bound, scratch);
        ASSERT_EQ(kept.pixels, whole.pixels)
            << "mode " << mode << " bound " << bound << " at " << index;
      }
      EXPECT_GT(partial, 0u) << "mode " << mode;  // some steps left tiles alone
    }
  }
}

TEST(SignDataScene, ShapesStayInTheirBoundsAndWithinTheImage) {
  SignPointSegments content = testsupport::CrossingStrokes();
  const ImageFit fit = ComputeImageFit(content.Points(), 200, 140, {});
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    SignDataScene scene;
    scene.Build(content, mode, fit, 1000, 200, 140, false);
    ASSERT_FALSE(scene.Shapes().empty()) << mode;
    RasterScratch scratch;
    for (std::size_t i = 0; i < scene.Shapes().size(); ++i) {
      // Drawn alone, a shape touches nothing outside its bounds.
      Canvas c(200, 140);
      scene.Draw(c.Target(), c.Target().Bounds(), i, i + 1, -5, kShowEveryPoint, scratch);
      const PixelBox b = scene.Shapes()[i].bounds;
      for (int y = 0; y < 140; ++y) {
        for (int x = 0; x < 200; ++x) {
          if (c.At(x, y) == kPaper) continue;
          ASSERT_TRUE(x >= b.left && x < b.right && y >= b.top && y < b.bottom)
              << "mode " << mode << " shape " << i << " at " << x << "," << y;
        }
      }
      EXPECT_TRUE(c.GuardIntact());
    }
  }
}

// Dynamics 3 with pressures far beyond the side's maximum: pens too wide for the image. Such a line
// fills the image, hides what came before it and is kept out of the tiles' lists; the tiles of its
// stroke are every tile; and redrawn tiles still give the whole drawing, at every replay bound.
TEST(SignDataScene, LinesWiderThanTheImageFillItWithoutEnteringEveryTile) {
  // Strokes of four points crossing the pad; in every other stroke the third point is pressed
  // 10,000 times the maximum.
  std::vector<_tagSIGPOINTDATA> points;
  std::uint32_t t = 0;
  for (int stroke = 0; stroke < 40; ++stroke) {
    for (int i = 0; i < 4; ++i) {
      const std::int32_t pressure = i == 0 ? 0 : (stroke % 2 == 1 && i == 2 ? 10'000'000 : 300 + i);
      points.push_back(
          {10 + (stroke * 37 + i * 90) % 1000, 10 + (stroke * 53 + i * 61) % 700, pressure, t});
      t += 7;
    }
  }
  SignPointSegments content;
  content.SetPoints(points.data(), points.size(), nullptr);
  const ImageFit fit = ComputeImageFit(content.Points(), 200, 140, {});
  SignDataScene scene;
  scene.Build(content, kRenderDynamic3, fit, 1000, 200, 140, false);
  scene.BuildTileIndex();
  const std::size_t tiles = static_cast<std::size_t>(scene.TileColumns() * scene.TileRows());

  std::size_t fills = 0;
  for (const ScenePrimitive& shape : scene.Shapes()) {
    if (!shape.fillsImage) continue;
    ++fills;
    EXPECT_EQ(shape.bounds, (PixelBox{0, 0, 200, 140}));
    EXPECT_EQ(scene.KeyTiles(shape.key).size(), tiles) << shape.key;
  }
  EXPECT_EQ(fills, 20u);
  // The tiles list only the other shapes: far fewer entries than a shape per tile would make.
  std::size_t entries = 0;
  for (std::uint32_t tile = 0; tile < tiles; ++tile) entries += scene.TileShapes(tile).size();
  EXPECT_LT(entries, (scene.Shapes().size() - fills) * 12);
  // A stroke without a fill keeps its own tiles.
  EXPECT_LT(scene.KeyTiles(0).size(), tiles);

  RasterScratch scratch;
  Canvas background(200, 140);
  const std::uint32_t count = static_cast<std::uint32_t>(points.size());
  for (const std::uint32_t bound : {kShowEveryPoint, count / 2, 7u, 1u}) {
    for (const std::int32_t highlight : {0, 1, 5, -1}) {
      Canvas whole(200, 140);
      scene.DrawAll(whole.Target(), highlight, bound, scratch);
      Canvas tiled(200, 140);
      for (std::uint32_t tile = 0; tile < tiles; ++tile) {
        scene.RedrawTile(tiled.Target(), background.Target(), tile, highlight, bound, scratch);
      }
      ASSERT_EQ(tiled.pixels, whole.pixels) << "bound " << bound << " highlight " << highlight;
      // Drawn in two runs, as a replay continues a drawing.
      Canvas continued(200, 140);
      const std::size_t middle = scene.FirstShapeAt(std::min(bound, count) / 2);
      scene.Draw(continued.Target(), continued.Target().Bounds(), 0, middle, highlight, bound,
                 scratch);
      scene.Draw(continued.Target(), continued.Target().Bounds(), middle, scene.Shapes().size(),
                 highlight, bound, scratch);
      ASSERT_EQ(continued.pixels, whole.pixels) << "bound " << bound << " highlight " << highlight;
    }
  }
  // The last fill shown covers every pixel in its stroke's colour (stroke 39's third point is the
  // last one pressed that hard; highlighted here, so it is (shade, shade, 255)).
  Canvas last(200, 140);
  scene.DrawAll(last.Target(), 39, kShowEveryPoint, scratch);
  EXPECT_EQ(last.At(0, 0) & 0xFFu, 0xFFu);
  EXPECT_EQ(last.At(199, 139), last.At(0, 0));
}

}  // namespace
