#include "graph/chart_font.h"

#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace graph {

int PointsToPixels(int points) {
  // MulDiv rounding: (points * 96 + 36) / 72 for positive sizes.
  long long scaled = static_cast<long long>(points) * 96;
  long long pixels = scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72;
  if (pixels < 1) return 1;
  if (pixels > 4096) return 4096;  // no sensible chart font is larger; keeps Qt's rasteriser sane
  return static_cast<int>(pixels);
}

QFont MakeChartFont(std::string_view face, int points) {
  QString family = QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
  QString fallback = family.contains(QLatin1String("Courier"), Qt::CaseInsensitive)
                         ? QStringLiteral("DejaVu Sans Mono")
                         : QStringLiteral("DejaVu Sans");
  QFont font;
  font.setFamilies(QStringList{family, fallback});
  font.setPixelSize(PointsToPixels(points));
  font.setStyleHint(fallback.endsWith(QLatin1String("Mono")) ? QFont::Monospace : QFont::SansSerif);
  return font;
}

CharMetrics QtChartFontMetrics::Measure(std::string_view face, int points) const {
  QFontMetrics metrics(MakeChartFont(face, points));
  return {metrics.height(), metrics.averageCharWidth()};
}

const IChartFontMetrics& DefaultChartFontMetrics() {
  static const QtChartFontMetrics instance;
  return instance;
}

}  // namespace graph
