#include "verifier/x_constraint.h"

namespace dokmora {
namespace {

// One axis: the edges `low` and `high` of a control registered at owner size `recorded`, for
// the owner size `now`.
void LayoutAxis(int low, int high, int modeLow, int modeHigh, int recorded, int now, int& newLow,
                int& newHigh) {
  const int change = now - recorded;
  const double factor = recorded != 0 ? static_cast<double>(now) / recorded : 1.0;
  const int extent = high - low;
  switch (modeLow) {
    case 1:
      newLow = low;
      break;
    case 2:
      newLow = low + change;
      break;
    case 4:
      newLow = modeHigh == 4 ? low + change / 2 : low;
      break;
    case 8:
      newLow = static_cast<int>(low * factor);
      break;
    default:
      newLow = low;
  }
  switch (modeHigh) {
    case 1:
      newHigh = high;
      break;
    case 2:
      newHigh = high + change;
      break;
    case 4:
      newHigh = newLow + extent;
      break;
    case 8:
      newHigh = static_cast<int>(high * factor);
      break;
    default:
      newHigh = high;
  }
  if (modeHigh == 8 && modeLow == 4) newLow = newHigh - extent;
}

}  // namespace

bool XConstraint::AddConstraint(const QString& controlId, int modeLeft, int modeRight, int modeTop,
                                int modeBottom) {
  auto it = m_objects.find(controlId);
  if (it == m_objects.end()) {
    QWidget* child = m_owner ? m_owner->findChild<QWidget*>(controlId) : nullptr;
    if (!child) return false;
    const QRect g = child->geometry();
    XObject object;
    object.window = child;
    object.rect = {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    it = m_objects.emplace(controlId, object).first;
  }
  it->second.modeLeft = modeLeft;
  it->second.modeRight = modeRight;
  it->second.modeTop = modeTop;
  it->second.modeBottom = modeBottom;
  return true;
}

Rect32 XConstraint::Layout(const XObject& object, int cx, int cy) const {
  Rect32 r;
  LayoutAxis(object.rect.left, object.rect.right, object.modeLeft, object.modeRight,
             m_recordedSize.width(), cx, r.left, r.right);
  LayoutAxis(object.rect.top, object.rect.bottom, object.modeTop, object.modeBottom,
             m_recordedSize.height(), cy, r.top, r.bottom);
  return r;
}

void XConstraint::MoveObject(const XObject& object, int cx, int cy) {
  if (!object.window) return;
  const Rect32 r = Layout(object, cx, cy);
  object.window->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  object.window->update();
}

void XConstraint::Resize(int cx, int cy) {
  if (cx == -1) {
    cx = m_recordedSize.width();
    cy = m_recordedSize.height();
  }
  if (cx == 0 || cy == 0) return;
  for (const auto& [id, object] : m_objects) MoveObject(object, cx, cy);
}

}  // namespace dokmora
