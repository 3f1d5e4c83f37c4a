#include "analyzer/analyze/core/sign_data_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graph/safe_convert.h"

namespace {

constexpr int kCrossHairArm = 20;
constexpr double kCurveWidth = 2.0;

constexpr std::uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | (static_cast<std::uint32_t>(r & 0xFF) << 16) |
         (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF);
}

constexpr std::uint32_t kBlack = Rgb(0, 0, 0);

PointF At(ImagePoint p) {
  return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

struct Stroke {
  int shade = 0;
  double width = 1.0;
};

// The shade and pen width of a pressure in dynamics mode 2, 3 or 4.
Stroke StrokeFor(int mode, std::int32_t p, std::int32_t maxPressure) {
  Stroke s;
  if (mode == kRenderDynamic1) {
    if (p >= 1 && p <= 899) {
      const int k = p / 100;
      s.width = 2 + k;
      s.shade = 225 - 25 * k;
    } else if (p == 0) {
      s.shade = 225;
    } else {
      s.width = 11;
      s.shade = 0;
    }
  } else if (mode == kRenderDynamic2) {
    s.width = (p >= 1 && p <= 799) ? 1 + p / 200 : 5;
  } else {
    // A side maximum of 0 (or less) gives no scale: the point is drawn as with no pressure.
    const double q = maxPressure > 0 ? static_cast<double>(p) / maxPressure : 0.0;
    // The shade wraps as a byte for pressures above the maximum.
    s.shade = static_cast<int>((std::int64_t{175} - graph::TruncToInt(q * 175.0)) & 0xFF);
    // No bound here: a line too wide for the image becomes a fill of the image.
    s.width = std::max(2.0 + 10.0 * q, 0.0);
  }
  return s;
}

// The pen width from which a round-capped line with an end at `p` covers every pixel of a
// width × height image fully: twice the distance from `p` to the image's farthest corner, plus
// the pixel of smoothing and one for rounding. Any pen at least this wide draws the same pixels
// as a fill of the whole image.
double ImageFillingWidth(ImagePoint p, int width, int height) {
  const double x = p.x;
  const double y = p.y;
  const double farX = std::max(std::fabs(x), std::fabs(width - x));
  const double farY = std::max(std::fabs(y), std::fabs(height - y));
  return 2.0 * std::hypot(farX, farY) + 2.0;
}

// A shape of stroke `key`, shown with point `point`, drawn in `other` or, highlighted, in
// `current`; its geometry is filled in by the caller.
ScenePrimitive ShapeOf(SceneShape shape, std::int32_t key, std::uint32_t point, std::uint32_t other,
                       std::uint32_t current) {
  ScenePrimitive s;
  s.shape = shape;
  s.key = key;
  s.point = point;
  s.other = other;
  s.current = current;
  return s;
}

// Calls `visit(tile)` for each tile of a grid `columns` wide that `box` (within the image) touches.
template <class Visit>
void ForEachTile(const PixelBox& box, int columns, Visit&& visit) {
  constexpr int kSize = SignDataScene::kTileSize;
  if (box.IsEmpty()) return;
  for (int ty = box.top / kSize; ty <= (box.bottom - 1) / kSize; ++ty) {
    for (int tx = box.left / kSize; tx <= (box.right - 1) / kSize; ++tx) {
      visit(static_cast<std::uint32_t>(ty * columns + tx));
    }
  }
}

// The pixels a curve piece drawn `width` wide can touch, within `clip`: a cubic lies within the
// box of its four control points `c`.
PixelBox CubicBounds(const PointF* c, double width, const PixelBox& clip) {
  const PointF low{std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
                   std::min({c[0].y, c[1].y, c[2].y, c[3].y})};
  const PointF high{std::max({c[0].x, c[1].x, c[2].x, c[3].x}),
                    std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
  return CapsuleBounds(low, high, width, clip);
}

PixelBox PointBox(ImagePoint p, int before, int after) {
  return {p.x - before, p.y - before, p.x + after, p.y + after};
}

}  // namespace

// ---- Building ---------------------------------------------------------------------------------

void SignDataScene::Build(const SignPointSegments& content, int mode, const ImageFit& fit,
                          std::int32_t maxPressure, int width, int height, bool applyLimit) {
  mode_ = mode;
  runEnd_ = 0;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  shapes_.clear();
  path_.clear();
  fills_.clear();
  tileStart_.clear();
  tileShapes_.clear();
  keyStart_.clear();
  keyTiles_.clear();
  keyFills_.clear();
  allTiles_.clear();
  columns_ = rows_ = 0;

  const std::span<const CSigPointSegmentData> points = content.Points();
  positions_.resize(points.size());
  // Far outside the image a position only needs to stay far outside; kept well inside int so
  // that the shapes' arithmetic around it cannot overflow.
  constexpr int kFar = 1 << 28;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const ImagePoint p = fit.Map(points[i]);
    positions_[i] = {std::clamp(p.x, -kFar, kFar), std::clamp(p.y, -kFar, kFar)};
  }

  // At most two shapes per point in the points mode (a line and a dot); the others make at most
  // one per point and segment.
  shapes_.reserve(mode == kRenderPoints ? 2 * points.size()
                                        : points.size() + content.SegmentLengths().size());
  switch (mode) {
    case kRenderPoints:
      BuildPoints(content, applyLimit);
      break;
    case kRenderBeziers:
      BuildCurves(content, false, applyLimit);
      break;
    case kRenderDynamic1:
    case kRenderDynamic2:
    case kRenderDynamic3:
      BuildDynamics(content, maxPressure, applyLimit);
      break;
    case kRenderCardinals:
      BuildCurves(content, true, applyLimit);
      break;
    default:
      break;
  }
  if (mode != kRenderPoints) runEnd_ = shapes_.size();
}

