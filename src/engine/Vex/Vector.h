#pragma once

#include <Vex/Assert.h>
#include <Vex/Types.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <type_traits>

namespace Vex {

// Small vectors of 2, 3 and 4 components. The arithmetic below works on every
// component in order x, y, z, w with plain operations on T (float in the
// engine), so results are the same on every platform that rounds to float.

template <class T>
struct V2T {
  T x, y;
  static constexpr uint kSize = 2;
  static constexpr const char* kName = "V2";

  V2T() : x(0), y(0) {}
  V2T(T x, T y) : x(x), y(y) {}
  T& operator[](uint i) { return this->*kMembers[i]; }
  const T& operator[](uint i) const { return this->*kMembers[i]; }
  bool IsFinite() const;

private:
  static constexpr T V2T::*kMembers[] = {&V2T::x, &V2T::y};
};

template <class T>
struct V3T {
  T x, y, z;
  static constexpr uint kSize = 3;
  static constexpr const char* kName = "V3";

  V3T() : x(0), y(0), z(0) {}
  V3T(T x, T y, T z) : x(x), y(y), z(z) {}
  T& operator[](uint i) { return this->*kMembers[i]; }
  const T& operator[](uint i) const { return this->*kMembers[i]; }
  // True when every component lies within the finite range of T; infinities
  // and not-a-number fail.
  bool IsFinite() const;

private:
  static constexpr T V3T::*kMembers[] = {&V3T::x, &V3T::y, &V3T::z};
};

template <class T>
struct V4T {
  T x, y, z, w;
  static constexpr uint kSize = 4;
  static constexpr const char* kName = "V4";

  V4T() : x(0), y(0), z(0), w(0) {}
  V4T(T x, T y, T z, T w) : x(x), y(y), z(z), w(w) {}
  V4T(const V3T<T>& v, T w) : x(v.x), y(v.y), z(v.z), w(w) {}
  T& operator[](uint i) { return this->*kMembers[i]; }
  const T& operator[](uint i) const { return this->*kMembers[i]; }
  V3T<T> XYZ() const { return V3T<T>(x, y, z); }
  bool IsFinite() const;

private:
  static constexpr T V4T::*kMembers[] = {&V4T::x, &V4T::y, &V4T::z, &V4T::w};
};

typedef V2T<float> V2;
typedef V3T<float> V3;
typedef V4T<float> V4;

// True when x lies within the finite range of its type.
template <class T>
bool IsFinite(T x) {
  return x >= -std::numeric_limits<T>::max() && x <= std::numeric_limits<T>::max();
}

template <class V>
struct IsVectorType : std::false_type {};
template <class T>
struct IsVectorType<V2T<T>> : std::true_type {};
template <class T>
struct IsVectorType<V3T<T>> : std::true_type {};
template <class T>
struct IsVectorType<V4T<T>> : std::true_type {};

// The component type of a vector, for vectors only (keeps the operators below
// out of overload resolution for anything else).
template <class V>
using ComponentOf = typename std::enable_if<IsVectorType<V>::value, typename std::remove_reference<decltype(V().x)>::type>::type;

template <class V, class T = ComponentOf<V>>
bool AllFinite(const V& v) {
  for (uint i = 0; i < V::kSize; ++i)
    if (!IsFinite(v[i])) return false;
  return true;
}
template <class T>
bool V2T<T>::IsFinite() const {
  return AllFinite(*this);
}
template <class T>
bool V3T<T>::IsFinite() const {
  return AllFinite(*this);
}
template <class T>
bool V4T<T>::IsFinite() const {
  return AllFinite(*this);
}

// Component-wise arithmetic. A scalar operand is converted to the component
// type first, so `v * 0.1` multiplies in float.
#define VEX_VECTOR_OPERATOR(op)                           \
  template <class V, class T = ComponentOf<V>>            \
  V& operator op##=(V& a, const V& b) {                   \
    for (uint i = 0; i < V::kSize; ++i) a[i] op## = b[i]; \
    return a;                                             \
  }                                                       \
  template <class V>                                      \
  V& operator op##=(V& a, ComponentOf<V> s) {             \
    for (uint i = 0; i < V::kSize; ++i) a[i] op## = s;    \
    return a;                                             \
  }                                                       \
  template <class V, class T = ComponentOf<V>>            \
  V operator op(V a, const V& b) {                        \
    return a op## = b;                                    \
  }                                                       \
  template <class V>                                      \
  V operator op(V a, ComponentOf<V> s) {                  \
    return a op## = s;                                    \
  }                                                       \
  template <class V>                                      \
  V operator op(ComponentOf<V> s, V b) {                  \
    for (uint i = 0; i < V::kSize; ++i) b[i] = s op b[i]; \
    return b;                                             \
  }
