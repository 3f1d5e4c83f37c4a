// The analyse window's arithmetic over arbitrary input: points as a sign-data file may carry them
// (any coordinates, pressures and times) through the segments, the fitted scale and the mapping
// into an image of any size, then each render mode's shapes drawn into a small image, whole and
// tile by tile for another highlighted stroke (the two must agree); scroll requests and replay
// ticks with any values; and anchor rule tables with any kinds, references, edges and
// rectangles. The first byte chooses the part.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "analyzer/analyze/core/analyze_stepping.h"
#include "analyzer/analyze/core/control_anchor_layout.h"
#include "analyzer/analyze/core/sign_data_scene.h"
#include "analyzer/analyze/core/sign_point_segments.h"

namespace {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <class T>
  T Next() {
    T value{};
    if (size_ >= sizeof(T)) {
      std::memcpy(&value, data_, sizeof(T));
      data_ += sizeof(T);
      size_ -= sizeof(T);
    } else {
      size_ = 0;
    }
    return value;
  }
  std::size_t Left() const { return size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

float ScaleValue(std::uint8_t choice) {
  switch (choice % 5) {
    case 0:
      return 0.0f;
    case 1:
      return std::numeric_limits<float>::infinity();
    case 2:
      return 2.5f;
    case 3:
      return 1e-30f;
    default:
      return 1e30f;
  }
}

void Points(Reader& in) {
  const int width = in.Next<std::int16_t>();
  const int height = in.Next<std::int16_t>();
  const std::uint8_t flags = in.Next<std::uint8_t>();
  const ImageScaleInputs inputs{(flags & 1) != 0, (flags >> 1) & 3, ScaleValue(flags >> 3),
                                ScaleValue(in.Next<std::uint8_t>())};
  std::vector<_tagSIGPOINTDATA> points;
  while (in.Left() >= 16) {
    _tagSIGPOINTDATA p;
    p.x = in.Next<std::int32_t>();
    p.y = in.Next<std::int32_t>();
    p.pressure = in.Next<std::int32_t>();
    p.time = in.Next<std::uint32_t>();
    points.push_back(p);
  }
  SignPointSegments content;
  float scale = 0.0f;
  content.SetPoints(points.data(), points.size(), &scale);
  for (int index : {-1, 0, content.GetPointCount() / 2, content.GetPointCount()}) {
    _tagSIGPOINTDATA record;
    int segment = 0;
    content.SelectPoint(index, &record, &segment);
  }
  const ImageFit fit = ComputeImageFit(content.Points(), width, height, inputs);
  for (const CSigPointSegmentData& p : content.Points()) (void)fit.Map(p);

  // The drawing, in an image small enough to draw often, at any scale the inputs give.
  const int w = static_cast<std::uint16_t>(width) % 97;
  const int h = static_cast<std::uint16_t>(height) % 61;
  if (content.GetPointCount() == 0 || content.GetPointCount() > 1000) return;
  const int mode = (flags >> 5) % (kRenderModeCount + 1);
  const ImageFit small = ComputeImageFit(content.Points(), w, h, inputs);
  content.SetReplayLimit(points.front().time ^ points.back().time);
  const bool applyLimit = !content.TimesAscend();
  SignDataScene scene;
  scene.Build(content, mode, small, points.front().pressure, w, h, applyLimit);
  const std::uint32_t bound = applyLimit ? kShowEveryPoint : VisiblePointCount(content);
  std::vector<std::uint32_t> background(static_cast<std::size_t>(w * h), 0xFFFFFFFFu);
  std::vector<std::uint32_t> kept = background;
  std::vector<std::uint32_t> whole = background;
  const PixelTarget back{background.data(), w, h, w};
  const PixelTarget keptTarget{kept.data(), w, h, w};
  RasterScratch scratch;
  content.SelectPoint(0, nullptr, nullptr);
  const std::int32_t first = scene.CurrentKey(content);
  scene.DrawAll(keptTarget, first, bound, scratch);
  content.SelectPoint(content.GetPointCount() / 2, nullptr, nullptr);
  const std::int32_t second = scene.CurrentKey(content);
  scene.BuildTileIndex();
  for (const std::int32_t key : {first, second}) {
    for (const std::uint32_t tile : scene.KeyTiles(key)) {
      scene.RedrawTile(keptTarget, back, tile, second, bound, scratch);
    }
  }
  scene.DrawAll({whole.data(), w, h, w}, second, bound, scratch);
  DrawCrossHair(keptTarget, scene.Position(static_cast<std::size_t>(content.GetCurrentPoint())));
  DrawCrossHair({whole.data(), w, h, w},
                scene.Position(static_cast<std::size_t>(content.GetCurrentPoint())));
  if (kept != whole) __builtin_trap();
}

void Stepping(Reader& in) {
  while (in.Left() >= 20) {
    const int code = in.Next<std::int32_t>();
    const int position = in.Next<std::int32_t>();
    const int count = in.Next<std::int32_t>();
    const int track = in.Next<std::int32_t>();
    if (const auto change = ScrollChange(code, position, count, track)) {
      (void)SteppedPosition(position, *change, count);
    }
    ReplayClock clock;
    clock.Start(in.Next<std::uint32_t>());
    (void)AdvanceReplayClock(clock, static_cast<std::uint32_t>(track), code, count,
                             static_cast<std::uint32_t>(position));
    (void)SpeedLabelColour(ClampSpeed(code));
  }
}

void Layout(Reader& in) {
  std::vector<AnchorRow> rows;
  std::vector<Rect32> rects;
  const std::size_t count = in.Next<std::uint8_t>() % 16;
  for (std::size_t i = 0; i < count; ++i) {
    AnchorRow row;
    row.id = in.Next<std::uint8_t>() % 8;
    for (AnchorRule* rule : {&row.left, &row.top, &row.right, &row.bottom}) {
      rule->kind = in.Next<std::int8_t>();
      rule->reference = in.Next<std::uint8_t>() % 8;
      rule->edge = in.Next<std::int8_t>();
    }
    rows.push_back(row);
  }
  for (int i = 0; i < 8; ++i) {
    rects.push_back({in.Next<std::int32_t>(), in.Next<std::int32_t>(), in.Next<std::int32_t>(),
                     in.Next<std::int32_t>()});
  }
  const Rect32 parent{in.Next<std::int32_t>(), in.Next<std::int32_t>(), in.Next<std::int32_t>(),
                      in.Next<std::int32_t>()};
  const Rect32 now{in.Next<std::int32_t>(), in.Next<std::int32_t>(), in.Next<std::int32_t>(),
                   in.Next<std::int32_t>()};
  const std::uint8_t states = in.Next<std::uint8_t>();
  ControlAnchorLayout layout;
  layout.Init(parent, rows, [&](std::int32_t id) -> std::optional<Rect32> {
    if (id == 7) return std::nullopt;
    return rects[static_cast<std::size_t>(id)];
  });
  (void)layout.Compute(now, [&](std::size_t row) {
    return ControlAnchorLayout::ControlState{((states >> (row % 8)) & 1) != 0, row % 3 == 0};
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Reader in(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      Points(in);
      break;
    case 1:
      Stepping(in);
      break;
    default:
      Layout(in);
      break;
  }
  return 0;
}
