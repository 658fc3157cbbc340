#pragma once

#include <Vex/Vector.h>

namespace Vex {

// A plane: unit normal n and distance d. A point p lies on it when n . p = d;
// n . p - d is its signed distance.
template <class T>
struct PlaneT {
  V3T<T> n;
  T d;

  PlaneT() : n(), d(0) {}
  // The given normal and distance, used unchanged.
  PlaneT(const V3T<T>& normal, T distance) : n(normal), d(distance) {}
  // The plane through point with the (safe-normalised) normal.
  PlaneT(const V3T<T>& point, const V3T<T>& normal) : n(SafeNormalize(normal)), d(Dot(point, n)) {}

  T SignedDistance(const V3T<T>& p) const { return Dot(n, p) - d; }
};

typedef PlaneT<float> Plane;

template <class T>
bool operator==(const PlaneT<T>& a, const PlaneT<T>& b) {
  return a.n == b.n && a.d == b.d;
}
template <class T>
bool operator!=(const PlaneT<T>& a, const PlaneT<T>& b) {
  return !(a == b);
}

} // namespace Vex
