#pragma once
// CGLScatterGraph: one signature as a 3D trace inside a unit cube with grey axes, dashed edges
// and the labels "X", "Y", "Z": pen x to the right, pen y downwards, pressure in depth. The
// points stay the caller's; the view keeps the value ranges, maps the points into the cube and
// draws a segment to every pen-down point.

#include <cstdint>
#include <vector>

#include "glview/core/colorref.h"
#include "glview/core/point3f.h"
#include "glview/core/scatter_model.h"
#include "glview/core/view_owner.h"
#include "glview/gl_display_list.h"
#include "glview/mouse_rotate.h"

class CGLScatterGraph : public CGLMouseRotate {
  Q_OBJECT

 public:
  // `signature_index` is the owner's side (1 or 2); a null owner reads as side maximum 0, full
  // scaling on and no common scale.
  CGLScatterGraph(int signature_index, IGLViewOwner* owner, QWidget* parent = nullptr);
  ~CGLScatterGraph() override;

  // Shows `count` points (the arrays stay the caller's and must hold `count` entries for as long
  // as the view shows them). With points, the ranges are fitted and `scale` (if not null) gets
  // the view's scale; without, `scale` gets 0. Per-point colours select the segment drawing;
  // without them every point is drawn as a dot in `colour`.
  void SetPoints(std::int32_t count, COLORREF colour, const Point3f* points, float* scale,
                 const COLORREF* point_colours);
  // Fits the auto-ranged axes to the points (those whose mask entry is not 0, when a mask is
  // given) and gives the scale.
  void ComputeRange(float* scale, const std::int32_t* mask = nullptr);
  // The size of dots and the width of lines; a value that is not a positive number is ignored.
  void SetPointSize(float size);
  float GetPointSize() const { return point_size_; }
  // Perspective (non-zero) or the orthographic box (0, the one in use).
  void SetProjection(std::int32_t perspective);
  bool IsInRange(float x, float y, float z) const { return ranges_.IsInRange(x, y, z); }
  // The pixel size of the view's area, against which the scale is measured.
  void SetReferenceSize(std::int32_t width, std::int32_t height);
  ReferenceSize GetReferenceSize() const { return reference_; }

  const ScatterRanges& GetRanges() const { return ranges_; }
  void SetRanges(const ScatterRanges& ranges) { ranges_ = ranges; }
  std::int32_t GetCount() const { return data_.count; }
  // The records of the last coloured frame.
  const std::vector<LineInfo>& GetRecords() const { return records_; }
  std::int32_t GetSignatureIndex() const { return signature_index_; }

  // Drawing, with the context current.
  void DrawData();
  static void DrawSegment(float x1, float y1, float z1, float x2, float y2, float z2,
                          COLORREF colour);
  static void DrawBackGrid();

 protected:
  void OnCreateGL() override;
  void OnSizeGL(int width, int height) override;
  void OnDrawGL() override;
  void OnDrawGDI(QPainter& painter) override;

  std::int32_t SideMaxPressure() const;
  // The mapping the next frame uses (the owner's scaling applied).
  FrameMapping CurrentMapping() const;

  ScatterData data_;
  ScatterRanges ranges_;

 private:
  void CompileAxes();

  ReferenceSize reference_;
  std::int32_t perspective_ = 0;
  IGLViewOwner* owner_;
  std::int32_t signature_index_;
  CGLDisplayList axes_;
  float point_size_ = 1.0f;
  // Reused by every frame, so drawing allocates nothing per point once a size was drawn.
  std::vector<LineInfo> records_;
  SegmentBuffer segments_;
  std::vector<float> plain_positions_;
};
