#pragma once

#include <Vex/Plane.h>
#include <Vex/Ray.h>
#include <Vex/Types.h>
#include <Vex/Vector.h>

#include <ostream>

namespace Vex {

class Matrix;

// An axis-aligned box from lower to upper. Its corners are numbered 0 to 7 by
// a 3-bit index: bit 0 picks upper.x over lower.x, bit 1 upper.y, bit 2 upper.z.
struct AABB {
  V3 lower;
  V3 upper;

  AABB() {}
  explicit AABB(const V3& point) : lower(point), upper(point) {}
  AABB(const V3& lower, const V3& upper) : lower(lower), upper(upper) {}

  V3 GetCorner(uint index) const;
  V3 GetCenter() const { return (lower + upper) / 2.0f; }
  V3 GetSideLengths() const { return upper - lower; }

  // Grows the box to hold p, axis by axis: lower moves down to p, or else
  // upper moves up to it. Start from a real point (both corners equal to it):
  // the upper test is skipped on an axis where lower moved.
  AABB& AddPoint(const V3& p);
  // The smallest box holding both (in place / as a new box).
  AABB& Union(const AABB& other);
  AABB GetUnion(const AABB& other) const;
  // The common part: lower is the larger of the lowers, upper the smaller of the
  // uppers raised to at least the new lower, so disjoint boxes meet in a box of
  // zero extent on the separating axes (in place / as a new box).
  AABB& Intersect(const AABB& other);
  AABB GetIntersection(const AABB& other) const;
  // The box scaled about its centre by the factor on each axis.
  AABB GetExpanded(const V3& factor) const;
  AABB GetExpanded(float factor) const;
  // The box of the eight corners transformed by M.TransformPoint.
  AABB GetTransformed(const Matrix& m) const;
  // lower + (upper - lower) * t per component; without t, t = RandV3(0, 1).
  V3 Sample(const V3& t) const;
  V3 Sample() const;

  // Slab test. True when the ray's line meets the box, also when it only
  // touches it: at one point (entry equals exit) or lying in a face plane
  // across the face. tOut is then the ray parameter where it enters, which is
  // negative for a box behind the origin or around it.
  bool Intersects(const Ray& ray, float& tOut) const;
  // True when the plane separates some corner from corner 0.
  bool Intersects(const Plane& plane) const;
  // Tests the box against the triangle's supporting plane only (not its edges).
  bool IntersectsTri(const V3& a, const V3& b, const V3& c) const;
  // Faces 0 to 5: normals -x, -y, -z through lower, then +x, +y, +z through
  // upper. An index of 6 or more stops the program.
  Plane GetFace(uint index) const;
  // The point of the box nearest to p.
  V3 GetProjected(V3 p) const;
};

bool operator==(const AABB& a, const AABB& b);
bool operator!=(const AABB& a, const AABB& b);

// "{" lower " - " upper "}".
std::ostream& operator<<(std::ostream& out, const AABB& box);

} // namespace Vex
