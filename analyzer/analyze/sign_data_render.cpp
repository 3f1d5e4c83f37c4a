#include "analyzer/analyze/sign_data_render.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kMinimumExtent = 40;  // an image this small or smaller shows only its background

bool Drawable(const QImage& image, const SignPointSegments& content) {
  const int current = content.GetCurrentPoint();
  return current >= 0 && current < content.GetPointCount() && image.width() > kMinimumExtent &&
         image.height() > kMinimumExtent;
}

bool HoldsArgbPixels(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
      return true;
    default:
      return false;
  }
}

PixelTarget TargetOf(QImage& image) {
  return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
          image.bytesPerLine() / 4};
}

PixelTarget TargetOf(const QImage& image) {
  // The background is only read.
  return {const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(image.constBits())),
          image.width(), image.height(), image.bytesPerLine() / 4};
}

// Copies `source` into `target` when both have the same size and format (no new allocation);
// otherwise `target` becomes a copy.
void CopyPixels(const QImage& source, QImage& target) {
  if (target.size() != source.size() || target.format() != source.format() ||
      target.bytesPerLine() != source.bytesPerLine()) {
    target = source.copy();
    return;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(source.bytesPerLine());
  for (int y = 0; y < source.height(); ++y) {
    std::memcpy(target.scanLine(y), source.constScanLine(y), rowBytes);
  }
}

}  // namespace

void RenderSignData(QImage& image, const SignPointSegments& content,
                    const SignDataRenderInput& input) {
  if (!Drawable(image, content)) return;
  if (!HoldsArgbPixels(image)) {
    const QImage::Format format = image.format();
    QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    RenderSignData(argb, content, input);
    image = argb.convertToFormat(format);
    return;
  }
  const ImageFit fit =
      ComputeImageFit(content.Points(), image.width(), image.height(), input.scale);
  SignDataScene scene;
  scene.Build(content, input.mode, fit, input.maxPressure, image.width(), image.height(), true);
  RasterScratch scratch;
  const PixelTarget target = TargetOf(image);
  scene.DrawAll(target, scene.CurrentKey(content), kShowEveryPoint, scratch);
  DrawCrossHair(target, scene.Position(static_cast<std::size_t>(content.GetCurrentPoint())));
}

// ---- The renderer that keeps its drawing ------------------------------------------------------

namespace {

// Everything a kept drawing depends on besides the highlighted stroke and the replay limit.
struct DrawingKey {
  std::uint64_t generation = 0;
  qint64 background = 0;
  int mode = 0;
  double scale = 0.0;
  int offsetX = 0, offsetY = 0;
  std::int32_t minX = 0, minY = 0;
  std::int32_t maxPressure = 0;
  int width = 0, height = 0;
  // Times that do not ascend: which points a line joins depends on the replay limit.
  bool ascending = true;
  std::uint32_t limit = 0;

  bool operator==(const DrawingKey&) const = default;
};

// The sorted union of two sorted lists.
std::vector<std::uint32_t> UnionOf(std::span<const std::uint32_t> a,
                                   std::span<const std::uint32_t> b) {
  std::vector<std::uint32_t> out;
  out.reserve(a.size() + b.size());
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

}  // namespace

struct SignDataRenderer::Kept {
  bool valid = false;
  DrawingKey key;
  SignDataScene scene;
  RasterScratch scratch;
  QImage layer;  // the background with the shown shapes, without the cross-hair
  std::int32_t highlight = 0;
  std::uint32_t bound = 0;
};

SignDataRenderer::SignDataRenderer() : kept_(std::make_unique<Kept>()) {}

SignDataRenderer::~SignDataRenderer() = default;

void SignDataRenderer::Render(const QImage& background, QImage& target,
                              const SignPointSegments& content, const SignDataRenderInput& input) {
  continued_ = false;
  lastTiles_ = 0;
  if (!Drawable(background, content) || !HoldsArgbPixels(background)) {
    kept_->valid = false;
    CopyPixels(background, target);
    RenderSignData(target, content, input);
    return;
  }

  const ImageFit fit =
      ComputeImageFit(content.Points(), background.width(), background.height(), input.scale);
  DrawingKey key;
  key.generation = content.Generation();
  key.background = background.cacheKey();
  key.mode = input.mode;
  key.scale = fit.scale;
  key.offsetX = fit.offsetX;
  key.offsetY = fit.offsetY;
  key.minX = fit.minX;
  key.minY = fit.minY;
  key.maxPressure = input.maxPressure;
  key.width = background.width();
  key.height = background.height();
  key.ascending = content.TimesAscend();
  key.limit = key.ascending ? 0 : content.GetReplayLimit();

  Kept& kept = *kept_;
  const std::uint32_t bound = key.ascending ? VisiblePointCount(content) : kShowEveryPoint;
  const PixelTarget back = TargetOf(background);
  auto drawWhole = [&](std::int32_t highlight) {
    CopyPixels(background, kept.layer);
    kept.scene.DrawAll(TargetOf(kept.layer), highlight, bound, kept.scratch);
    kept.highlight = highlight;
    kept.bound = bound;
  };

  if (!kept.valid || !(kept.key == key)) {
    kept.valid = true;
    kept.key = key;
    kept.scene.Build(content, input.mode, fit, input.maxPressure, key.width, key.height,
                     !key.ascending);
    drawWhole(kept.scene.CurrentKey(content));
  } else {
    SignDataScene& scene = kept.scene;
    const std::int32_t highlight = scene.CurrentKey(content);
    const PixelTarget layer = TargetOf(kept.layer);
    bool whole = false;
    if (bound != kept.bound) {
      if (bound > kept.bound && scene.ShapesAscend()) {
        // The points the replay has uncovered, drawn over the kept drawing in their order.
        scene.Draw(layer, layer.Bounds(), scene.FirstShapeAt(kept.bound), scene.FirstShapeAt(bound),
                   kept.highlight, bound, kept.scratch);
        kept.bound = bound;
      } else if (bound > kept.bound) {
        // The points mode draws its dots over all its lines: the tiles where the uncovered
        // points lie are drawn anew.
        if (!scene.HasTileIndex()) scene.BuildTileIndex();
        for (const std::uint32_t tile : scene.TilesOfPoints(kept.bound, bound)) {
          scene.RedrawTile(layer, back, tile, kept.highlight, bound, kept.scratch);
        }
        kept.bound = bound;
      } else {
        whole = true;
      }
    }
    if (whole) {
      drawWhole(highlight);
    } else {
      if (highlight != kept.highlight) {
        // Another stroke highlighted: only where the old or the new one lies can pixels change.
        if (!scene.HasTileIndex()) scene.BuildTileIndex();
        const std::vector<std::uint32_t> tiles =
            UnionOf(scene.KeyTiles(kept.highlight), scene.KeyTiles(highlight));
        const std::size_t allTiles = static_cast<std::size_t>(scene.TileColumns()) *
                                     static_cast<std::size_t>(scene.TileRows());
        if (tiles.size() * 2 > allTiles) {
          // Strokes over most of the image: drawing each shape once beats drawing the long ones
          // again in every tile they cross.
          drawWhole(highlight);
          lastTiles_ = allTiles;
        } else {
          for (const std::uint32_t tile : tiles) {
            scene.RedrawTile(layer, back, tile, highlight, kept.bound, kept.scratch);
          }
          lastTiles_ = tiles.size();
        }
        kept.highlight = highlight;
      }
      continued_ = true;
    }
  }
  CopyPixels(kept.layer, target);
  DrawCrossHair(TargetOf(target),
                kept.scene.Position(static_cast<std::size_t>(content.GetCurrentPoint())));
}
