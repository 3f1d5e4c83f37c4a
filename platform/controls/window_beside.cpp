#include "platform/controls/window_beside.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/controls/core/box_placement.h"

namespace controls {

void MoveBesideArea(QWidget& window, const SightArea& sight) {
  const Rect32& keep = sight.area;
  const QRect area(QPoint(keep.left, keep.top), QPoint(keep.right - 1, keep.bottom - 1));
  QScreen* screen = QGuiApplication::screenAt(area.center());
  if (!screen) screen = window.screen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  // Where the window stands anyway: over the middle of its owner's window, else of the screen.
  const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  // Before it is mapped the window does not know its window manager's frame yet: its owner's
  // stands in for it, so the title bar, too, leaves the area in sight.
  QSize size = window.frameGeometry().size();
  if (size == window.geometry().size() && owner && owner->windowHandle()) {
    const QMargins frame = owner->windowHandle()->frameMargins();
    size += QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
  }
  const QPoint centre = owner ? owner->frameGeometry().center() : available.center();
  const Point32 preferred{
      std::max(available.left(),
               std::min(centre.x() - size.width() / 2, available.right() + 1 - size.width())),
      std::max(available.top(),
               std::min(centre.y() - size.height() / 2, available.bottom() + 1 - size.height()))};
  const Rect32 screenArea{available.left(), available.top(), available.left() + available.width(),
                          available.top() + available.height()};
  // The owner's buttons: its window above the view that shows the area.
  Rect32 buttons;
  if (owner && !sight.view.IsEmpty()) {
    const QRect frame = owner->frameGeometry();
    buttons = {frame.left(), frame.top(), frame.left() + frame.width(), sight.view.top};
  }
  const int w = size.width(), h = size.height();
  std::optional<Point32> at =
      ClearPlace(w, h, keep, screenArea, preferred, kGapBesideArea, buttons);
  if (!at && sight.scroll) {
    // No room beside the area: the view scrolls to make some, the smaller move first, and
    // scrolls back where no move gives any.
    for (const std::int32_t dy :
         ScrollsMakingRoom(h, keep, sight.view, screenArea, kGapBesideArea, buttons)) {
      const std::optional<Rect32> moved = sight.scroll(dy);
      if (!moved) continue;
      at = ClearPlace(w, h, *moved, screenArea, preferred, kGapBesideArea, buttons);
      if (at) break;
    }
    if (!at) sight.scroll(0);
  }
  if (!at) at = PlaceBeside(w, h, keep, screenArea, preferred, kGapBesideArea, buttons);
  window.move(at->x, at->y);
}

}  // namespace controls
