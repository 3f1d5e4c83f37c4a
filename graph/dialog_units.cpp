#include "graph/dialog_units.h"

#include <QFontMetrics>
#include <QWidget>

namespace graph {
namespace {

constexpr int kLetterCount = 52;

DialogBaseUnits BaseUnitsOf(const QWidget* dialog) {
  return dialog != nullptr ? DialogBaseUnitsOf(dialog->font()) : DialogBaseUnitsOf(QFont());
}

}  // namespace

DialogBaseUnits DialogBaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {(letters + kLetterCount / 2) / kLetterCount, metrics.height()};
}

int DialogUnitsToPixelsX(const QWidget* dialog, int units) {
  return DialogUnitsToPixels(units, BaseUnitsOf(dialog).x, 4);
}

int DialogUnitsToPixelsY(const QWidget* dialog, int units) {
  return DialogUnitsToPixels(units, BaseUnitsOf(dialog).y, 8);
}

QRect DialogUnitsRect(const DialogBaseUnits& base, int x, int y, int width, int height) {
  const int left = DialogUnitsToPixels(x, base.x, 4);
  const int top = DialogUnitsToPixels(y, base.y, 8);
  const int right = DialogUnitsToPixels(x + width, base.x, 4);
  const int bottom = DialogUnitsToPixels(y + height, base.y, 8);
  return QRect(left, top, right - left, bottom - top);
}

QRect DialogUnitsRect(const QWidget* dialog, int x, int y, int width, int height) {
  return DialogUnitsRect(BaseUnitsOf(dialog), x, y, width, height);
}

QPoint DesignPixelsToPixels(const QWidget* dialog, QPoint pixels) {
  const DialogBaseUnits base = BaseUnitsOf(dialog);
  return QPoint(DialogUnitsToPixels(pixels.x(), base.x, kDesignBaseUnits.x),
                DialogUnitsToPixels(pixels.y(), base.y, kDesignBaseUnits.y));
}

QSize DesignPixelsToPixels(const QWidget* dialog, QSize pixels) {
  const QPoint scaled = DesignPixelsToPixels(dialog, QPoint(pixels.width(), pixels.height()));
  return QSize(scaled.x(), scaled.y());
}

QRect DesignPixelsToPixels(const QWidget* dialog, const QRect& pixels) {
  const QPoint topLeft = DesignPixelsToPixels(dialog, pixels.topLeft());
  const QPoint end = DesignPixelsToPixels(
      dialog, QPoint(pixels.x() + pixels.width(), pixels.y() + pixels.height()));
  return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

}  // namespace graph
