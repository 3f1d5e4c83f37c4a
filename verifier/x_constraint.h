#pragma once
// Keeps controls of a window in place when the window changes size. Each registered control has
// a mode per edge; every resize recomputes its rectangle from the rectangle and the owner size
// recorded at registration, so repeated resizing never drifts.
//
// Modes (left/top edge; right/bottom edge):
//   1  stays; stays
//   2  moves by the change of the owner's width (height); moves by the same change
//   4  moves by half the change (integer division toward zero), only when the opposite edge is
//      also 4; new left (top) + the registered width (height)
//   8  scaled by new size / recorded size, truncated toward zero; scaled the same way
// Other values leave the edge where it was registered. Left 4 with right 8 (top 4 with bottom
// 8) keeps the size: the left edge follows the scaled right edge.

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <map>

#include "signdata/rect32.h"

namespace dokmora {

class XConstraint {
 public:
  struct XObject {
    QPointer<QWidget> window;
    Rect32 rect;  // in the owner's client coordinates at registration
    int modeLeft = 1, modeRight = 1, modeTop = 1, modeBottom = 1;
  };

  // Set by the owner before registering.
  QWidget* m_owner = nullptr;
  QSize m_recordedSize;

  // Registers the owner's child whose object name is `controlId`. An id registered before
  // keeps its window and rectangle and takes the new modes. False when there is no such child.
  bool AddConstraint(const QString& controlId, int modeLeft, int modeRight, int modeTop,
                     int modeBottom);
  // Lays every registered control out for a client size cx x cy; cx = -1 restores the
  // registration layout; a width or height of 0 (a minimised window) changes nothing.
  void Resize(int cx, int cy);
  // The rectangle of one control for a client size (what Resize applies).
  Rect32 Layout(const XObject& object, int cx, int cy) const;

 private:
  void MoveObject(const XObject& object, int cx, int cy);
  std::map<QString, XObject> m_objects;
};

}  // namespace dokmora