std::int32_t SignDataScene::CurrentKey(const SignPointSegments& content) const {
  // Every mode highlights the current point's segment. Curves are keyed by their run of the
  // segment lengths, which is the segment's index; the points before the first pen-up point
  // belong to no segment (-1), so while one of them is current no curve is highlighted.
  return content.GetCurrentSegment();
}

void SignDataScene::AddRect(int x, int y, int w, int h, std::int32_t key, std::uint32_t point,
                            std::uint32_t other, std::uint32_t current) {
  ScenePrimitive s = ShapeOf(SceneShape::kRect, key, point, other, current);
  s.a = {static_cast<double>(x), static_cast<double>(y)};
  s.b = {static_cast<double>(w), static_cast<double>(h)};
  s.bounds = PixelBox{x, y, x + w, y + h}.Intersected({0, 0, width_, height_});
  shapes_.push_back(s);
}

void SignDataScene::AddCapsule(ImagePoint a, ImagePoint b, double width, std::int32_t key,
                               std::uint32_t point, std::uint32_t other, std::uint32_t current) {
  ScenePrimitive s = ShapeOf(SceneShape::kCapsule, key, point, other, current);
  s.width = width;
  s.a = At(a);
  s.b = At(b);
  s.bounds = CapsuleBounds(s.a, s.b, width, {0, 0, width_, height_});
  shapes_.push_back(s);
}

void SignDataScene::AddImageFill(std::int32_t key, std::uint32_t point, std::uint32_t other,
                                 std::uint32_t current) {
  fills_.push_back(static_cast<std::uint32_t>(shapes_.size()));
  AddRect(0, 0, width_, height_, key, point, other, current);
  shapes_.back().fillsImage = true;
}

void SignDataScene::AddPolyline(std::size_t firstPathPoint, std::int32_t key, std::uint32_t point,
                                std::uint32_t other, std::uint32_t current, double width) {
  ScenePrimitive s = ShapeOf(SceneShape::kPolyline, key, point, other, current);
  s.width = width;
  s.pathFirst = static_cast<std::uint32_t>(firstPathPoint);
  s.pathCount = static_cast<std::uint32_t>(path_.size() - firstPathPoint);
  const PixelBox image{0, 0, width_, height_};
  for (std::size_t i = firstPathPoint; i + 3 < path_.size(); i += 3) {
    s.bounds = s.bounds.United(CubicBounds(&path_[i], width, image));
  }
  shapes_.push_back(s);
}

