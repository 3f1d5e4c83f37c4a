#pragma once
// One point of the 3D view: pen x, pen y and pressure as floats.

struct Point3f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  void Clear() { x = y = z = 0.0f; }
  void Set(float nx, float ny, float nz) {
    x = nx;
    y = ny;
    z = nz;
  }
  void Copy(const Point3f& other) { *this = other; }
  void Add(float dx, float dy, float dz) {
    x += dx;
    y += dy;
    z += dz;
  }
};
