#pragma once
// CDIBSection: a 32-bit off-screen bitmap. The sign-data image control keeps two: a back buffer
// with a striped background, and a front buffer that it composes and shows. Callers draw into
// it with a QPainter on GetDC() or write its pixels directly.
//
// A pixel is 0xAARRGGBB (blue in the low byte, opacity in the high byte), which is exactly
// QImage's ARGB32_Premultiplied layout, so the image is the bitmap. Rows are stored top-down;
// Pixel(x, y) takes window coordinates (y downward). The compositing operations treat colour
// channels as premultiplied by the opacity; nothing in the analyser calls them, they are
// the bitmap's offer.
//
// Valid means the bitmap holds pixels. Every pixel operation on a bitmap that is not valid does
// nothing, or returns 0.

#include <QImage>
#include <QPoint>
#include <QString>
#include <cstdint>

#include "platform/winapi/colorref.h"
#include "signdata/rect32.h"

class CDIBSection {
 public:
  CDIBSection() = default;
  virtual ~CDIBSection() = default;
  CDIBSection(const CDIBSection&) = delete;
  CDIBSection& operator=(const CDIBSection&) = delete;
  CDIBSection(CDIBSection&&) = default;
  CDIBSection& operator=(CDIBSection&&) = default;

  // A width × height bitmap, every pixel 0. Nothing happens for a size that is not positive;
  // otherwise the old contents go first, and a bitmap that cannot be made leaves the object
  // released (not valid).
  void Create(int width, int height);
  // Drops the pixels and zeroes every member. Harmless when repeated.
  void Release();

  bool IsValid() const { return !image_.isNull(); }
  // What to draw into (a QPainter opens on it); null when not valid.
  QImage* GetDC() { return IsValid() ? &image_ : nullptr; }
  const QImage& Image() const { return image_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

  // Pixel (x, y) in window coordinates; 0 outside the bitmap or when not valid.
  std::uint32_t Pixel(int x, int y) const;
  // Writes pixel (x, y); nothing outside the bitmap.
  void SetPixel(int x, int y, std::uint32_t value);

  // Vertical stripes repeating every four columns, all opaque: white, (248, 248, 255),
  // (234, 234, 248), (219, 219, 234).
  void FillStripeBackground();

  // ---- Compositing -----------------------------------------------------------------------

  // The origin the hit test subtracts from its coordinates.
  void SetOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
  }
  // A bitmap of the other's size holding a copy of its pixels; false when the other is not
  // valid (this one is then left as it was).
  bool CopyFrom(const CDIBSection& other);
  // Copies the other's pixels when both have the same size; false otherwise.
  bool CopySameSize(const CDIBSection& other);
  // (x, y) minus the origin, when inside the bitmap: writes it to `point` and returns whether
  // that pixel's opacity equals `opacity`. False outside.
  bool HitTest(int x, int y, QPoint* point, std::uint8_t opacity) const;
  // White (0xFFFFFF) becomes 0; a grey becomes black with opacity 255 - grey; any other colour
  // becomes opaque.
  void GreyToOpacity();
  // Every pixel 0x00FFFFFF.
  void FillWhite();
  // Pixels equal to 0x00FFFFFF become 0xFFFFFFFF.
  void WhiteToOpaque();
  // For 0 < x < width and 0 < y < height: the 3 × 3 pixels x - 1 ... x + 1 on rows y - 2 ... y
  // take `colour` (a COLORREF, so red and blue change places); pixels outside are skipped.
  void Mark(int x, int y, COLORREF colour);
  // Every pixel black with `opacity`, the outermost ring 0xDF000000.
  void Border(std::uint8_t opacity);
  // Copies the other's pixels with its corner at (x, y), clipped to both bitmaps; with
  // `copyAll` false only pixels whose opacity is not 0.
  void Blit(const CDIBSection& other, int x, int y, bool copyAll);
  // Premultiplied source-over compositing of the other bitmap, clipped: an opacity of 0 leaves
  // the destination, 255 replaces it, anything between gives source + (1 - a) × destination
  // for every channel and for the opacity, saturated at 255.
  void BlendOver(const CDIBSection& other) { BlendOverAt(other, 0, 0); }
  void BlendOverAt(const CDIBSection& other, int x, int y);
  // The same with the source's opacity scaled by `constant` (0 leaves everything, 255 is
  // BlendOver). Source pixels that are 0 are skipped.
  void BlendWithConstant(const CDIBSection& other, std::uint8_t constant) {
    BlendWithConstantAt(other, 0, 0, constant);
  }
  void BlendWithConstantAt(const CDIBSection& other, int x, int y, std::uint8_t constant);
  // The inner rectangle: the area BuildPanel leaves for the panel's content (empty before).
  Rect32 InnerRect() const { return inner_; }

  // ---- Masks, shadows and panels -----------------------------------------------------------
  // A level is a grey step kept in the blue byte while these draw; Mul(a, c) is a·c / 255 and
  // Inv(a, c) is (255 − a)·c / 255, both rounded down.

  // Loads a colour picture and its mask (image files or Qt resources of the same size): the
  // bitmap gets the colour picture's size; where the mask is not black, its blue byte a is the
  // opacity and every colour channel c becomes Mul(a, c); elsewhere the pixel is 0. False, and
  // the bitmap released, when either cannot be read or the sizes differ.
  bool LoadWithMask(const QString& colourName, const QString& maskName);
  // `count` nested rounded rectangles, ring i inset by i pixels with a corner (ellipse) size of
  // 3·count − 2i with `gradient`, else 2·(count − i); ring i is filled and outlined at level
  // ⌊level ÷ count⌋·(i + 1), except ring count − 2, which is filled white (and outlined 0xDFDFDF
  // with `highlight`). Then every pixel that is not 0 becomes black: with `opacity` where it is
  // the innermost ring's level, else with its blue byte as the opacity.
  void RoundedShadow(std::uint8_t opacity, int count, bool gradient, bool highlight,
                     std::uint8_t level);
  // `count` outlines, outline i inset by i pixels at level ⌊255 ÷ count⌋·(i + 1): whole
  // rectangles with `fullRectangle`, else only the right and bottom sides, drawn from
  // (width − count, i) round the lower right corner to (i, height − count − 1). Then every pixel
  // whose blue byte is not 0 becomes black with that byte as the opacity.
  void FrameShadow(int count, bool fullRectangle);
  // A white rounded rectangle with a black outline over the whole bitmap (corner size
  // `cornerSize`): the outline becomes 0xDF000000, the inside black with `opacity`, and the
  // corners outside it 0.
  void RoundedMask(std::uint8_t opacity, int cornerSize);
  // A panel: the whole bitmap a rounded shadow of `border` rings (gradient, level 255, with
  // `opacity`), then a rounded mask of `opacity` and corner size `border`, width − 2·border by
  // height − ⌊3·border ÷ 2⌋, laid at (border, ⌊border ÷ 2⌋) where it is not transparent. That
  // area becomes the inner rectangle (empty when the bitmap is too small for it).
  void BuildPanel(std::uint8_t opacity, int border);

 private:
  std::uint32_t* Row(int y) { return reinterpret_cast<std::uint32_t*>(image_.scanLine(y)); }
  const std::uint32_t* Row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(image_.constScanLine(y));
  }
  template <class Op>
  void ForEachPixel(Op op);
  template <class Op>
  void ForEachOverlap(const CDIBSection& other, int x, int y, Op op);

  QImage image_;
  int width_ = 0;
  int height_ = 0;
  Rect32 inner_;
  int originX_ = 0;
  int originY_ = 0;
};
