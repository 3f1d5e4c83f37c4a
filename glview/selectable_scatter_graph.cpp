#include "glview/selectable_scatter_graph.h"

#include <QPainter>
#include <QPoint>
#include <QPolygon>
#include <cmath>

// Qt's headers bring the GL declarations they need; ours come after them.
#include <GL/gl.h>

namespace {

constexpr std::size_t kPolygonGrowth = 100;

QPolygon ToQPolygon(const std::vector<LassoPoint>& points) {
  QPolygon polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const LassoPoint& p : points) polygon.append(QPoint(p.x, p.y));
  return polygon;
}

}  // namespace

CGLSelectableScatterGraph::CGLSelectableScatterGraph(int signature_index, IGLViewOwner* owner,
                                                     QWidget* parent)
    : CGLScatterGraph(signature_index, owner, parent) {}

CGLSelectableScatterGraph::~CGLSelectableScatterGraph() {
  polygon_.clear();
}

void CGLSelectableScatterGraph::EnableLasso() {
  lasso_mode_ = 1;
  saved_rotation_ = rotation_.enabled;
  rotation_.enabled = 0;
}

void CGLSelectableScatterGraph::ClearLasso() {
  lasso_mode_ = 0;
  polygon_.clear();
  rotation_.enabled = saved_rotation_;
  update();
}

bool CGLSelectableScatterGraph::ReadViewMatrices(ViewMatrices* view) {
  if (!MakeCurrent()) return false;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  ApplyRotation();
  glGetDoublev(GL_MODELVIEW_MATRIX, view->model.data());
  glPopMatrix();
  glGetDoublev(GL_PROJECTION_MATRIX, view->projection.data());
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  ReleaseCurrent();
  for (int i = 0; i < 4; ++i) view->viewport[i] = viewport[i];
  return view->viewport[2] > 0 && view->viewport[3] > 0;
}

bool CGLSelectableScatterGraph::ApplySelection() {
  if (polygon_.size() > 2) {
    ViewMatrices view;
    if (ReadViewMatrices(&view)) {
      // The polygon is in widget coordinates, the viewport in device pixels.
      const double ratio = devicePixelRatioF();
      std::vector<LassoPoint> lasso = polygon_;
      if (ratio != 1.0) {
        for (LassoPoint& p : lasso) {
          p.x = static_cast<std::int32_t>(std::lround(p.x * ratio));
          p.y = static_cast<std::int32_t>(std::lround(p.y * ratio));
        }
      }
      if (SelectRangesInLasso(ranges_, data_, CurrentMapping(), view, lasso, SideMaxPressure())) {
        update();
      }
    }
  }
  saved_rotation_ = 1;
  rotation_.enabled = 1;
  ClearLasso();
  return true;
}

void CGLSelectableScatterGraph::OnLButtonDown(int x, int y) {
  if (lasso_mode_) {
    if (!polygon_.empty()) {
      polygon_.clear();
      update();
    }
    if (polygon_.capacity() == 0) polygon_.reserve(kPolygonGrowth);
    polygon_.push_back({x, y});
    last_lasso_ = {x, y};
  }
  CGLScatterGraph::OnLButtonDown(x, y);
}

void CGLSelectableScatterGraph::OnMouseMove(int x, int y) {
  if (lasso_mode_ && !polygon_.empty()) {
    polygon_.push_back({x, y});
    last_lasso_ = {x, y};
    update();  // the painter layer draws the lasso so far
  }
  CGLScatterGraph::OnMouseMove(x, y);
}

void CGLSelectableScatterGraph::OnLButtonUp(int x, int y) {
  if (lasso_mode_ && !polygon_.empty()) {
    polygon_.push_back({x, y});
    last_lasso_ = {x, y};
    lasso_mode_ = 0;
    update();
  }
  CGLScatterGraph::OnLButtonUp(x, y);
}

void CGLSelectableScatterGraph::OnDrawGDI(QPainter& painter) {
  painter.setPen(Qt::white);
  painter.setBrush(Qt::NoBrush);
  if (lasso_mode_ && polygon_.size() >= 2) {
    painter.drawPolyline(ToQPolygon(polygon_));  // still being drawn: open
  } else if (polygon_.size() >= 3) {
    painter.drawPolygon(ToQPolygon(polygon_));
  }
}
