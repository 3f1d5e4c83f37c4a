#include "platform/controls/core/page_mark.h"

#include <algorithm>
#include <cmath>

namespace controls {
namespace {

// The pixel span [from, to) that the document span [a, b] covers on a page span [pageFrom,
// pageTo); false when it covers none.
bool Span(double a, double b, double scale, std::int32_t pageFrom, std::int32_t pageTo,
          std::int32_t& from, std::int32_t& to) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  const double low = std::floor(std::min(a, b) * scale) + pageFrom;
  const double high = std::ceil(std::max(a, b) * scale) + pageFrom;
  const double cutLow = std::max(low, static_cast<double>(pageFrom));
  const double cutHigh = std::min(high, static_cast<double>(pageTo));
  if (!(cutLow < cutHigh)) return false;
  // Both lie within the page's own int32 edges now.
  from = static_cast<std::int32_t>(cutLow);
  to = static_cast<std::int32_t>(cutHigh);
  return true;
}

}  // namespace

std::optional<Rect32> MarkOnPage(double left, double top, double right, double bottom, double scale,
                                 const Rect32& page) {
  if (!std::isfinite(scale) || scale <= 0 || page.IsEmpty()) return std::nullopt;
  Rect32 mark;
  if (!Span(left, right, scale, page.left, page.right, mark.left, mark.right) ||
      !Span(top, bottom, scale, page.top, page.bottom, mark.top, mark.bottom)) {
    return std::nullopt;
  }
  return mark;
}

}  // namespace controls