// Mode 0: lines between pen-down points, then a 3 × 3 dot on every shown point; blue in the
// current segment, grey lines and black dots elsewhere, all without smoothing.
void SignDataScene::BuildPoints(const SignPointSegments& content, bool applyLimit) {
  const std::span<const CSigPointSegmentData> points = content.Points();
  const PixelBox image{0, 0, width_, height_};
  ImagePoint previous{0, 0};
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (applyLimit && !content.IsVisible(points[i])) continue;
    const ImagePoint at = positions_[i];
    if ((previous.x > 0 || previous.y > 0) && points[i].pressure > 0) {
      ScenePrimitive s = ShapeOf(SceneShape::kPixelLine, points[i].segment,
                                 static_cast<std::uint32_t>(i), kOtherLinePixel, kCurrentPixel);
      s.a = At(previous);
      s.b = At(at);
      s.bounds = PixelBox{std::min(previous.x, at.x), std::min(previous.y, at.y),
                          std::max(previous.x, at.x) + 1, std::max(previous.y, at.y) + 1}
                     .Intersected(image);
      shapes_.push_back(s);
    }
    previous = at;
  }
  runEnd_ = shapes_.size();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (applyLimit && !content.IsVisible(points[i])) continue;
    ScenePrimitive s = ShapeOf(SceneShape::kDot, points[i].segment, static_cast<std::uint32_t>(i),
                               kOtherPointPixel, kCurrentPixel);
    s.a = At(positions_[i]);
    s.bounds = PointBox(positions_[i], 1, 2).Intersected(image);
    shapes_.push_back(s);
  }
}

// Modes 2 to 4: a line from each shown point to the next with a width (and for 2 and 4 a shade)
// by pressure; a pen-up point, or one on the same pixel as the one before, gets a small square
// instead. The walk starts at point 0's position.
void SignDataScene::BuildDynamics(const SignPointSegments& content, std::int32_t maxPressure,
                                  bool applyLimit) {
  const std::span<const CSigPointSegmentData> points = content.Points();
  if (points.empty()) return;
  const int mode = mode_;
  ImagePoint previous = positions_[0];
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (applyLimit && !content.IsVisible(points[i])) continue;
    const std::int32_t p = points[i].pressure;
    const Stroke stroke = StrokeFor(mode, p, maxPressure);
    std::uint32_t other = kBlack;
    std::uint32_t current = kCurrentPixel;
    if (mode != kRenderDynamic2) {
      other = Rgb(stroke.shade, stroke.shade, stroke.shade);
      current = Rgb(stroke.shade, stroke.shade, 255);
    }
    const ImagePoint at = positions_[i];
    const std::int32_t key = points[i].segment;
    const std::uint32_t point = static_cast<std::uint32_t>(i);
    if (p == 0 || at == previous) {
      if (mode == kRenderDynamic2) {
        AddRect(at.x - 1, at.y - 1, 1, 1, key, point, other, current);
      } else {
        AddRect(at.x - 2, at.y - 2, 2, 2, key, point, other, current);
      }
    } else if (mode == kRenderDynamic3 && stroke.width >= ImageFillingWidth(at, width_, height_)) {
      AddImageFill(key, point, other, current);
    } else {
      AddCapsule(previous, at, stroke.width, key, point, other, current);
    }
    previous = at;
  }
}

