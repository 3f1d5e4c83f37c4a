#include "verifier/core/field_view_rect.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace dokmora {
namespace {

constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
constexpr double kHighest = std::numeric_limits<std::int32_t>::max();

// `value` (no NaN) as the nearest int32.
std::int32_t Saturate(double value) {
  if (value <= kLowest) return std::numeric_limits<std::int32_t>::min();
  if (value >= kHighest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<Rect32> FieldViewRect(int rotation, const FieldBounds& bounds, double pageWidth,
                                    double pageHeight) {
  const double l = std::trunc(bounds.left);
  const double t = std::trunc(bounds.top);
  const double w = std::trunc(bounds.width);
  const double h = std::trunc(bounds.height);
  const double pw = std::trunc(pageWidth);
  const double ph = std::trunc(pageHeight);

  // Each far edge from the bounds rather than from the near edge, so that a field wider than
  // any double (a near edge at minus infinity) still reaches its far edge.
  double left, top, right, bottom;
  switch (rotation) {
    case 90:
      left = t - h;
      top = l;
      right = t;
      bottom = l + w;
      break;
    case 270:
      left = ph - t;
      top = pw - l - w;
      right = ph - t + h;
      bottom = pw - l;
      break;
    default:
      left = l;
      top = t;
      right = l + w;
      bottom = t + std::fabs(h);
      if (rotation == 180) {
        // The page is shown upside down: the rectangle turns about the page's centre.
        const double turnedLeft = pw - right, turnedTop = ph - bottom;
        right = pw - left;
        bottom = ph - top;
        left = turnedLeft;
        top = turnedTop;
      }
      break;
  }
  if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom)) {
    return std::nullopt;
  }
  return Rect32{Saturate(left), Saturate(top), Saturate(right), Saturate(bottom)};
}

std::optional<Rect32> WidgetViewRect(const WidgetPlace& widget) {
  if (!widget.hasRect) return std::nullopt;
  const PdfBox& r = widget.rect;
  const PdfBox& page = widget.pageBox;
  const bool turned = widget.rotation == 90 || widget.rotation == 270;
  FieldBounds bounds;
  bounds.left = r.left - page.left;
  bounds.top = turned ? r.top - page.bottom : page.top - r.top;
  bounds.width = r.right - r.left;
  bounds.height = r.top - r.bottom;
  return FieldViewRect(widget.rotation, bounds, page.right - page.left, page.top - page.bottom);
}

}  // namespace dokmora
