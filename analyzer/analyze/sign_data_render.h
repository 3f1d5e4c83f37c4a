#pragma once
// The six renderers of the sign-data image: one side's points drawn into an image that already
// holds the striped background, with the current segment highlighted, every point after the
// replay limit hidden, and a red cross-hair at the current point. The shapes of each mode are
// built by SignDataScene and drawn by the pixel rasteriser (analyze/core), so each mode is
// tested and measured on a QImage without a display.

#include <QImage>
#include <cstdint>
#include <memory>

#include "analyzer/analyze/core/sign_data_scene.h"
#include "analyzer/analyze/core/sign_point_segments.h"

struct SignDataRenderInput {
  int mode = kRenderDynamic3;
  ImageScaleInputs scale;
  // The pressure that dynamics 3 scales to: the side's maximum pressure in the main dialog
  // (2047 for a side that is neither 1 nor 2).
  std::int32_t maxPressure = 2047;
};

// Draws `content` over `image` in the input's mode. Draws nothing when there is no current
// point or the image is 40 pixels or less wide or high; a mode outside 0 ... 5 draws only the
// cross-hair. `image` must hold 32-bit pixels (another format is converted and back).
void RenderSignData(QImage& image, const SignPointSegments& content,
                    const SignDataRenderInput& input);

// Draws a side over its background and keeps what it drew (without the cross-hair), so that the
// next pass does only what has changed:
// - a step within the highlighted stroke moves only the cross-hair;
// - a step into another stroke redraws only the tiles that the two strokes touch;
// - a replay tick that uncovers more points draws only those (in the points mode, whose dots lie
//   over all its lines, it redraws the tiles where they lie);
// - a replay limit made smaller, another mode, size, scale or content draws everything.
// The result is always the same image as the background with RenderSignData over it.
class SignDataRenderer {
 public:
  SignDataRenderer();
  ~SignDataRenderer();
  SignDataRenderer(const SignDataRenderer&) = delete;
  SignDataRenderer& operator=(const SignDataRenderer&) = delete;

  // `target` must have the background's size and format.
  void Render(const QImage& background, QImage& target, const SignPointSegments& content,
              const SignDataRenderInput& input);
  // Whether the last pass continued the kept drawing instead of starting over.
  bool LastPassContinued() const { return continued_; }
  // How many tiles the last pass redrew for a change of the highlighted stroke.
  std::size_t LastPassTiles() const { return lastTiles_; }

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
  bool continued_ = false;
  std::size_t lastTiles_ = 0;
};
