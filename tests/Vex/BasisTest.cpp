/*
 * Checks the functions that build and turn perpendicular vector triples, partly against exact
 * expected vectors and partly by testing properties on random directions. Near compares two
 * vectors by distance, and CompletesTheBasis uses it to decide whether three vectors form a
 * right-handed orthonormal set. The random tests call SeedRand first, so each run sees the same
 * sequence of draws.
 */
#include <Vex/Basis.h>
#include <Vex/Rand.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Vex;

namespace {

const float kHalfPi = 1.5707964f;

::testing::AssertionResult Near(const V3& actual, const V3& expected, float tolerance = 1e-5f) {
  // The length of the difference is compared, so the tolerance bounds the whole distance and not
  // each component.
  if (Length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not near " << expected;
}

// u, v unit, all three perpendicular, (u, v, n) right-handed for a unit n.
::testing::AssertionResult CompletesTheBasis(const V3& n, const V3& u, const V3& v) {
  const float tolerance = 1e-5f;
  // The direction under test may have any length but zero: (0, -0.5, 0.5) is about 0.707 long and
  // is scaled to 1 before it is compared.
  const V3 unitN = Normalize(n);
  if (std::fabs(Length(u) - 1) > tolerance || std::fabs(Length(v) - 1) > tolerance)
    return ::testing::AssertionFailure() << "not unit: " << u << " " << v;
  if (std::fabs(Dot(u, unitN)) > tolerance || std::fabs(Dot(v, unitN)) > tolerance || std::fabs(Dot(u, v)) > tolerance)
    return ::testing::AssertionFailure() << "not perpendicular: " << n << " " << u << " " << v;
  // Perpendicular unit vectors could still be a mirrored set; the cross product settles the order,
  // since swapping u and v would give -n.
  if (!Near(Cross(u, v), unitN, 1e-4f)) return ::testing::AssertionFailure() << "not right-handed: " << Cross(u, v);
  return ::testing::AssertionSuccess();
}

struct BasisCase {
  V3 n, u, v;
};

TEST(OrthoBasis, OnTheAxes) {
  const BasisCase cases[] = {
      {V3(0, 1, 0), V3(1, 0, 0), V3(0, 0, -1)},  {V3(0, 0, 1), V3(1, 0, 0), V3(0, 1, 0)},
      {V3(1, 0, 0), V3(0, 0, -1), V3(0, 1, 0)},  {V3(0, -1, 0), V3(-1, 0, 0), V3(0, 0, -1)},
      {V3(0, 0, -1), V3(-1, 0, 0), V3(0, 1, 0)}, {V3(-1, 0, 0), V3(0, 0, 1), V3(0, 1, 0)},
  };
  for (const BasisCase& c : cases) {
    V3 u, v;
    // The expected vectors are compared exactly, which pins the choice of u and v among the
    // endless pairs that would complete each axis.
    OrthoBasis(c.n, u, v);
    EXPECT_EQ(u, c.u) << c.n;
    EXPECT_EQ(v, c.v) << c.n;
  }
}

TEST(OrthoBasis, CompletesRandomUnitVectors) {
  SeedRand(11);
  for (int i = 0; i < 2000; ++i) {
    const V3 n = SafeNormalize(RandV3(-1, 1));
    // A normalised draw has a length of about 1, so this drops only a draw that has no usable
    // direction.
    if (Length(n) < 0.5f) continue;
    V3 u, v;
    OrthoBasis(n, u, v);
    EXPECT_TRUE(CompletesTheBasis(n, u, v)) << n;
  }
}

TEST(OrthoBasis, CompletesTheDirectionsWhereTheBlendCancels) {
  // With n.x = 0 and n.y, n.z of opposite signs the two blended
  // perpendiculars can cancel exactly; (0, -0.5, 0.5) is such a direction.
  const V3 cases[] = {V3(0, -0.5f, 0.5f), Normalize(V3(0, -0.5f, 0.5f)), V3(0, 0.5f, -0.5f)};
  for (const V3& n : cases) {
    const V3 o = OrthoVector(n);
    // A cancelled blend would leave a vector of almost no length, whose normalised form could not
    // serve as u.
    EXPECT_GT(Length(o), 0.1f) << n;
    EXPECT_EQ(Dot(o, n), 0.0f) << n;
    V3 u, v;
    OrthoBasis(n, u, v);
    EXPECT_TRUE(CompletesTheBasis(n, u, v)) << n;
  }
  // The zero vector has no basis and gets zero vectors back.
  V3 u(1, 1, 1), v(1, 1, 1);
  // Both outputs start as (1, 1, 1), so the test would fail if the call left them untouched.
  OrthoBasis(V3(0, 0, 0), u, v);
  EXPECT_EQ(u, V3(0, 0, 0));
  EXPECT_EQ(v, V3(0, 0, 0));
}

TEST(OrthoVector, IsPerpendicularButNotNormalised) {
  // The result keeps the scale of its input here: length 2 in, length 2 out.
  EXPECT_EQ(OrthoVector(V3(0, 0, 2)), V3(2, 0, 0));
  EXPECT_EQ(OrthoVector(V3(0, 1, 0)), V3(1, 0, 0));
  SeedRand(12);
  for (int i = 0; i < 200; ++i) {
    const V3 n = RandV3(-3, 3);
    EXPECT_NEAR(Dot(OrthoVector(n), n), 0, 1e-4f) << n;
  }
}

TEST(OrthoVectorRandom, TurnsTheBasisByARandomAngle) {
  const V3 n = Normalize(V3(1, 2, 3));
  V3 u, v;
  OrthoBasis(n, u, v);
  // Seeding comes directly before the call, because the expected angle depends on the very first
  // draw.
  SeedRand(1);
  // 41 / 32768 of a full turn is about 0.00786 radians, a shift far larger than the 1e-6 tolerance
  // below, so a missing rotation would be noticed.
  const float angle = (41.0f / 32768) * 6.2831855f;  // the first draw after seed 1
  EXPECT_TRUE(Near(OrthoVectorRandom(n), std::cos(angle) * u + std::sin(angle) * v, 1e-6f));
  for (int i = 0; i < 100; ++i) {
    const V3 r = OrthoVectorRandom(n);
    EXPECT_NEAR(Length(r), 1, 1e-5f);
    EXPECT_NEAR(Dot(r, n), 0, 1e-5f);
  }
}

TEST(RotateTangentSpace, RotatesAPairInItsPlane) {
  V3 a(1, 0, 0), b(0, 1, 0);
  // The first vector becomes cos * a - sin * b and the second sin * a + cos * b, so a quarter turn
  // takes a to -b and b to a.
  RotateTangentSpace(a, b, kHalfPi);
  EXPECT_TRUE(Near(a, V3(0, -1, 0)));
  EXPECT_TRUE(Near(b, V3(1, 0, 0)));
  V3 c(0, 0, 2), d(0, 3, 0);
  RotateTangentSpace(c, d, 0);
  EXPECT_EQ(c, V3(0, 0, 2));
  EXPECT_EQ(d, V3(0, 3, 0));
  V3 e(1, 0, 0), f(0, 1, 0);
  RotateTangentSpace(e, f, 0.6f);
  EXPECT_TRUE(Near(e, V3(std::cos(0.6f), -std::sin(0.6f), 0)));
  EXPECT_TRUE(Near(f, V3(std::sin(0.6f), std::cos(0.6f), 0)));
}

TEST(RotateBasis, TurnsAboutEachAxisInOrder) {
  struct Case {
    V3 angles, x, y, z;
  };
  const Case cases[] = {
      {V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1)},
      {V3(kHalfPi, 0, 0), V3(1, 0, 0), V3(0, 0, 1), V3(0, -1, 0)},
      {V3(0, kHalfPi, 0), V3(0, 0, -1), V3(0, 1, 0), V3(1, 0, 0)},
      {V3(0, 0, kHalfPi), V3(0, 1, 0), V3(-1, 0, 0), V3(0, 0, 1)},
      // x first (y -> z), then y (x -> -z, z -> x)
      {V3(kHalfPi, kHalfPi, 0), V3(0, 1, 0), V3(0, 0, 1), V3(1, 0, 0)},
  };
  for (const Case& c : cases) {
    V3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Each later turn goes about the already turned axes. In the last case the x turn gives y =
    // (0, 0, 1) and z = (0, -1, 0); the y turn then sends x to -z = (0, 1, 0) and z to the old x =
    // (1, 0, 0).
    RotateBasis(x, y, z, c.angles);
    EXPECT_TRUE(Near(x, c.x)) << c.angles;
    EXPECT_TRUE(Near(y, c.y)) << c.angles;
    EXPECT_TRUE(Near(z, c.z)) << c.angles;
  }
  V3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  RotateBasis(x, y, z, V3(0.3f, -1.2f, 2.2f));
  // The arguments are z, x, y because the helper expects the cross product of its last two to
  // equal the first.
  EXPECT_TRUE(CompletesTheBasis(z, x, y));
}

} // namespace
