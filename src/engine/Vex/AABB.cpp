/*
 * Builds, combines and tests axis-aligned boxes from their two corners. GetExpanded and
 * GetTransformed make new boxes, while AddPoint, Union and Intersect change the box in place and
 * return it for chaining. The plane and triangle tests and GetTransformed go through the eight
 * corners of GetCorner, and GetProjected goes through the six planes of GetFace.
 */
#include <Vex/AABB.h>
#include <Vex/Assert.h>
#include <Vex/Matrix.h>

#include <cmath>
#include <limits>

namespace Vex {

V3 AABB::GetCorner(uint index) const {
  // Index 5 is binary 101, so it gives upper.x, lower.y, upper.z.
  return V3((index & 1) ? upper.x : lower.x, (index & 2) ? upper.y : lower.y, (index & 4) ? upper.z : lower.z);
}

AABB& AABB::AddPoint(const V3& p) {
  for (uint i = 0; i < 3; ++i) {
    if (lower[i] > p[i])
      lower[i] = p[i];
    else if (p[i] > upper[i])
      upper[i] = p[i];
  }
  return *this;
}

AABB& AABB::Union(const AABB& other) {
  lower = Min(lower, other.lower);
  upper = Max(upper, other.upper);
  return *this;
}

AABB AABB::GetUnion(const AABB& other) const {
  AABB box = *this;
  return box.Union(other);
}

AABB& AABB::Intersect(const AABB& other) {
  lower = Max(lower, other.lower);
  // Reads the lower just set, so the order matters: [0, 1] and [3, 4] give lower 3, then upper
  // max(1, 3) = 3.
  upper = Max(Min(upper, other.upper), lower);
  return *this;
}

AABB AABB::GetIntersection(const AABB& other) const {
  AABB box = *this;
  return box.Intersect(other);
}

AABB AABB::GetExpanded(const V3& factor) const {
  const V3 center = (lower + upper) / 2.0f;
  // Half the scaled extent: 0 to 4 with factor 2 has centre 2 and half 4, giving -2 to 6.
  const V3 half = factor * (upper - lower) / 2.0f;
  return AABB(center - half, center + half);
}

AABB AABB::GetExpanded(float factor) const { return GetExpanded(V3(factor, factor, factor)); }

AABB AABB::GetTransformed(const Matrix& m) const {
  // Starts from a transformed corner because AddPoint needs a real point to grow from.
  AABB box(m.TransformPoint(GetCorner(0)));
  for (uint i = 1; i < 8; ++i) box.AddPoint(m.TransformPoint(GetCorner(i)));
  return box;
}

V3 AABB::Sample(const V3& t) const { return lower + (upper - lower) * t; }

V3 AABB::Sample() const { return Sample(RandV3(0, 1)); }

bool AABB::Intersects(const Ray& ray, float& tOut) const {
  const V3 inv = 1.0f / ray.direction;
  V3 t1 = (lower - ray.origin) * inv;
  V3 t2 = (upper - ray.origin) * inv;
  for (uint i = 0; i < 3; ++i) {
    // A ray parallel to a slab lies within it along its whole length or
    // misses it. On one of its faces the products above are 0 * infinity,
    // not a number: such a ray lies within the slab.
    if (!std::isinf(inv[i]) || ray.origin[i] < lower[i] || ray.origin[i] > upper[i]) continue;
    t1[i] = -std::numeric_limits<float>::infinity();
    t2[i] = std::numeric_limits<float>::infinity();
  }
  // The line is inside the box from the last entry to the first exit. For a box from 0 to 1 and a
  // ray from (-1, 0.5, 0.5) along +x, x gives 1 to 2 and the parallel axes set no limit, so tOut
  // is 1.
  const float tNear = MaxComponent(Min(t1, t2));
  const float tFar = MinComponent(Max(t1, t2));
  // Written as a negation so that a value that is not a number counts as a miss; tOut is then left
  // untouched.
  if (!(tFar >= tNear)) return false;
  tOut = tNear;
  return true;
}

bool AABB::Intersects(const Plane& plane) const {
  const bool side0 = plane.SignedDistance(GetCorner(0)) >= 0;
  for (uint i = 1; i < 8; ++i)
    if ((plane.SignedDistance(GetCorner(i)) >= 0) != side0) return true;
  return false;
}

bool AABB::IntersectsTri(const V3& a, const V3& b, const V3& c) const {
  // The normal is not normalized since only signs are used. A triangle without area has a zero
  // normal, so every corner tests alike and the result is false.
  const V3 n = Cross(b - a, c - a);
  const bool side0 = Dot(n, GetCorner(0) - a) > 0;
  for (uint i = 1; i < 8; ++i)
    if ((Dot(n, GetCorner(i) - a) > 0) != side0) return true;
  return false;
}

Plane AABB::GetFace(uint index) const {
  if (!(index < 6)) VEX_ASSERT_FAILURE("src/engine/Vex/AABB", 75, "index < 6");
  static const V3 kNormals[6] = {V3(-1, 0, 0), V3(0, -1, 0), V3(0, 0, -1), V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1)};
  const V3& normal = kNormals[index];
  return Plane(normal, Dot(normal, index < 3 ? lower : upper));
}

V3 AABB::GetProjected(V3 p) const {
  for (uint i = 0; i < 6; ++i) {
    const Plane face = GetFace(i);
    const float s = face.SignedDistance(p);
    // Each face moves p along its own axis only, so earlier moves stay valid. With a box from 0 to
    // 1, (3, 0.5, -2) becomes (1, 0.5, 0).
    if (s > 0) p = p + -s * face.n;
  }
  return p;
}

bool operator==(const AABB& a, const AABB& b) { return a.lower == b.lower && a.upper == b.upper; }
bool operator!=(const AABB& a, const AABB& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& out, const AABB& box) {
  return out << "{" << box.lower << " - " << box.upper << "}";
}

} // namespace Vex