VEX_VECTOR_OPERATOR(+)
VEX_VECTOR_OPERATOR(-)
VEX_VECTOR_OPERATOR(*)
VEX_VECTOR_OPERATOR(/)
#undef VEX_VECTOR_OPERATOR

template <class V, class T = ComponentOf<V>>
V operator-(V a) {
  for (uint i = 0; i < V::kSize; ++i) a[i] = -a[i];
  return a;
}

template <class V, class T = ComponentOf<V>>
bool operator==(const V& a, const V& b) {
  for (uint i = 0; i < V::kSize; ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}
template <class V, class T = ComponentOf<V>>
bool operator!=(const V& a, const V& b) {
  return !(a == b);
}

// Sum of the products in component order.
template <class V, class T = ComponentOf<V>>
T Dot(const V& a, const V& b) {
  T sum = a[0] * b[0];
  for (uint i = 1; i < V::kSize; ++i) sum += a[i] * b[i];
  return sum;
}

template <class T>
V3T<T> Cross(const V3T<T>& a, const V3T<T>& b) {
  return V3T<T>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

template <class V, class T = ComponentOf<V>>
T LengthSquared(const V& v) {
  return Dot(v, v);
}
template <class V, class T = ComponentOf<V>>
T Length(const V& v) {
  return std::sqrt(Dot(v, v));
}

// Strict normalisation: the length must exceed 1e-8, or the program stops.
template <class V, class T = ComponentOf<V>>
V Normalize(const V& v) {
  const T l = Length(v);
  if (!(l > T(1e-8f))) VEX_ASSERT_FAILURE("src/engine/Vex/V3", 265, "l > 1e-8");
  return v / l;
}

// Safe normalisation: a vector of length 1e-8 or less (or not a number) comes
// back unchanged.
template <class V, class T = ComponentOf<V>>
V SafeNormalize(const V& v) {
  const T l = Length(v);
  if (!(l > T(1e-8f))) return v;
  return v / l;
}

// Component-wise absolute value, minimum, maximum and clamp. Min and Max keep
// the first argument unless the second compares strictly smaller / larger.
template <class V, class T = ComponentOf<V>>
V Abs(V v) {
  for (uint i = 0; i < V::kSize; ++i) v[i] = std::fabs(v[i]);
  return v;
}
template <class V, class T = ComponentOf<V>>
V Min(V a, const V& b) {
  for (uint i = 0; i < V::kSize; ++i)
    if (b[i] < a[i]) a[i] = b[i];
  return a;
}
template <class V, class T = ComponentOf<V>>
V Max(V a, const V& b) {
  for (uint i = 0; i < V::kSize; ++i)
    if (a[i] < b[i]) a[i] = b[i];
  return a;
}
template <class V, class T = ComponentOf<V>>
V Clamp(const V& v, const V& low, const V& high) {
  return Min(Max(v, low), high);
}
template <class V, class T = ComponentOf<V>>
V Floor(V v) {
  for (uint i = 0; i < V::kSize; ++i) v[i] = std::floor(v[i]);
  return v;
}

// The smallest and the largest component.
template <class V, class T = ComponentOf<V>>
T MinComponent(const V& v) {
  T m = v[0];
  for (uint i = 1; i < V::kSize; ++i)
    if (v[i] < m) m = v[i];
  return m;
}
template <class V, class T = ComponentOf<V>>
T MaxComponent(const V& v) {
  T m = v[0];
  for (uint i = 1; i < V::kSize; ++i)
    if (m < v[i]) m = v[i];
  return m;
}

// "V3(" x "," y "," z ")" (and V2, V4 alike) in the stream's current format.
template <class V, class T = ComponentOf<V>>
std::ostream& operator<<(std::ostream& out, const V& v) {
  out << V::kName << "(";
  for (uint i = 0; i < V::kSize; ++i) out << (i ? "," : "") << v[i];
  return out << ")";
}

// A vector of three draws of the engine generator (Rand15) mapped to
// [low, high): low + (high - low) * u with u = draw / 32768. The first draw goes
// to z, the second to y, the last to x.
V3 RandV3(float low, float high);

} // namespace Vex
