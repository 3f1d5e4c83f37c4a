#pragma once
// Turning the scene by dragging with the left button: one pixel of drag turns it by a third of
// a degree, horizontal drags about y, vertical drags about x.

#include <cstdint>

struct MouseRotation {
  std::int32_t enabled = 1;
  float angle_x = 0.0f;  // degrees
  float angle_y = 0.0f;
  std::int32_t dragging = 0;
  std::int32_t last_x = 0;
  std::int32_t last_y = 0;

  // Starts a drag at (x, y) when rotation is enabled; true when it did.
  bool ButtonDown(std::int32_t x, std::int32_t y);
  // Ends a drag.
  void ButtonUp();
  // Turns the scene by the move from the last position; true when it turned.
  bool Move(std::int32_t x, std::int32_t y);
  void Set(float about_x, float about_y) {
    angle_x = about_x;
    angle_y = about_y;
  }
};
