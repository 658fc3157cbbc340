/*
 * Checks vector arithmetic, the geometric helpers, normalisation, printing, random draws and
 * planes against results worked out by hand. Float results are compared exactly, without a
 * tolerance. The random tests seed the shared generator and step ReferenceRand from the same seed
 * beside it; both must use the same number of draws, or the values after that no longer match.
 */
#include <Vex/Math.h>
#include <Vex/Plane.h>
#include <Vex/Rand.h>
#include <Vex/Vector.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace Vex;

namespace {

// The Windows C runtime sequence, stepped here on its own.
struct ReferenceRand {
  uint state;
  uint Next() {
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on.
    state = state * 214013u + 2531011u;
    // Bits 16 to 30 of the state, a value from 0 to 32767.
    return (state >> 16) & 0x7FFFu;
  }
};

template <class T>
std::string Print(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

TEST(Vector, ArithmeticIsComponentWise) {
  const V3 a(1, 2, 3), b(4, -5, 0.5f);
  EXPECT_EQ(a + b, V3(5, -3, 3.5f));
  EXPECT_EQ(a - b, V3(-3, 7, 2.5f));
  EXPECT_EQ(a * b, V3(4, -10, 1.5f));
  EXPECT_EQ(a / b, V3(0.25f, -0.4f, 6));
  EXPECT_EQ(a * 2.0f, V3(2, 4, 6));
  EXPECT_EQ(2.0f * a, V3(2, 4, 6));
  EXPECT_EQ(a / 2.0f, V3(0.5f, 1, 1.5f));
  EXPECT_EQ(6.0f / a, V3(6, 3, 2));
  EXPECT_EQ(-a, V3(-1, -2, -3));
  V3 c = a;
  c += b;
  c *= 2.0f;
  EXPECT_EQ(c, V3(10, -6, 7));
  EXPECT_EQ(V2(1, 2) + V2(3, 4), V2(4, 6));
  EXPECT_EQ(V4(1, 2, 3, 4) * V4(2, 2, 2, 0.5f), V4(2, 4, 6, 2));
  EXPECT_NE(V4(1, 2, 3, 4), V4(1, 2, 3, 5));
}

TEST(Vector, AScalarOperandIsRoundedToFloatFirst) {
  // 3 * 0.3 is 0.90000004 in float but rounds to 0.9f from double.
  const V3 v = V3(3, 3, 3) * 0.3;
  EXPECT_EQ(v.x, 0.90000004f);
  EXPECT_NE(v.x, 0.9f);
  EXPECT_EQ((0.3 * V3(3, 3, 3)).y, 0.90000004f);
}

TEST(Vector, DotCrossAndLength) {
  EXPECT_EQ(Dot(V3(1, 2, 3), V3(4, 5, 6)), 32.0f);
  EXPECT_EQ(Dot(V2(1, 2), V2(3, 4)), 11.0f);
  EXPECT_EQ(Cross(V3(1, 0, 0), V3(0, 1, 0)), V3(0, 0, 1));
  EXPECT_EQ(Cross(V3(0, 1, 0), V3(0, 0, 1)), V3(1, 0, 0));
  // x = 2*6 - 3*5 = -3, y = 3*4 - 1*6 = 6, z = 1*5 - 2*4 = -3.
  EXPECT_EQ(Cross(V3(1, 2, 3), V3(4, 5, 6)), V3(-3, 6, -3));
  EXPECT_EQ(Length(V3(2, 3, 6)), 7.0f);
  EXPECT_EQ(LengthSquared(V3(2, 3, 6)), 49.0f);
  EXPECT_EQ(Length(V4(1, 1, 1, 1)), 2.0f);
}

TEST(Vector, ComponentWiseHelpers) {
  EXPECT_EQ(Abs(V3(-1, 2, -0.5f)), V3(1, 2, 0.5f));
  EXPECT_EQ(Min(V3(1, 5, 3), V3(2, 4, 3)), V3(1, 4, 3));
  EXPECT_EQ(Max(V3(1, 5, 3), V3(2, 4, 3)), V3(2, 5, 3));
  EXPECT_EQ(Clamp(V3(-1, 0.5f, 7), V3(0, 0, 0), V3(1, 1, 1)), V3(0, 0.5f, 1));
  // -0.5 goes down to -1; a cast to an integer would give 0.
  EXPECT_EQ(Floor(V3(-0.5f, 1.5f, 2)), V3(-1, 1, 2));
  EXPECT_EQ(MinComponent(V3(3, -2, 1)), -2.0f);
  EXPECT_EQ(MaxComponent(V3(3, -2, 4)), 4.0f);
}

TEST(Vector, NormalisationDividesByTheLength) {
  EXPECT_EQ(Normalize(V3(3, 0, 4)), V3(0.6f, 0, 0.8f));
  EXPECT_EQ(SafeNormalize(V3(3, 0, 4)), V3(0.6f, 0, 0.8f));
  EXPECT_EQ(Normalize(V2(0, -2)), V2(0, -1));
  // Just above the threshold still divides.
  const V3 small(2e-8f, 0, 0);
  EXPECT_EQ(Normalize(small), V3(1, 0, 0));
}

TEST(Vector, SafeNormalisationLeavesTinyAndNaNVectorsUnchanged) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The lengths reach from 0 to 1e-8, and that last value is still left undivided. The third
  // vector is about 7.1e-9 long.
  const V3 cases[] = {V3(0, 0, 0), V3(1e-8f, 0, 0), V3(5e-9f, 5e-9f, 0), V3(-1e-9f, 0, 1e-9f)};
  for (const V3& v : cases) EXPECT_EQ(SafeNormalize(v), v) << v;
  // Dividing by a NaN length would turn y into NaN as well, so y = 1 shows that no division took
  // place.
  const V3 withNaN = SafeNormalize(V3(nan, 1, 1));
  EXPECT_TRUE(std::isnan(withNaN.x));
  EXPECT_EQ(withNaN.y, 1.0f);
}

TEST(Vector, IsFiniteRejectsInfinitiesAndNaN) {
  const float max = std::numeric_limits<float>::max();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    V3 v;
    bool finite;
  };
  const Case cases[] = {
      {V3(0, 0, 0), true},  {V3(max, -max, 1), true}, {V3(inf, 0, 0), false},
      {V3(0, -inf, 0), false}, {V3(0, 0, nan), false},   {V3(1e-45f, -0.0f, 3e38f), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.IsFinite(), c.finite) << c.v;
  EXPECT_TRUE(IsFinite(1.5f));
  EXPECT_FALSE(IsFinite(inf));
  EXPECT_FALSE(IsFinite(nan));
  EXPECT_FALSE(V4(0, 0, 0, nan).IsFinite());
  // Finite although the sum of its components overflows, so the check has to look at each
  // component.
  EXPECT_TRUE(V2(max, max).IsFinite());
}

TEST(Vector, PrintsInTheStreamsDefaultFormat) {
  EXPECT_EQ(Print(V3(1, -2.5f, 0.1f)), "V3(1,-2.5,0.1)");
  // Six significant digits, so 1234567 loses its last one.
  EXPECT_EQ(Print(V3(1234567, 0, 1e-7f)), "V3(1.23457e+06,0,1e-07)");
  EXPECT_EQ(Print(V2(1, 2)), "V2(1,2)");
  EXPECT_EQ(Print(V4(1, 2, 3, 4)), "V4(1,2,3,4)");
}

TEST(Vector, RandV3DrawsZFirstAndScalesBy32768) {
  SeedRand(12345);
  ReferenceRand reference{12345};
  for (int i = 0; i < 20; ++i) {
    const V3 v = RandV3(-2, 6);
    // A draw is at most 32767, so the fraction stays below 1 and the result below 6. The reference
    // is stepped z, y, x; drawing in another order would swap components.
    const float z = -2 + 8 * (static_cast<float>(reference.Next()) / 32768);
    const float y = -2 + 8 * (static_cast<float>(reference.Next()) / 32768);
    const float x = -2 + 8 * (static_cast<float>(reference.Next()) / 32768);
    EXPECT_EQ(v, V3(x, y, z)) << i;
    EXPECT_TRUE(v.x >= -2 && v.x < 6 && v.y >= -2 && v.y < 6 && v.z >= -2 && v.z < 6) << v;
  }
}

TEST(Vector, RandomChoiceTakesTheDrawModuloTheSize) {
  const std::vector<std::string> choices = {"a", "b", "c", "d", "e"};
  SeedRand(7);
  ReferenceRand reference{7};
  // One draw for each choice keeps both sequences in step; a draw of 13 picks index 3.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(RandomChoice(choices), choices[reference.Next() % 5]) << i;
  EXPECT_EQ(RandomChoice(std::vector<int>{42}), 42);
}

TEST(Plane, StoresTheSafeNormalisedNormalAndItsDistance) {
  // The first argument is a point of the plane, the second its normal. (0,0,2) becomes (0,0,1), d
  // is the dot product of that normal and the point, 5, and a point at z = 7 is 7 - 5 = 2 away.
  const Plane plane(V3(0, 0, 5), V3(0, 0, 2));
  EXPECT_EQ(plane.n, V3(0, 0, 1));
  EXPECT_EQ(plane.d, 5.0f);
  EXPECT_EQ(plane.SignedDistance(V3(3, 4, 7)), 2.0f);
  EXPECT_EQ(plane.SignedDistance(V3(3, 4, 1)), -4.0f);
  // A zero normal is kept as it is.
  const Plane degenerate(V3(1, 2, 3), V3(0, 0, 0));
  EXPECT_EQ(degenerate.n, V3(0, 0, 0));
  EXPECT_EQ(degenerate.d, 0.0f);
}

} // namespace
