#pragma once
// One side's drawing in one render mode as a list of shapes in drawing order, so the image can be
// drawn whole, continued when a replay uncovers more points, or redrawn only where a step changes
// the highlighted stroke.
//
// Each shape carries the stroke it belongs to (its highlight key) and both of its colours, so the
// highlighted stroke is chosen when drawing, not when building. Each also names the point whose
// replay time decides whether it is shown. With times that ascend, the shown points are always the
// first ones, so a shape is shown when its point lies before a bound ("visible prefix"); the
// drawing of a point never depends on which later points are hidden.
//
// A tile index lists, for each 16 × 16 tile of the image, the shapes that can touch it, and for
// each stroke the tiles its shapes can touch. Redrawing a tile means laying its background and
// drawing its shapes in order clipped to it; as the rasteriser's pixels do not depend on the clip,
// that gives the pixels of a whole drawing.
//
// A line pressed so hard that its pen covers every pixel of the image (dynamics 3 scales the pen
// with the pressure, without limit) becomes a fill of the whole image, which gives the same
// pixels. Such a fill hides everything drawn before it, so a pass starts at the last fill it
// shows; and it is kept out of the tiles' lists, so hostile pressures cost neither a pass per
// hidden line nor an index entry per tile and line.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "analyzer/analyze/core/pixel_raster.h"
#include "analyzer/analyze/core/sign_point_segments.h"

// Render modes, in the order of the mode box's item data.
enum SignDataRenderMode : int {
  kRenderPoints = 0,
  kRenderBeziers = 1,
  kRenderDynamic1 = 2,
  kRenderDynamic2 = 3,
  kRenderDynamic3 = 4,
  kRenderCardinals = 5,
};
inline constexpr int kRenderModeCount = 6;

// The colours the renderers use, as 0xAARRGGBB pixels.
inline constexpr std::uint32_t kCrossHairPixel = 0xFFFF0000u;   // red
inline constexpr std::uint32_t kCurrentPixel = 0xFF0000FFu;     // blue
inline constexpr std::uint32_t kOtherLinePixel = 0xFF7F7F7Fu;   // grey (points mode)
inline constexpr std::uint32_t kOtherPointPixel = 0xFF000000u;  // black

enum class SceneShape : std::uint8_t {
  kRect,       // pixels a.x ... a.x + b.x - 1, a.y ... a.y + b.y - 1
  kCapsule,    // a smoothed round-capped line from a to b
  kPolyline,   // a smoothed curve of cubic Béziers: `pathCount` (3k + 1) control points from
               // `pathFirst` of the path points
  kPixelLine,  // a 1-pixel line from a to b without smoothing
  kDot,        // the 3 × 3 pixels centred on a
};

struct ScenePrimitive {
  SceneShape shape = SceneShape::kRect;
  std::int32_t key = 0;     // the stroke: drawn in `current` when it is the highlighted one
  std::uint32_t point = 0;  // shown when this point is
  std::uint32_t other = 0;
  std::uint32_t current = 0;
  double width = 1.0;
  PointF a;
  PointF b;
  std::uint32_t pathFirst = 0;
  std::uint32_t pathCount = 0;
  PixelBox bounds;          // the pixels it can touch, within the image
  bool fillsImage = false;  // a kRect over the whole image, which hides every shape before it
};

// Which shapes a pass shows: those whose point lies before `bound`.
inline constexpr std::uint32_t kShowEveryPoint = std::numeric_limits<std::uint32_t>::max();

class SignDataScene {
 public:
  static constexpr int kTileSize = 16;

  // The shapes of `content` in `mode` for a width × height image mapped by `fit`;
  // `maxPressure` is what dynamics 3 scales to. With `applyLimit` the points hidden by the
  // content's replay limit are left out (needed when times do not ascend, where the points
  // a line joins depend on which are hidden); without it every point is built and a pass
  // chooses the visible prefix. A mode outside 0 ... 5 has no shapes. Does not build the tile
  // index.
  void Build(const SignPointSegments& content, int mode, const ImageFit& fit,
             std::int32_t maxPressure, int width, int height, bool applyLimit);

  // The highlight key of the content's current point in this scene's mode.
  std::int32_t CurrentKey(const SignPointSegments& content) const;

  // Draws the shapes shown below `bound` whose index lies in [first, last), in order, within
  // `clip`, the stroke `currentKey` highlighted.
  void Draw(const PixelTarget& target, const PixelBox& clip, std::size_t first, std::size_t last,
            std::int32_t currentKey, std::uint32_t bound, RasterScratch& scratch) const;
  // Draws every shape shown below `bound`.
  void DrawAll(const PixelTarget& target, std::int32_t currentKey, std::uint32_t bound,
               RasterScratch& scratch) const;

