#include "glview/core/mouse_rotation.h"

bool MouseRotation::ButtonDown(std::int32_t x, std::int32_t y) {
  if (!enabled) return false;
  last_x = x;
  last_y = y;
  dragging = 1;
  return true;
}

void MouseRotation::ButtonUp() {
  last_x = 0;
  last_y = 0;
  dragging = 0;
}

bool MouseRotation::Move(std::int32_t x, std::int32_t y) {
  if (!dragging) return false;
  // In double: a difference of two int32 coordinates can leave the int32 range.
  angle_y = static_cast<float>(angle_y - (static_cast<double>(last_x) - x) / 3.0);
  angle_x = static_cast<float>(angle_x - (static_cast<double>(last_y) - y) / 3.0);
  last_x = x;
  last_y = y;
  return true;
}