// Modes 1 and 5: each segment as one curve, until the first segment whose first point is hidden
// (only that point is tested against the replay limit).
void SignDataScene::BuildCurves(const SignPointSegments& content, bool cardinal, bool applyLimit) {
  const std::span<const CSigPointSegmentData> points = content.Points();
  const std::span<const int> lengths = content.SegmentLengths();
  const std::vector<ImagePoint>& pos = positions_;
  std::size_t start = 0;
  for (std::size_t k = 0; k < lengths.size(); ++k) {
    if (lengths[k] <= 0) continue;
    const std::size_t length = static_cast<std::size_t>(lengths[k]);
    if (start + length > points.size()) break;
    if (applyLimit && !content.IsVisible(points[start])) break;
    const std::int32_t key = static_cast<std::int32_t>(k);
    const std::uint32_t point = static_cast<std::uint32_t>(start);
    auto line = [&](std::size_t from, std::size_t to) {
      AddCapsule(pos[from], pos[to], kCurveWidth, key, point, kBlack, kCurrentPixel);
    };
    // A run of points joined by lines; a point on the same pixel as the one before it, or a run
    // of one point, gets a 2 × 2 square instead.
    auto shortRun = [&] {
      if (length == 1) {
        AddRect(pos[start].x - 1, pos[start].y - 1, 2, 2, key, point, kBlack, kCurrentPixel);
        return;
      }
      for (std::size_t i = start + 1; i < start + length; ++i) {
        if (pos[i] == pos[i - 1]) {
          AddRect(pos[i].x - 1, pos[i].y - 1, 2, 2, key, point, kBlack, kCurrentPixel);
        } else {
          line(i - 1, i);
        }
      }
    };
    // Every segment but the last gives up its final point when there are several.
    const bool dropsLast = lengths.size() >= 2 && k + 1 != lengths.size();
    const std::size_t n = dropsLast ? length - 1 : length;
    if (cardinal) {
      if (n <= 3) {
        shortRun();
      } else {
        // A cardinal spline of tension 0.5: each piece is a cubic Bézier whose control points
        // lie a sixth of the neighbours' chord from the ends.
        constexpr double kThird = 0.5 / 3.0;
        auto p = [&](std::ptrdiff_t j) {
          j = std::clamp<std::ptrdiff_t>(j, 0, static_cast<std::ptrdiff_t>(n) - 1);
          return At(pos[start + static_cast<std::size_t>(j)]);
        };
        const std::size_t first = path_.size();
        path_.push_back(p(0));
        for (std::ptrdiff_t j = 0; j + 1 < static_cast<std::ptrdiff_t>(n); ++j) {
          const PointF a = p(j - 1), b = p(j), c = p(j + 1), d = p(j + 2);
          const PointF c1{b.x + (c.x - a.x) * kThird, b.y + (c.y - a.y) * kThird};
          const PointF c2{c.x - (d.x - b.x) * kThird, c.y - (d.y - b.y) * kThird};
          path_.insert(path_.end(), {c1, c2, c});
        }
        AddPolyline(first, key, point, kBlack, kCurrentPixel, kCurveWidth);
      }
    } else if (length <= 3) {
      shortRun();
    } else {
      std::size_t curve = n;
      if (n % 3 == 2) {
        line(start + n - 2, start + n - 1);
        curve = n - 1;
      } else if (n % 3 == 0) {
        line(start + n - 3, start + n - 2);
        line(start + n - 2, start + n - 1);
        curve = n - 2;
      }
      // Connected cubic Béziers through `curve` positions (curve = 3j + 1); a single position
      // is no curve at all.
      if (curve >= 4) {
        const std::size_t first = path_.size();
        path_.push_back(At(pos[start]));
        for (std::size_t j = start + 1; j + 2 < start + curve; j += 3) {
          path_.insert(path_.end(), {At(pos[j]), At(pos[j + 1]), At(pos[j + 2])});
        }
        AddPolyline(first, key, point, kBlack, kCurrentPixel, kCurveWidth);
      }
    }
    start += length;
  }
}

// ---- Drawing ----------------------------------------------------------------------------------

