#pragma once
// Moves a window that is about to show so that it leaves an area of the screen in sight (the
// mark of the field it is about): where it would stand anyway, over the middle of its owner's
// window, when that leaves the area uncovered, else beside the area (controls::PlaceBeside).

#include <QWidget>

#include "signdata/rect32.h"

namespace controls {

// Pixels between a window placed beside an area and that area.
inline constexpr int kGapBesideArea = 12;

// Call once the window has its size, before it is mapped (from its showEvent). `keep` is in
// global screen pixels, right and bottom exclusive.
void MoveBesideArea(QWidget& window, const Rect32& keep);

}  // namespace controls
