#pragma once
// What a message box must leave in sight: an area of the screen, such as the mark of the field a
// message is about, and, where a document view shows that area, the view: the box then stays off
// the controls of the view's window (what lies above the view), and where it finds no place
// beside the area the view scrolls to make room for it.

#include <cstdint>
#include <functional>
#include <optional>

#include "signdata/rect32.h"

struct SightArea {
  SightArea() = default;
  // An area alone: the box may stand anywhere on the screen that leaves it uncovered.
  SightArea(Rect32 shown) : area(shown) {}  // NOLINT(google-explicit-constructor)

  Rect32 area;  // global pixels, right and bottom exclusive
  // The part of the screen the view shows the area in; empty when no view shows it.
  Rect32 view;
  // Scrolls the view's content up by `dy` pixels (down when negative) from where it stood when
  // the area was taken, as far as the view goes (0 takes it back there), and returns where the
  // area is seen then; nothing when it is not seen. Empty when the view does not scroll.
  std::function<std::optional<Rect32>(std::int32_t dy)> scroll;
};
