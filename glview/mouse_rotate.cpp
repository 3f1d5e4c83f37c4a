/*
 * Turns left-button drags into rotation of a scene. The Qt mouse events end in three overridable
 * handlers, which pass pointer positions to rotation_ and ask for a repaint when its Move returns
 * true; drawing code then applies the stored angles through ApplyRotation.
 */
#include "glview/mouse_rotate.h"

#include <GL/gl.h>

#include <QMouseEvent>

CGLMouseRotate::CGLMouseRotate(QWidget* parent) : COpenGLWnd(parent) {}

// Multiplies onto the current matrix, so the caller saves and restores it; vertices turn about y
// first, then about x.
void CGLMouseRotate::ApplyRotation() const {
  glRotatef(rotation_.angle_x, 1.0f, 0.0f, 0.0f);
  glRotatef(rotation_.angle_y, 0.0f, 1.0f, 0.0f);
}

void CGLMouseRotate::OnLButtonDown(int x, int y) {
  // The widget keeps the mouse while a button is held, so the drag goes on outside it.
  if (rotation_.ButtonDown(x, y)) setCursor(Qt::SizeAllCursor);
}

void CGLMouseRotate::OnLButtonUp(int /*x*/, int /*y*/) {
  rotation_.ButtonUp();
  const QCursor arrow(Qt::ArrowCursor);
  SetCursorHandle(&arrow);
}

void CGLMouseRotate::OnMouseMove(int x, int y) {
  // Moves with only another button held also arrive here.
  if (!rotation_.dragging) return;
  setCursor(Qt::SizeAllCursor);
  if (rotation_.Move(x, y)) update();
}

namespace {

QPoint ClientPoint(const QMouseEvent* e) {
  return e->position().toPoint();
}

}  // namespace

void CGLMouseRotate::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const QPoint p = ClientPoint(e);
    OnLButtonDown(p.x(), p.y());
  }
  COpenGLWnd::mousePressEvent(e);
}

void CGLMouseRotate::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const QPoint p = ClientPoint(e);
    OnLButtonUp(p.x(), p.y());
  }
  COpenGLWnd::mouseReleaseEvent(e);
}

void CGLMouseRotate::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = ClientPoint(e);
  OnMouseMove(p.x(), p.y());
  COpenGLWnd::mouseMoveEvent(e);
}
