#include "analyzer/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orbitrace {
namespace {

QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  // The view's black square.
  p.setPen(QPen(QColor(90, 90, 110), 1.0));
  p.setBrush(Qt::black);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 4, 4);
  // x, y and pressure axes from the cube's corner.
  p.setPen(QPen(QColor(200, 60, 60), 1.2));
  p.drawLine(QPointF(6, 25), QPointF(27, 25));
  p.setPen(QPen(QColor(60, 200, 60), 1.2));
  p.drawLine(QPointF(6, 25), QPointF(6, 5));
  p.setPen(QPen(QColor(80, 120, 255), 1.2));
  p.drawLine(QPointF(6, 25), QPointF(14, 18));
  // The trace.
  QPainterPath trace;
  trace.moveTo(9, 20);
  trace.cubicTo(11, 8, 14, 24, 17, 13);
  trace.cubicTo(19, 6, 21, 22, 26, 10);
  p.setPen(QPen(QColor(255, 255, 0), 2.0, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(trace);
  return pixmap;
}

}  // namespace

QIcon OrbitraceIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) icon.addPixmap(DrawIcon(size));
  return icon;
}

}  // namespace orbitrace