  // The index of the first shape whose point is at `point` or later (shapes ascend by point in
  // every mode but the points mode).
  std::size_t FirstShapeAt(std::uint32_t point) const;
  // Whether shapes ascend by point, so a larger bound only adds shapes at the end (in the points
  // mode every dot follows every line).
  bool ShapesAscend() const { return mode_ != kRenderPoints; }

  // ---- Tile index -----------------------------------------------------------------------------
  void BuildTileIndex();
  bool HasTileIndex() const { return !tileStart_.empty(); }
  int TileColumns() const { return columns_; }
  int TileRows() const { return rows_; }
  PixelBox TileBox(std::uint32_t tile) const;
  // The shapes that can touch `tile`, ascending.
  std::span<const std::uint32_t> TileShapes(std::uint32_t tile) const;
  // The tiles that the shapes of stroke `key` can touch, ascending (every tile for a stroke with
  // a fill of the whole image); empty for a key without shapes.
  std::span<const std::uint32_t> KeyTiles(std::int32_t key) const;
  // The tiles that the shapes of points `from` ... `to` - 1 can touch, ascending.
  std::vector<std::uint32_t> TilesOfPoints(std::uint32_t from, std::uint32_t to) const;
  // Redraws `tile`: its background from `background` (same size as the target), then its
  // shapes shown below `bound`.
  void RedrawTile(const PixelTarget& target, const PixelTarget& background, std::uint32_t tile,
                  std::int32_t currentKey, std::uint32_t bound, RasterScratch& scratch) const;

  // Point `index`'s position in the image (built for every point, shown or not).
  ImagePoint Position(std::size_t index) const {
    return index < positions_.size() ? positions_[index] : ImagePoint{};
  }
  std::span<const ScenePrimitive> Shapes() const { return shapes_; }

 private:
  void BuildPoints(const SignPointSegments& content, bool applyLimit);
  void BuildDynamics(const SignPointSegments& content, std::int32_t maxPressure, bool applyLimit);
  void BuildCurves(const SignPointSegments& content, bool cardinal, bool applyLimit);
  void AddRect(int x, int y, int w, int h, std::int32_t key, std::uint32_t point,
               std::uint32_t other, std::uint32_t current);
  void AddCapsule(ImagePoint a, ImagePoint b, double width, std::int32_t key, std::uint32_t point,
                  std::uint32_t other, std::uint32_t current);
  void AddPolyline(std::size_t firstPathPoint, std::int32_t key, std::uint32_t point,
                   std::uint32_t other, std::uint32_t current, double width);
  void AddImageFill(std::int32_t key, std::uint32_t point, std::uint32_t other,
                    std::uint32_t current);
  // The index of the last fill of the whole image before shape `last` that is shown below
  // `bound`; 0 when there is none (nothing before it is hidden).
  std::size_t LastFillBefore(std::size_t last, std::uint32_t bound) const;
  void DrawShape(const ScenePrimitive& shape, const PixelTarget& target, const PixelBox& clip,
                 std::int32_t currentKey, RasterScratch& scratch) const;

  int mode_ = -1;
  int width_ = 0;
  int height_ = 0;
  std::vector<ImagePoint> positions_;
  std::vector<ScenePrimitive> shapes_;
  // Shapes ascend by point in [0, runEnd_) and again in [runEnd_, end) (the points mode's dots).
  std::size_t runEnd_ = 0;
  std::vector<PointF> path_;
  // The shapes that fill the whole image, ascending (only dynamics 3 makes them; its shapes
  // ascend by point, so their points ascend too).
  std::vector<std::uint32_t> fills_;

  int columns_ = 0;
  int rows_ = 0;
  std::vector<std::uint32_t> tileStart_;  // tile t's shapes: tileShapes_[tileStart_[t] ...]
  std::vector<std::uint32_t> tileShapes_;
  std::int32_t firstKey_ = 0;            // the smallest key; keys index keyStart_ from it
  std::vector<std::uint32_t> keyStart_;  // key k's tiles: keyTiles_[keyStart_[k - firstKey_] ...]
  std::vector<std::uint32_t> keyTiles_;
  std::vector<bool> keyFills_;           // key k has a fill of the whole image: every tile
  std::vector<std::uint32_t> allTiles_;  // 0, 1, ... every tile, for such keys
};

// The number of points shown at `content`'s replay limit when its times ascend: the shown
// points are the first ones.
std::uint32_t VisiblePointCount(const SignPointSegments& content);

// The red cross-hair at `at`: 20 pixels either side, the end pixel not drawn.
void DrawCrossHair(const PixelTarget& target, ImagePoint at);
