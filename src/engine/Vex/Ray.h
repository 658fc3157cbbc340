#pragma once

#include <Vex/Vector.h>

namespace Vex {

// A half-line: origin and direction (not required to be of unit length).
struct Ray {
  V3 origin;
  V3 direction;

  Ray() {}
  Ray(const V3& origin, const V3& direction) : origin(origin), direction(direction) {}

  V3 GetPoint(float t) const { return origin + direction * t; }

  // Moeller-Trumbore intersection with the triangle (a, b, c). tOut (the ray
  // parameter of the hit on the triangle's plane) is always written; the
  // result is false behind the origin (tOut < 0) and otherwise tells whether
  // the barycentric coordinates lie within the triangle up to 2^-23. There is
  // no test of the determinant: a ray parallel to the triangle gives
  // non-finite values.
  bool IntersectsTri(const V3& a, const V3& b, const V3& c, float& tOut) const;
};

} // namespace Vex
