/*
 * Solves for the ray parameter and two barycentric coordinates, sharing two cross products and one
 * determinant among them.
 */
#include <Vex/Ray.h>

namespace Vex {

bool Ray::IntersectsTri(const V3& a, const V3& b, const V3& c, float& tOut) const {
  const float kEpsilon = 1.1920929e-7f; // 2^-23
  const V3 e1 = b - a;
  const V3 e2 = c - a;
  const V3 s = origin - a;
  const V3 p = Cross(direction, e2);
  const V3 q = Cross(s, e1);
  const float det = Dot(e1, p);
  tOut = Dot(q, e2) / det;
  if (tOut < 0) return false;
  const float u = Dot(p, s) / det;
  const float v = Dot(q, direction) / det;
  // The tolerance keeps hits that rounding puts just outside an edge.
  return u >= -kEpsilon && v >= -kEpsilon && 1 - u - v >= -kEpsilon;
}

} // namespace Vex
