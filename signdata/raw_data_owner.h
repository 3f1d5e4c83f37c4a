#pragma once
// What a sign-data record needs of its owner in the analyser: the main dialog keeps the highest
// pressure of each of its two sides. A record parsed or loaded for side 1 or 2 reads and writes
// that side's value; the 3D views and the image control read it to scale their pressure axis.

#include <cstdint>

class IRawDataOwner {
 public:
  // `side` is 1 or 2; records never ask for another side.
  virtual std::int32_t GetSideMaxPressure(int side) const = 0;
  virtual void SetSideMaxPressure(int side, std::int32_t value) = 0;

 protected:
  ~IRawDataOwner() = default;  // records never own their owner
};
