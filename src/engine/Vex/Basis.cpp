#include <Vex/Basis.h>
#include <Vex/Rand.h>

#include <cmath>

namespace Vex {

V3 OrthoVector(const V3& n) {
  // A blend, by |n.y|, of n x (0, 1, 0) and n x (0, 0, 1) (up to sign). The
  // two can cancel out for some n with n.x = 0 (such as (0, -0.5, 0.5)); the
  // second alone is used then.
  const float s = std::fabs(n.y);
  const V3 blend(n.z + s * (n.y - n.z), -s * n.x, -n.x * (1 - s));
  if (!(Length(blend) > 1e-8f) && Length(n) > 1e-8f) return V3(n.y, -n.x, 0);
  return blend;
}

void OrthoBasis(const V3& n, V3& u, V3& v) {
  u = SafeNormalize(OrthoVector(n));
  v = SafeNormalize(Cross(n, u));
}

V3 OrthoVectorRandom(const V3& n) {
  V3 u, v;
  OrthoBasis(n, u, v);
  const float angle = RandAngle();
  return std::cos(angle) * u + std::sin(angle) * v;
}

void RotateTangentSpace(V3& a, V3& b, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const V3 rotatedB = s * a + c * b;
  const V3 rotatedA = c * a - s * b;
  a = rotatedA;
  b = rotatedB;
}

void RotateBasis(V3& x, V3& y, V3& z, const V3& angles) {
  if (angles.x != 0) RotateTangentSpace(z, y, angles.x);
  if (angles.y != 0) RotateTangentSpace(x, z, angles.y);
  if (angles.z != 0) RotateTangentSpace(y, x, angles.z);
}

} // namespace Vex
