#pragma once

#include <Vex/Vector.h>

namespace Vex {

// A vector perpendicular to n, not normalised. It is never zero for a nonzero
// n (of length above 1e-8).
V3 OrthoVector(const V3& n);
// Unit u and v completing n to a basis (u, v and n mutually perpendicular,
// v = n x u, both divided by their length when it exceeds 1e-8).
// n = (0, 1, 0) gives u = (1, 0, 0), v = (0, 0, -1); n = (0, 0, 1) gives
// u = (1, 0, 0), v = (0, 1, 0).
void OrthoBasis(const V3& n, V3& u, V3& v);
// A random unit vector perpendicular to n: cos t * u + sin t * v of
// OrthoBasis(n) with t = RandAngle().
V3 OrthoVectorRandom(const V3& n);
// Rotates the pair (a, b) by angle in their plane: a' = c a - s b,
// b' = s a + c b.
void RotateTangentSpace(V3& a, V3& b, float angle);
// Rotates the basis about its own axes: RotateTangentSpace(z, y, angles.x),
// then (x, z) by angles.y, then (y, x) by angles.z; zero angles are skipped.
void RotateBasis(V3& x, V3& y, V3& z, const V3& angles);

} // namespace Vex
