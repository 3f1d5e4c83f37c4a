#pragma once
// CGLSelectableScatterGraph: the scatter graph with a lasso. In lasso mode the user draws a
// free polygon with the left button; ApplySelection then zooms the value ranges to the points
// drawn inside it and ends lasso mode.

#include <cstdint>
#include <vector>

#include "glview/core/lasso.h"
#include "glview/scatter_graph.h"

class CGLSelectableScatterGraph : public CGLScatterGraph {
  Q_OBJECT

 public:
  CGLSelectableScatterGraph(int signature_index, IGLViewOwner* owner, QWidget* parent = nullptr);
  ~CGLSelectableScatterGraph() override;

  // Lasso mode on; rotation is off until the lasso is cleared.
  void EnableLasso();
  // Lasso mode off, polygon emptied, rotation as it was before EnableLasso.
  void ClearLasso();
  // With a polygon of three points or more: zoom to the points in range drawn inside it (when
  // there are any). Always: rotation on, lasso cleared. Returns true.
  bool ApplySelection();

  bool IsLassoMode() const { return lasso_mode_ != 0; }
  const std::vector<LassoPoint>& GetLasso() const { return polygon_; }

  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnMouseMove(int x, int y) override;

 protected:
  void OnDrawGDI(QPainter& painter) override;

 private:
  // The matrices the current frame is drawn with; false without a context.
  bool ReadViewMatrices(ViewMatrices* view);

  std::int32_t saved_rotation_ = 1;
  std::int32_t lasso_mode_ = 0;
  LassoPoint last_lasso_;
  std::vector<LassoPoint> polygon_;
};