void SignDataScene::DrawShape(const ScenePrimitive& s, const PixelTarget& target,
                              const PixelBox& clip, std::int32_t currentKey,
                              RasterScratch& scratch) const {
  const std::uint32_t colour = s.key == currentKey ? s.current : s.other;
  switch (s.shape) {
    case SceneShape::kRect:
      FillPixelRect(target, clip, static_cast<int>(s.a.x), static_cast<int>(s.a.y),
                    static_cast<int>(s.b.x), static_cast<int>(s.b.y), colour);
      break;
    case SceneShape::kCapsule:
      DrawCapsule(target, clip, s.a, s.b, s.width, colour);
      break;
    case SceneShape::kPolyline: {
      // Flattened when drawn, so a scene holds three points per curve piece whatever its size;
      // a piece whose control points lie away from the clip box cannot reach into it.
      const std::span<const PointF> controls =
          std::span<const PointF>(path_).subspan(s.pathFirst, s.pathCount);
      std::vector<SegmentF>& pieces = scratch.pieces;
      std::vector<PointF>& flat = scratch.points;
      pieces.clear();
      for (std::size_t i = 0; i + 3 < controls.size(); i += 3) {
        const PointF* c = controls.data() + i;
        if (CubicBounds(c, s.width, clip).IsEmpty()) continue;
        flat.assign(1, c[0]);
        FlattenCubic(c[0], c[1], c[2], c[3], flat);
        for (std::size_t k = 1; k < flat.size(); ++k) pieces.push_back({flat[k - 1], flat[k]});
      }
      DrawSegments(target, clip, pieces, s.width, colour, scratch);
      break;
    }
    case SceneShape::kPixelLine:
      DrawPixelLine(target, clip, static_cast<int>(s.a.x), static_cast<int>(s.a.y),
                    static_cast<int>(s.b.x), static_cast<int>(s.b.y), colour);
      break;
    case SceneShape::kDot:
      FillPixelRect(target, clip, static_cast<int>(s.a.x) - 1, static_cast<int>(s.a.y) - 1, 3, 3,
                    colour);
      break;
  }
}

void SignDataScene::Draw(const PixelTarget& target, const PixelBox& clip, std::size_t first,
                         std::size_t last, std::int32_t currentKey, std::uint32_t bound,
                         RasterScratch& scratch) const {
  last = std::min(last, shapes_.size());
  first = std::max(first, LastFillBefore(last, bound));
  for (std::size_t i = first; i < last; ++i) {
    const ScenePrimitive& s = shapes_[i];
    if (s.point >= bound || s.bounds.Intersected(clip).IsEmpty()) continue;
    DrawShape(s, target, clip, currentKey, scratch);
  }
}

void SignDataScene::DrawAll(const PixelTarget& target, std::int32_t currentKey, std::uint32_t bound,
                            RasterScratch& scratch) const {
  Draw(target, target.Bounds(), 0, shapes_.size(), currentKey, bound, scratch);
}

std::size_t SignDataScene::LastFillBefore(std::size_t last, std::uint32_t bound) const {
  // The fills before `last`, then of those the ones shown below `bound` (a prefix: their points
  // ascend).
  const auto end = std::lower_bound(fills_.begin(), fills_.end(), last);
  const auto shown = std::partition_point(
      fills_.begin(), end, [&](std::uint32_t i) { return shapes_[i].point < bound; });
  return shown == fills_.begin() ? 0 : *(shown - 1);
}

std::size_t SignDataScene::FirstShapeAt(std::uint32_t point) const {
  const auto it = std::lower_bound(
      shapes_.begin(), shapes_.end(), point,
      [](const ScenePrimitive& s, std::uint32_t value) { return s.point < value; });
  return static_cast<std::size_t>(it - shapes_.begin());
}

// ---- Tile index -------------------------------------------------------------------------------

