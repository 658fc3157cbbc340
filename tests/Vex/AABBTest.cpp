/*
 * Checks boxes and rays against values worked out by hand: how a box grows, combines and
 * transforms, how it meets rays, planes, triangles and points, and how a ray meets a triangle.
 * Where a test has many cases, they stand in a local table that one loop runs through, with the
 * failing case named in the message. The tests share the constant kUnit, and the one that draws
 * random numbers seeds the generator first, so their order does not matter.
 */
#include <Vex/AABB.h>
#include <Vex/Matrix.h>
#include <Vex/Rand.h>
#include <Vex/Ray.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace Vex;

namespace {

const AABB kUnit(V3(0, 0, 0), V3(1, 1, 1));

TEST(AABB, CornersAreNumberedByBitsXYZ) {
  // Bit 0 of the index takes x from the upper corner, bit 1 y and bit 2 z. Corner 5 is binary 101,
  // which gives (4, 2, 6).
  const AABB box(V3(1, 2, 3), V3(4, 5, 6));
  const V3 expected[8] = {V3(1, 2, 3), V3(4, 2, 3), V3(1, 5, 3), V3(4, 5, 3),
                          V3(1, 2, 6), V3(4, 2, 6), V3(1, 5, 6), V3(4, 5, 6)};
  for (uint i = 0; i < 8; ++i) EXPECT_EQ(box.GetCorner(i), expected[i]) << i;
  EXPECT_EQ(box.GetCenter(), V3(2.5f, 3.5f, 4.5f));
  EXPECT_EQ(box.GetSideLengths(), V3(3, 3, 3));
}

TEST(AABB, AddPointGrowsEachAxisFromARealPoint) {
  AABB box(V3(1, 1, 1));
  box.AddPoint(V3(3, 0, 1)).AddPoint(V3(2, 5, -4));
  EXPECT_EQ(box, AABB(V3(1, 0, -4), V3(3, 5, 1)));
  // A point inside changes nothing.
  box.AddPoint(V3(2, 2, 0));
  EXPECT_EQ(box, AABB(V3(1, 0, -4), V3(3, 5, 1)));
  // From an inverted box the upper test is skipped where lower moved.
  AABB inverted(V3(10, 10, 10), V3(-10, -10, -10));
  inverted.AddPoint(V3(0, 0, 0));
  EXPECT_EQ(inverted, AABB(V3(0, 0, 0), V3(-10, -10, -10)));
}

TEST(AABB, EqualOnlyWhenBothCornersAre) {
  const AABB box(V3(0, 1, 2), V3(3, 4, 5));
  EXPECT_TRUE(box == AABB(V3(0, 1, 2), V3(3, 4, 5)));
  EXPECT_FALSE(box == AABB(V3(0, 1, 2), V3(3, 4, 6)));
  EXPECT_FALSE(box == AABB(V3(0, 1, 1), V3(3, 4, 5)));
  EXPECT_TRUE(box != AABB(V3(0, 1, 2), V3(3, 4, 6)));
  EXPECT_FALSE(box != AABB(V3(0, 1, 2), V3(3, 4, 5)));
}

TEST(AABB, UnionAndIntersection) {
  const AABB a(V3(0, 0, 0), V3(2, 2, 2)), b(V3(1, -1, 1), V3(3, 1, 4));
  EXPECT_EQ(a.GetUnion(b), AABB(V3(0, -1, 0), V3(3, 2, 4)));
  EXPECT_EQ(a.GetIntersection(b), AABB(V3(1, 0, 1), V3(2, 1, 2)));
  AABB inPlace = a;
  EXPECT_EQ(inPlace.Union(b), a.GetUnion(b));
  // Copied afresh, because the union cut down by b would be b itself, not the overlap of a and b.
  inPlace = a;
  EXPECT_EQ(inPlace.Intersect(b), a.GetIntersection(b));
  EXPECT_EQ(a, AABB(V3(0, 0, 0), V3(2, 2, 2)));
}

TEST(AABB, DisjointBoxesIntersectInAFlatBoxNotAnInvertedOne) {
  // The overlap would run from the larger lower, 2, to the smaller upper, 1, so upper is raised to
  // lower. The flat result lies outside kUnit: getting a valid box back does not prove that the
  // two meet.
  const AABB distant(V3(2, 2, 2), V3(3, 3, 3));
  EXPECT_EQ(kUnit.GetIntersection(distant), AABB(V3(2, 2, 2), V3(2, 2, 2)));
  // Apart on x only: zero extent on x, the overlap elsewhere.
  const AABB side(V3(5, 0.5f, -1), V3(6, 2, 0.5f));
  EXPECT_EQ(kUnit.GetIntersection(side), AABB(V3(5, 0.5f, 0), V3(5, 1, 0.5f)));
}

TEST(AABB, ExpandScalesAboutTheCentre) {
  // The centre is (1, 2, 3), and so are the half sizes. Factors (2, 1, 0.5) make them (2, 2, 1.5),
  // so x runs from -1 to 3.
  const AABB box(V3(0, 0, 0), V3(2, 4, 6));
  EXPECT_EQ(box.GetExpanded(V3(2, 1, 0.5f)), AABB(V3(-1, 0, 1.5f), V3(3, 4, 4.5f)));
  EXPECT_EQ(box.GetExpanded(1.5f), AABB(V3(-0.5f, -1, -1.5f), V3(2.5f, 5, 7.5f)));
  EXPECT_EQ(box.GetExpanded(0), AABB(V3(1, 2, 3), V3(1, 2, 3)));
}

TEST(AABB, TransformedBoxHoldsTheTransformedCorners) {
  EXPECT_EQ(kUnit.GetTransformed(Matrix::Translation(1, 2, 3)), AABB(V3(1, 2, 3), V3(2, 3, 4)));
  // The negative factor turns x = 0..1 into 0..-1, so lower and upper have to be put in order
  // again.
  EXPECT_EQ(kUnit.GetTransformed(Matrix::Scale(-1, 2, 1)), AABB(V3(-1, 0, 0), V3(0, 2, 1)));
  const AABB rotated = kUnit.GetTransformed(Matrix::RotationZ(0.7853982f));
  EXPECT_NEAR(rotated.lower.x, -std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(rotated.upper.x, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(rotated.lower.y, 0, 1e-6f);
  EXPECT_NEAR(rotated.upper.y, std::sqrt(2.0f), 1e-6f);
}

TEST(AABB, SampleMapsTOntoTheBox) {
  const AABB box(V3(-1, 0, 10), V3(1, 4, 20));
  EXPECT_EQ(box.Sample(V3(0, 0, 0)), box.lower);
  EXPECT_EQ(box.Sample(V3(0.5f, 0.25f, 1)), V3(0, 1, 20));
  // Without t the draws come from the engine generator, z first.
  SeedRand(1);
  const V3 sample = box.Sample();
  // The draws are 41, 18467 and 6334 in that order; filling x first would give another point.
  const V3 t(6334.0f / 32768, 18467.0f / 32768, 41.0f / 32768);
  EXPECT_EQ(sample, box.lower + (box.upper - box.lower) * t);
}

struct RayBoxCase {
  const char* name;
  Ray ray;
  bool hit;
  // Counted in multiples of the direction, not in distance: from x = -2 the box starts at 2 for
  // direction (1, 0, 0), but at 0.5 for (4, 0, 0).
  float t;
};

TEST(AABB, SlabTestFindsTheEntryParameter) {
  // A hit needs a t at which x, y and z are all within the box. The graze has x in [1, 2] and y in
  // [0, 1], which share just t = 1; the skew ray leaves y at 0.25, before it enters x at 1.
  // Negative t counts too, so a caller that wants only what lies ahead must check the sign.
  const RayBoxCase cases[] = {
      {"straight in along +x", Ray(V3(-2, 0.5f, 0.5f), V3(1, 0, 0)), true, 2},
      {"unnormalised direction", Ray(V3(-2, 0.5f, 0.5f), V3(4, 0, 0)), true, 0.5f},
      {"diagonal", Ray(V3(-1, -1, -1), V3(1, 1, 1)), true, 1},
      {"grazing the edge at (0, 1): entry equals exit", Ray(V3(-1, 0, 0.5f), V3(1, 1, 0)), true, 1},
      {"passing beside", Ray(V3(-2, 3, 0.5f), V3(1, 0, 0)), false, 0},
      {"skew miss", Ray(V3(-1, 0.5f, 0.5f), V3(1, 2, 0)), false, 0},
      {"pointing away, box behind", Ray(V3(3, 0.5f, 0.5f), V3(1, 0, 0)), true, -3},
      {"from inside", Ray(V3(0.5f, 0.5f, 0.5f), V3(0, 0, 1)), true, -0.5f},
      // Lying in a face plane and crossing the face: a hit, as a graze is.
      {"in the lower x face plane", Ray(V3(0, -1, 0.5f), V3(0, 1, 0)), true, 1},
      {"in the upper x face plane", Ray(V3(1, 3, 0.5f), V3(0, -1, 0)), true, 2},
      {"in the lower y face plane", Ray(V3(-2, 0, 0.5f), V3(1, 0, 0)), true, 2},
      {"in the upper y face plane", Ray(V3(0.5f, 1, -1), V3(0, 0, 2)), true, 0.5f},
      {"in the lower z face plane", Ray(V3(0.5f, -3, 0), V3(0, 1, 0)), true, 3},
      {"in the upper z face plane", Ray(V3(2, 0.5f, 1), V3(-1, 0, 0)), true, 1},
      {"in the lower y face plane, beside the face", Ray(V3(-2, 0, 3), V3(1, 0, 0)), false, 0},
      {"in the upper x face plane, beside the face", Ray(V3(1, -1, -0.5f), V3(0, 1, 0)), false, 0},
  };
  for (const RayBoxCase& c : cases) {
    float t = 12345;
    EXPECT_EQ(kUnit.Intersects(c.ray, t), c.hit) << c.name;
    if (c.hit)
      EXPECT_FLOAT_EQ(t, c.t) << c.name;
    else
      EXPECT_EQ(t, 12345.0f) << c.name << ": tOut is left alone on a miss";
  }
}

TEST(AABB, PlaneTestComparesCornerSides) {
  struct Case {
    Plane plane;
    bool crosses;
  };
  // A plane is n * p = d, and it crosses when corners lie on both sides. For x = 1 the distances
  // are -1 and 0, and 0 counts as positive, so the sides differ. Along the diagonal corner 7 is at
  // 1.732, short of 1.8.
  const Case cases[] = {
      {Plane(V3(0, 0, 1), 0.5f), true},
      {Plane(V3(0, 0, 1), 2), false},
      {Plane(V3(0, 0, 1), -1), false},
      {Plane(V3(1, 0, 0), 1), true},     // touching the upper face: distance 0 counts as the positive side
      {Plane(V3(-1, 0, 0), 0), true},    // touching the lower face from the other side
      {Plane(Normalize(V3(1, 1, 1)), 0), false},  // touching corner 0 only: every corner on the positive side
      {Plane(Normalize(V3(1, 1, 1)), 1), true},
      {Plane(Normalize(V3(1, 1, 1)), 0.25f), true},  // cuts off corner 0 alone
      {Plane(Normalize(V3(1, 1, 1)), 1.8f), false},
  };
  for (const Case& c : cases) EXPECT_EQ(kUnit.Intersects(c.plane), c.crosses) << c.plane.n << " d " << c.plane.d;
}

TEST(AABB, TriangleTestUsesTheSupportingPlaneOnly) {
  struct Case {
    const char* name;
    V3 a, b, c;
    bool hit;
  };
  // A miss is certain, but a hit says only that the plane crosses the box. Zero falls on the other
  // side than in the plane test above: x + y + z = 0, touching corner 0, is a hit here and a miss
  // there.
  const Case cases[] = {
      {"through the middle", V3(-1, -1, 0.5f), V3(3, -1, 0.5f), V3(-1, 3, 0.5f), true},
      {"above", V3(-1, -1, 2), V3(3, -1, 2), V3(-1, 3, 2), false},
      {"far away but its plane crosses", V3(50, 50, 0.5f), V3(51, 50, 0.5f), V3(50, 51, 0.5f), true},
      {"slanted, plane misses", V3(5, 0, 0), V3(0, 5, 0), V3(0, 0, 5), false},
      {"slanted, plane crosses", V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), true},
      // Only corner 7 lies on the plane, and a side of 0 is not the positive side.
      {"plane touching the far corner", V3(3, 0, 0), V3(0, 3, 0), V3(0, 0, 3), false},
      // Corner 0 on the plane is on the other side from the corners above it.
      {"plane touching corner 0", V3(1, -1, 0), V3(0, 1, -1), V3(-1, 0, 1), true},
      {"plane just off corner 0", V3(1, -1, -0.25f), V3(0, 1, -1.25f), V3(-1, 0, 0.75f), false},
  };
  for (const Case& c : cases) EXPECT_EQ(kUnit.IntersectsTri(c.a, c.b, c.c), c.hit) << c.name;
}

TEST(AABB, FacesFaceOutwards) {
  const AABB box(V3(1, 2, 3), V3(4, 5, 6));
  // Faces 0 to 2 are the lower x, y and z, 3 to 5 the upper ones. The lower face x = 1 is written
  // -x = -1, which puts the centre, x = 2.5, at distance -1.5.
  const Plane expected[6] = {Plane(V3(-1, 0, 0), -1), Plane(V3(0, -1, 0), -2), Plane(V3(0, 0, -1), -3),
                             Plane(V3(1, 0, 0), 4),   Plane(V3(0, 1, 0), 5),   Plane(V3(0, 0, 1), 6)};
  for (uint i = 0; i < 6; ++i) {
    EXPECT_EQ(box.GetFace(i), expected[i]) << i;
    EXPECT_LT(box.GetFace(i).SignedDistance(box.GetCenter()), 0) << i;
  }
}

TEST(AABB, ProjectionFindsTheNearestPointOfTheBox) {
  struct Case {
    V3 p, projected;
  };
  // Each axis is clamped on its own, so a point inside comes back unchanged.
  const Case cases[] = {
      {V3(0.5f, 0.5f, 0.5f), V3(0.5f, 0.5f, 0.5f)},
      {V3(2, 0.5f, 0.5f), V3(1, 0.5f, 0.5f)},
      {V3(-3, 0.25f, 5), V3(0, 0.25f, 1)},
      {V3(-1, -1, -1), V3(0, 0, 0)},
      {V3(4, 9, -2), V3(1, 1, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(kUnit.GetProjected(c.p), c.projected) << c.p;
}

TEST(AABB, PrintsBothCorners) {
  std::ostringstream out;
  out << AABB(V3(0, -1, 2.5f), V3(1, 2, 3));
  EXPECT_EQ(out.str(), "{V3(0,-1,2.5) - V3(1,2,3)}");
}

struct RayTriCase {
  const char* name;
  Ray ray;
  bool hit;
  float t;
};

TEST(Ray, TriangleIntersectionReportsTheHitParameter) {
  const V3 a(0, 0, 5), b(2, 0, 5), c(0, 2, 5);
  // In shares of the two sides from a, (1, 1) is 0.5 + 0.5 = 1, still a hit, and (1.5, 1.5) is
  // 1.5, a miss, though t is 5 for both. Only the returned bool tells a hit, not t.
  const RayTriCase cases[] = {
      {"inside", Ray(V3(0.5f, 0.5f, 0), V3(0, 0, 1)), true, 5},
      {"inside, unnormalised direction", Ray(V3(0.5f, 0.5f, 0), V3(0, 0, 10)), true, 0.5f},
      {"on a vertex", Ray(V3(0, 0, 0), V3(0, 0, 1)), true, 5},
      {"on the hypotenuse", Ray(V3(1, 1, 0), V3(0, 0, 1)), true, 5},
      {"beside the triangle", Ray(V3(1.5f, 1.5f, 0), V3(0, 0, 1)), false, 5},
      {"negative side", Ray(V3(-0.1f, 0.5f, 0), V3(0, 0, 1)), false, 5},
      {"behind the origin", Ray(V3(0.5f, 0.5f, 8), V3(0, 0, 1)), false, -3},
      {"from the back side", Ray(V3(0.5f, 0.5f, 9), V3(0, 0, -2)), true, 2},
  };
  for (const RayTriCase& k : cases) {
    float t = 12345;
    EXPECT_EQ(k.ray.IntersectsTri(a, b, c, t), k.hit) << k.name;
    EXPECT_FLOAT_EQ(t, k.t) << k.name << ": tOut is always written";
  }
}

TEST(Ray, ParallelRayHasNoDeterminantTest) {
  float t = 0;
  // The ray stays in z = 0 and never reaches z = 5, so t comes out infinite or NaN. Callers must
  // look at the result before they use t.
  const bool hit = Ray(V3(0, 0, 0), V3(1, 0, 0)).IntersectsTri(V3(0, 0, 5), V3(2, 0, 5), V3(0, 2, 5), t);
  EXPECT_FALSE(hit);
  EXPECT_FALSE(IsFinite(t));
  EXPECT_EQ(Ray(V3(1, 2, 3), V3(0, 2, 0)).GetPoint(1.5f), V3(1, 5, 3));
}

} // namespace
