// The off-screen bitmap's masks, shadows and panels, checked by pixel probes: each ring, outline
// and mask area gets the opacity its level gives, and what the drawings leave out stays 0.

#include "analyzer/analyze/dib_section.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>

#include "tests/support/test_support.h"

namespace {

std::uint32_t Black(std::uint32_t opacity) {
  return opacity << 24;
}

TEST(DibMasks, LoadWithMaskTakesTheMasksBlueAsOpacity) {
  testsupport::ScratchDir dir("dib-masks");
  // Colour and mask as bitmap files, as resources are.
  QImage colour(3, 2, QImage::Format_RGB32);
  QImage mask(3, 2, QImage::Format_RGB32);
  const QRgb colours[2][3] = {{qRgb(200, 100, 50), qRgb(10, 20, 30), qRgb(255, 128, 7)},
                              {qRgb(90, 91, 92), qRgb(1, 255, 254), qRgb(60, 0, 240)}};
  const QRgb masks[2][3] = {{qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(128, 128, 128)},
                            {qRgb(0, 255, 0), qRgb(0, 0, 77), qRgb(255, 255, 255)}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      colour.setPixel(x, y, colours[y][x]);
      mask.setPixel(x, y, masks[y][x]);
    }
  }
  const QString colourFile = QString::fromStdString((dir / "colour.bmp").string());
  const QString maskFile = QString::fromStdString((dir / "mask.bmp").string());
  ASSERT_TRUE(colour.save(colourFile));
  ASSERT_TRUE(mask.save(maskFile));

  CDIBSection dib;
  ASSERT_TRUE(dib.LoadWithMask(colourFile, maskFile));
  ASSERT_EQ(dib.GetWidth(), 3);
  ASSERT_EQ(dib.GetHeight(), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const QRgb m = masks[y][x];
      const QRgb c = colours[y][x];
      // Black in the mask: transparent. Otherwise its blue is the opacity, and each channel is
      // premultiplied by it, rounded down.
      std::uint32_t expected = 0;
      if ((m & 0x00FFFFFFu) != 0) {
        const std::uint32_t a = static_cast<std::uint32_t>(qBlue(m));
        expected = a << 24 | (a * static_cast<std::uint32_t>(qRed(c)) / 255) << 16 |
                   (a * static_cast<std::uint32_t>(qGreen(c)) / 255) << 8 |
                   a * static_cast<std::uint32_t>(qBlue(c)) / 255;
      }
      EXPECT_EQ(dib.Pixel(x, y), expected) << x << "," << y;
    }
  }

  // A mask of another size, or a picture that is not there: nothing, and the bitmap is released.
  const QString smallMask = QString::fromStdString((dir / "small.bmp").string());
  ASSERT_TRUE(mask.copy(0, 0, 2, 2).save(smallMask));
  EXPECT_FALSE(dib.LoadWithMask(colourFile, smallMask));
  EXPECT_FALSE(dib.IsValid());
  ASSERT_TRUE(dib.LoadWithMask(colourFile, maskFile));
  EXPECT_FALSE(dib.LoadWithMask(colourFile, QString::fromStdString((dir / "none.bmp").string())));
  EXPECT_FALSE(dib.IsValid());
}

TEST(DibMasks, RoundedShadowRingsFadeInwardToTheOpacity) {
  constexpr int kWidth = 40, kHeight = 20, kCount = 4;
  constexpr std::uint8_t kLevel = 255, kOpacity = 200;
  const std::uint32_t step = kLevel / kCount;
  for (bool highlight : {false, true}) {
    SCOPED_TRACE(highlight);
    CDIBSection dib;
    dib.Create(kWidth, kHeight);
    dib.RoundedShadow(kOpacity, kCount, true, highlight, kLevel);
    // Across the middle row: ring i's outline at x = i at its level; the next-to-last ring's
    // outline is the highlight's grey when asked for; the innermost ring takes the opacity.
    const int y = kHeight / 2;
    for (int i = 0; i < kCount - 1; ++i) {
      const std::uint32_t level = i == kCount - 2 && highlight ? 0xDF : step * (i + 1);
      EXPECT_EQ(dib.Pixel(i, y), Black(level)) << i;
      EXPECT_EQ(dib.Pixel(kWidth - 1 - i, y), Black(level)) << i;
    }
    EXPECT_EQ(dib.Pixel(kCount - 1, y), Black(kOpacity));
    EXPECT_EQ(dib.Pixel(kWidth / 2, y), Black(kOpacity));
    // The rounded corner leaves the bitmap's corner out.
    EXPECT_EQ(dib.Pixel(0, 0), 0u);
  }
  // Without the gradient the corners are smaller but still round; no rings, nothing drawn.
  CDIBSection dib;
  dib.Create(kWidth, kHeight);
  dib.RoundedShadow(kOpacity, kCount, false, false, kLevel);
  EXPECT_EQ(dib.Pixel(0, kHeight / 2), Black(step));
  EXPECT_EQ(dib.Pixel(0, 0), 0u);
  CDIBSection none;
  none.Create(8, 8);
  none.RoundedShadow(kOpacity, 0, true, false, kLevel);
  EXPECT_EQ(none.Pixel(4, 4), 0u);
}