void SignDataScene::BuildTileIndex() {
  columns_ = (width_ + kTileSize - 1) / kTileSize;
  rows_ = (height_ + kTileSize - 1) / kTileSize;
  const std::size_t tiles = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  tileStart_.assign(tiles + 1, 0);
  tileShapes_.clear();
  keyStart_.clear();
  keyTiles_.clear();

  // Shapes per tile, in drawing order (a counting sort). Fills of the whole image are left out:
  // a tile's redraw finds them in fills_.
  for (const ScenePrimitive& s : shapes_) {
    if (s.fillsImage) continue;
    ForEachTile(s.bounds, columns_, [&](std::uint32_t t) { ++tileStart_[t + 1]; });
  }
  for (std::size_t t = 0; t < tiles; ++t) tileStart_[t + 1] += tileStart_[t];
  tileShapes_.resize(tileStart_[tiles]);
  std::vector<std::uint32_t> fill(tileStart_.begin(), tileStart_.end() - 1);
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    if (shapes_[i].fillsImage) continue;
    ForEachTile(shapes_[i].bounds, columns_,
                [&](std::uint32_t t) { tileShapes_[fill[t]++] = static_cast<std::uint32_t>(i); });
  }

  // Tiles per stroke: the shapes grouped by key, then each group's tiles without repeats.
  if (shapes_.empty()) {
    firstKey_ = 0;
    keyStart_.assign(1, 0);
    return;
  }
  std::int32_t lowest = shapes_.front().key;
  std::int32_t highest = lowest;
  for (const ScenePrimitive& s : shapes_) {
    lowest = std::min(lowest, s.key);
    highest = std::max(highest, s.key);
  }
  firstKey_ = lowest;
  const std::size_t keys = static_cast<std::size_t>(std::int64_t{highest} - lowest + 1);
  std::vector<std::uint32_t> byKeyStart(keys + 1, 0);
  for (const ScenePrimitive& s : shapes_)
    ++byKeyStart[static_cast<std::size_t>(s.key - lowest) + 1];
  for (std::size_t k = 0; k < keys; ++k) byKeyStart[k + 1] += byKeyStart[k];
  std::vector<std::uint32_t> byKey(shapes_.size());
  std::vector<std::uint32_t> next(byKeyStart.begin(), byKeyStart.end() - 1);
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    byKey[next[static_cast<std::size_t>(shapes_[i].key - lowest)]++] =
        static_cast<std::uint32_t>(i);
  }
  std::vector<std::uint32_t> stamp(tiles, 0);
  keyStart_.assign(keys + 1, 0);
  keyFills_.assign(keys, false);
  for (const std::uint32_t i : fills_)
    keyFills_[static_cast<std::size_t>(shapes_[i].key - lowest)] = true;
  if (!fills_.empty()) {
    allTiles_.resize(tiles);
    for (std::size_t t = 0; t < tiles; ++t) allTiles_[t] = static_cast<std::uint32_t>(t);
  }
  for (std::size_t k = 0; k < keys; ++k) {
    const std::size_t from = keyTiles_.size();
    if (keyFills_[k]) {
      // Every tile, without a list of its own.
      keyStart_[k + 1] = static_cast<std::uint32_t>(keyTiles_.size());
      continue;
    }
    for (std::uint32_t j = byKeyStart[k]; j < byKeyStart[k + 1]; ++j) {
      ForEachTile(shapes_[byKey[j]].bounds, columns_, [&](std::uint32_t t) {
        if (stamp[t] == k + 1) return;
        stamp[t] = static_cast<std::uint32_t>(k + 1);
        keyTiles_.push_back(t);
      });
    }
    std::sort(keyTiles_.begin() + static_cast<std::ptrdiff_t>(from), keyTiles_.end());
    keyStart_[k + 1] = static_cast<std::uint32_t>(keyTiles_.size());
  }
}

PixelBox SignDataScene::TileBox(std::uint32_t tile) const {
  if (columns_ <= 0) return {};
  const int tx = static_cast<int>(tile % static_cast<std::uint32_t>(columns_));
  const int ty = static_cast<int>(tile / static_cast<std::uint32_t>(columns_));
  return PixelBox{tx * kTileSize, ty * kTileSize, (tx + 1) * kTileSize, (ty + 1) * kTileSize}
      .Intersected({0, 0, width_, height_});
}

std::span<const std::uint32_t> SignDataScene::TileShapes(std::uint32_t tile) const {
  if (tile + 1 >= tileStart_.size()) return {};
  return std::span<const std::uint32_t>(tileShapes_)
      .subspan(tileStart_[tile], tileStart_[tile + 1] - tileStart_[tile]);
}

