#pragma once

#include <algorithm>
#include <cmath>

namespace eng {

// A point or offset in the portrait reference frame (720 x 1280 units, origin at the centre, y up).
struct Vec3 {
  float x = 0, y = 0, z = 0;

  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
  friend Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

  // Length of the offset.
  float length() const { return std::sqrt(x * x + y * y + z * z); }
};

// Moves from toward to by the fraction of the remaining distance (clamped to [0, 1]); never snaps.
inline Vec3 approach(Vec3 from, Vec3 to, float fraction) {
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  return from + (to - from) * fraction;
}

}  // namespace eng
