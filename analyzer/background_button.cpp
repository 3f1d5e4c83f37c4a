#include "analyzer/background_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "platform/controls/qt_colorref.h"

namespace orbitrace {

BackgroundButton::BackgroundButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
}

void BackgroundButton::SetColor(COLORREF colour) {
  colour_ = colour;
  update();
}

void BackgroundButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ColorRefToQColor(colour_));
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

}  // namespace orbitrace
