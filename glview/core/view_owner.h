#pragma once
// What a 3D view reads from the window that owns it (the analyser's main dialog): the maximum
// pressure of each side, whether each view fills itself, and the scale the two views share.
// An interface, so the views are built and tested without the dialog.

#include <cstdint>

class IGLViewOwner {
 public:
  virtual ~IGLViewOwner() = default;

  // The maximum pressure of side 1 or 2, as the side's sign-data record last wrote it; any
  // other side has none (0).
  virtual std::int32_t GetSideMaxPressure(int side) const = 0;

  // Non-zero when each view is scaled to fill itself.
  virtual std::int32_t* GetFullScalingFlag() = 0;

  // The scale both views share while full scaling is off (the larger of the two views' own).
  virtual float* GetCommonScale() = 0;
};
