#pragma once
// CGLMouseRotate: an OpenGL window whose scene the user turns by dragging with the left button.

#include "glview/core/mouse_rotation.h"
#include "glview/opengl_wnd.h"

class QMouseEvent;

class CGLMouseRotate : public COpenGLWnd {
  Q_OBJECT

 public:
  explicit CGLMouseRotate(QWidget* parent = nullptr);

  // Rotates by the angle about x around (1, 0, 0), then by the angle about y around (0, 1, 0).
  void ApplyRotation() const;
  void SetRotation(float about_x, float about_y) { rotation_.Set(about_x, about_y); }
  float GetRotationX() const { return rotation_.angle_x; }
  float GetRotationY() const { return rotation_.angle_y; }
  bool IsRotationEnabled() const { return rotation_.enabled != 0; }
  bool IsDragging() const { return rotation_.dragging != 0; }

  // The left-button handlers, in client coordinates; derived views extend them.
  virtual void OnLButtonDown(int x, int y);
  virtual void OnLButtonUp(int x, int y);
  virtual void OnMouseMove(int x, int y);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

  MouseRotation rotation_;
};
