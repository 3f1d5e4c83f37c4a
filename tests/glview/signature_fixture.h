#pragma once
// Test signatures for the 3D view: a synthetic handwriting trace, the analyser's conversion of
// a sign-data record into the view's points, and an owner that plays the main dialog.

#include <cstdint>
#include <vector>

#include "glview/core/colorref.h"
#include "glview/core/point3f.h"
#include "glview/core/view_owner.h"
#include "signdata/raw_data.h"
#include "signdata/raw_data_owner.h"

namespace glviewtest {

// The main dialog as the views and the records see it.
class FakeOwner : public IRawDataOwner, public IGLViewOwner {
 public:
  std::int32_t GetSideMaxPressure(int side) const override {
    return side == 1 ? side1 : side == 2 ? side2 : 0;
  }
  void SetSideMaxPressure(int side, std::int32_t value) override {
    if (side == 1) side1 = value;
    if (side == 2) side2 = value;
  }
  std::int32_t* GetFullScalingFlag() override { return &full_scaling; }
  float* GetCommonScale() override { return &common_scale; }

  std::int32_t side1 = 0;
  std::int32_t side2 = 0;
  std::int32_t full_scaling = 1;
  float common_scale = 0.0f;
};

// A handwriting-like trace of about `points` samples on a 2000 x 800 pad: loops along a line in
// a few strokes, each starting with a pen-up sample, pressure between about 150 and 900, 4 ms
// apart. Point 0 is pen-up.
std::vector<_tagSIGPOINTDATA> SyntheticSignature(int points);

// The view's input as the analyser's main dialog makes it from a loaded record: for each point
// the accessors reach, (x - smallest x, y - smallest y, pressure), in the trace colour.
struct ViewPoints {
  std::vector<Point3f> points;
  std::vector<COLORREF> colours;
  std::int32_t count() const { return static_cast<std::int32_t>(points.size()); }
};
inline constexpr COLORREF kTraceColour = 0x00FFFF;
ViewPoints PointsForView(const CRawData& record);

// A record for side 1 of `owner`, loaded from `points` as the dialog loads a parsed blob.
ViewPoints LoadSide(const std::vector<_tagSIGPOINTDATA>& points, FakeOwner& owner);

}  // namespace glviewtest