// Ring i of a rounded shadow of `count` rings is the bitmap's rectangle inset by i with corners
// of size 3·count − 2i (with the gradient) or 2·(count − i): a corner arc of radius 1.5·count − i
// or count − i whose centre lies 1.5·count or count from both edges, the same for every ring. A
// large shadow shows both in its corners: the bitmap's corner pixels stay 0 as far in as the
// outermost arc, and the white that fills the next-to-last ring shows, fully opaque, wherever the
// last ring's corner leaves it uncovered (no ring's level, and not the opacity, is 255 here).
TEST(DibMasks, RoundedShadowCornersAndTheNextToLastRingsWhiteFill) {
  constexpr int kWidth = 80, kHeight = 60, kCount = 16;
  constexpr std::uint8_t kOpacity = 200;
  // Each corner: the bitmap's corner pixel and the direction into the bitmap.
  struct Corner {
    int x, y, dx, dy;
  };
  const Corner corners[] = {{0, 0, 1, 1},
                            {kWidth - 1, 0, -1, 1},
                            {0, kHeight - 1, 1, -1},
                            {kWidth - 1, kHeight - 1, -1, -1}};
  auto diagonal = [](const CDIBSection& dib, const Corner& c, int d) {
    return dib.Pixel(c.x + c.dx * d, c.y + c.dy * d);
  };

  for (const bool gradient : {true, false}) {
    SCOPED_TRACE(gradient);
    CDIBSection dib;
    dib.Create(kWidth, kHeight);
    dib.RoundedShadow(kOpacity, kCount, gradient, false, 255);
    // Along the diagonal from a corner, the outermost arc (radius R about a centre R in from
    // both edges) is met at R · (1 − 1/√2) − 1/2 pixels: 6.5 with the gradient (R = 24), 4.2
    // without (R = 16). Probed at least a pixel away from it.
    const int outside = gradient ? 5 : 3;
    const int inside = gradient ? 8 : 5;
    for (const Corner& c : corners) {
      EXPECT_EQ(diagonal(dib, c, outside), 0u) << c.x << "," << c.y;
      EXPECT_NE(diagonal(dib, c, inside), 0u) << c.x << "," << c.y;
    }
    if (!gradient) continue;

    // The white of the next-to-last ring: opacity 255, in every corner, and only in the band
    // between the last two rings' arcs (radii 1.5·count − (count − 1) and one more).
    const double centre = 1.5 * kCount;
    const double lastRadius = centre - (kCount - 1);
    int whiteInCorner[2][2] = {};
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (dib.Pixel(x, y) != Black(255)) continue;
        const bool right = x >= kWidth / 2;
        const bool bottom = y >= kHeight / 2;
        const double cx = right ? kWidth - 1 - centre : centre;
        const double cy = bottom ? kHeight - 1 - centre : centre;
        const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        EXPECT_GE(distance, lastRadius - 1.0) << x << "," << y;
        EXPECT_LE(distance, lastRadius + 2.0) << x << "," << y;
        ++whiteInCorner[bottom][right];
      }
    }
    for (const auto& row : whiteInCorner) {
      for (const int count : row) EXPECT_GT(count, 0);
    }
  }
}

