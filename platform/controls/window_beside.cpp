#include "platform/controls/window_beside.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/controls/core/box_placement.h"

namespace controls {

void MoveBesideArea(QWidget& window, const Rect32& keep) {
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
  const Point32 at =
      PlaceBeside(size.width(), size.height(), keep, screenArea, preferred, kGapBesideArea);
  window.move(at.x, at.y);
}

}  // namespace controls