std::span<const std::uint32_t> SignDataScene::KeyTiles(std::int32_t key) const {
  const std::int64_t k = std::int64_t{key} - firstKey_;
  if (k < 0 || static_cast<std::size_t>(k) + 1 >= keyStart_.size()) return {};
  const std::size_t i = static_cast<std::size_t>(k);
  if (i < keyFills_.size() && keyFills_[i]) return allTiles_;
  return std::span<const std::uint32_t>(keyTiles_).subspan(keyStart_[i],
                                                           keyStart_[i + 1] - keyStart_[i]);
}

std::vector<std::uint32_t> SignDataScene::TilesOfPoints(std::uint32_t from,
                                                        std::uint32_t to) const {
  std::vector<std::uint32_t> tiles;
  if (columns_ <= 0 || rows_ <= 0 || from >= to) return tiles;
  // A fill of the whole image among them touches every tile.
  for (const std::uint32_t i : fills_) {
    if (shapes_[i].point >= from && shapes_[i].point < to) {
      tiles.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
      for (std::size_t t = 0; t < tiles.size(); ++t) tiles[t] = static_cast<std::uint32_t>(t);
      return tiles;
    }
  }
  auto byPoint = [](const ScenePrimitive& s, std::uint32_t value) { return s.point < value; };
  const auto first = shapes_.begin();
  const auto split = first + static_cast<std::ptrdiff_t>(std::min(runEnd_, shapes_.size()));
  for (const auto& [begin, end] : {std::pair{first, split}, std::pair{split, shapes_.end()}}) {
    const auto lo = std::lower_bound(begin, end, from, byPoint);
    const auto hi = std::lower_bound(lo, end, to, byPoint);
    for (auto it = lo; it != hi; ++it) {
      ForEachTile(it->bounds, columns_, [&](std::uint32_t t) { tiles.push_back(t); });
    }
  }
  std::sort(tiles.begin(), tiles.end());
  tiles.erase(std::unique(tiles.begin(), tiles.end()), tiles.end());
  return tiles;
}

void SignDataScene::RedrawTile(const PixelTarget& target, const PixelTarget& background,
                               std::uint32_t tile, std::int32_t currentKey, std::uint32_t bound,
                               RasterScratch& scratch) const {
  const PixelBox box = TileBox(tile).Intersected(target.Bounds()).Intersected(background.Bounds());
  if (box.IsEmpty()) return;
  const std::size_t rowBytes = static_cast<std::size_t>(box.right - box.left) * 4;
  for (int y = box.top; y < box.bottom; ++y) {
    std::memcpy(target.Row(y) + box.left, background.Row(y) + box.left, rowBytes);
  }
  // The last fill of the whole image shown hides what lies before it, in this tile too.
  const std::size_t fill = LastFillBefore(shapes_.size(), bound);
  if (fill < shapes_.size() && shapes_[fill].fillsImage && shapes_[fill].point < bound) {
    DrawShape(shapes_[fill], target, box, currentKey, scratch);
  }
  for (const std::uint32_t i : TileShapes(tile)) {
    const ScenePrimitive& s = shapes_[i];
    if (s.point >= bound || i < fill) continue;
    DrawShape(s, target, box, currentKey, scratch);
  }
}

// ---- Helpers ----------------------------------------------------------------------------------

std::uint32_t VisiblePointCount(const SignPointSegments& content) {
  const std::span<const CSigPointSegmentData> points = content.Points();
  const std::uint32_t limit = content.GetReplayLimit();
  const auto it = std::upper_bound(
      points.begin(), points.end(), limit,
      [](std::uint32_t value, const CSigPointSegmentData& p) { return value < p.time; });
  return static_cast<std::uint32_t>(it - points.begin());
}

void DrawCrossHair(const PixelTarget& target, ImagePoint at) {
  const PixelBox image = target.Bounds();
  FillPixelRect(target, image, at.x - kCrossHairArm, at.y, 2 * kCrossHairArm, 1, kCrossHairPixel);
  FillPixelRect(target, image, at.x, at.y - kCrossHairArm, 1, 2 * kCrossHairArm, kCrossHairPixel);
}