TEST(DibMasks, FrameShadowOutlinesWholeOrOnlyRightAndBottom) {
  constexpr int kWidth = 30, kHeight = 20, kCount = 3;
  const std::uint32_t step = 255 / kCount;
  CDIBSection full;
  full.Create(kWidth, kHeight);
  full.FrameShadow(kCount, true);
  for (int i = 0; i < kCount; ++i) {
    const std::uint32_t level = Black(step * (i + 1));
    EXPECT_EQ(full.Pixel(i, kHeight / 2), level) << i;               // left
    EXPECT_EQ(full.Pixel(kWidth / 2, i), level) << i;                // top
    EXPECT_EQ(full.Pixel(kWidth - 1 - i, kHeight / 2), level) << i;  // right
    EXPECT_EQ(full.Pixel(kWidth / 2, kHeight - 1 - i), level) << i;  // bottom
  }
  EXPECT_EQ(full.Pixel(kWidth / 2, kHeight / 2), 0u);

  CDIBSection shadow;
  shadow.Create(kWidth, kHeight);
  shadow.FrameShadow(kCount, false);
  for (int i = 0; i < kCount; ++i) {
    const std::uint32_t level = Black(step * (i + 1));
    EXPECT_EQ(shadow.Pixel(kWidth - 1 - i, kHeight / 2), level) << i;
    EXPECT_EQ(shadow.Pixel(kWidth / 2, kHeight - 1 - i), level) << i;
    // The left and top sides only where the outline turns in at its ends.
    EXPECT_EQ(shadow.Pixel(i, kHeight / 2), 0u) << i;
    EXPECT_EQ(shadow.Pixel(kWidth / 2, i), 0u) << i;
    EXPECT_EQ(shadow.Pixel(kWidth - kCount, i), level) << i;
    EXPECT_EQ(shadow.Pixel(i, kHeight - kCount), level) << i;
  }
}

TEST(DibMasks, RoundedMaskAndPanel) {
  constexpr std::uint8_t kOpacity = 180;
  CDIBSection mask;
  mask.Create(30, 20);
  mask.FillStripeBackground();  // everything is replaced
  mask.RoundedMask(kOpacity, 8);
  EXPECT_EQ(mask.Pixel(0, 0), 0u);
  EXPECT_EQ(mask.Pixel(29, 19), 0u);
  EXPECT_EQ(mask.Pixel(15, 0), 0xDF000000u);
  EXPECT_EQ(mask.Pixel(0, 10), 0xDF000000u);
  EXPECT_EQ(mask.Pixel(29, 10), 0xDF000000u);
  EXPECT_EQ(mask.Pixel(15, 10), Black(kOpacity));

  constexpr int kWidth = 60, kHeight = 40, kBorder = 6;
  CDIBSection panel;
  panel.Create(kWidth, kHeight);
  panel.BuildPanel(kOpacity, kBorder);
  const Rect32 inner = panel.InnerRect();
  EXPECT_EQ(inner, (Rect32{kBorder, kBorder / 2, kWidth - kBorder,
                           kBorder / 2 + kHeight - 3 * kBorder / 2}));
  // The mask's outline and inside over the shadow; the shadow's outer rings around it.
  EXPECT_EQ(panel.Pixel(kWidth / 2, inner.top), 0xDF000000u);
  EXPECT_EQ(panel.Pixel(inner.left, kHeight / 2), 0xDF000000u);
  EXPECT_EQ(panel.Pixel(kWidth / 2, kHeight / 2), Black(kOpacity));
  const std::uint32_t step = 255 / kBorder;
  EXPECT_EQ(panel.Pixel(kWidth / 2, kHeight - 1), Black(step));
  EXPECT_EQ(panel.Pixel(0, kHeight / 2), Black(step));
  EXPECT_EQ(panel.Pixel(kWidth / 2, kHeight - 3), Black(3 * step));

  // Too small for the mask: the shadow alone and no inner rectangle.
  CDIBSection small;
  small.Create(10, 5);
  small.BuildPanel(kOpacity, kBorder);
  EXPECT_EQ(small.InnerRect(), Rect32{});
  // An invalid bitmap takes none of it.
  CDIBSection invalid;
  invalid.RoundedMask(kOpacity, 4);
  invalid.FrameShadow(2, true);
  invalid.BuildPanel(kOpacity, 2);
  EXPECT_FALSE(invalid.IsValid());
}

}  // namespace
