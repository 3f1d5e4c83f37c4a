#include "verifier/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dokmora {
namespace {

QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  // The page, with a folded corner.
  QPainterPath page;
  page.moveTo(5, 2);
  page.lineTo(21, 2);
  page.lineTo(27, 8);
  page.lineTo(27, 30);
  page.lineTo(5, 30);
  page.closeSubpath();
  p.setPen(QPen(QColor(60, 70, 90), 1.2));
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.setBrush(QColor(210, 215, 225));
  p.drawPolygon(QPolygonF({QPointF(21, 2), QPointF(21, 8), QPointF(27, 8)}));
  // Lines of text.
  p.setPen(QPen(QColor(160, 170, 185), 1.4));
  for (int y = 11; y <= 17; y += 3) p.drawLine(QPointF(8, y), QPointF(23, y));
  // The signature.
  QPainterPath stroke;
  stroke.moveTo(8, 25);
  stroke.cubicTo(10, 19, 12, 29, 14, 23);
  stroke.cubicTo(15, 20, 17, 28, 20, 24);
  p.setPen(QPen(QColor(20, 50, 140), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(stroke);
  // The seal.
  p.setPen(QPen(QColor(150, 20, 20), 1));
  p.setBrush(QColor(200, 40, 40));
  p.drawEllipse(QPointF(24, 25), 4.5, 4.5);
  return pixmap;
}

}  // namespace

QIcon DokmoraIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) icon.addPixmap(DrawIcon(size));
  return icon;
}

}  // namespace dokmora
