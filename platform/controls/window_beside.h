#pragma once
// Moves a window that is about to show so that it leaves an area of the screen in sight (the
// mark of the field it is about): where it would stand anyway, over the middle of its owner's
// window, when that leaves the area uncovered, else beside the area (controls::ClearPlace). Where
// a document view of the owner shows the area, the window stays off the owner's controls (what
// lies above the view), and where no place beside the area is free of them, the view scrolls to
// make room below or above the area (controls::ScrollsMakingRoom); only where that fails too
// does the window cover the least of the area it can (controls::PlaceBeside).

#include <QWidget>

#include "platform/winapi/sight_area.h"

namespace controls {

// Pixels between a window placed beside an area and that area.
inline constexpr int kGapBesideArea = 12;

// Call once the window has its size, before it is mapped (from its showEvent). The area and the
// view are in global screen pixels, right and bottom exclusive.
void MoveBesideArea(QWidget& window, const SightArea& sight);

}  // namespace controls
