#pragma once
// Button 1063 of the main dialog: an owner-drawn button that shows the background colour of the
// 3D views as a solid fill, with a focus rectangle inset by 2 pixels when it has the focus.

#include <QPushButton>

#include "glview/core/colorref.h"

namespace orbitrace {

class BackgroundButton : public QPushButton {
  Q_OBJECT

 public:
  explicit BackgroundButton(QWidget* parent = nullptr);
  void SetColor(COLORREF colour);
  COLORREF Color() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  COLORREF colour_ = 0;
};

}  // namespace orbitrace
