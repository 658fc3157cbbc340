/*
 * Pins down the conventions of the 4x4 matrix: column-major storage, row-major constructor
 * arguments, column vectors, and products that apply the right factor first. Later tests build on
 * these to check rotations, view and projection matrices, inverses, transposes and rays. Expected
 * values are worked out by hand where the arithmetic is exact, and compared within a tolerance
 * where trigonometry or division rounds. Code that fills data directly or chains transforms
 * depends on these conventions.
 */
#include <Vex/Matrix.h>
#include <Vex/Ray.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace Vex;

namespace {

const float kHalfPi = 1.5707964f;

::testing::AssertionResult Near(const V3& actual, const V3& expected, float tolerance = 1e-5f) {
  // The distance between the two vectors is compared, not each component. A NaN makes the
  // comparison false and so counts as a failure.
  if (Length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not near " << expected;
}

::testing::AssertionResult Near(const Matrix& actual, const Matrix& expected, float tolerance = 1e-5f) {
  // The test is written as a negated <= so that a NaN entry fails; with > it would slip through. A
  // tolerance of 0 asks for equal entries.
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(actual.data[i] - expected.data[i]) <= tolerance))
      return ::testing::AssertionFailure() << "entry " << i << " of\n" << actual << "\nis not near\n" << expected;
  return ::testing::AssertionSuccess();
}

TEST(Matrix, RowArgumentsAreStoredColumnMajor) {
  const Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // Entry (row, column) lies at data[column * 4 + row]. So m(0, 3), the fourth argument, is
  // data[12] = 4, and m(3, 0), the thirteenth, is data[3] = 13.
  const float expected[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.data[i], expected[i]) << i;
  EXPECT_EQ(m(0, 3), 4.0f);
  EXPECT_EQ(m(3, 0), 13.0f);

  const float storage[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The array constructor copies the storage order as it is, unlike the one with sixteen
  // arguments. The same numbers 1 to 16 therefore give the transpose of m.
  const Matrix copied(storage);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(copied.data[i], storage[i]) << i;
  EXPECT_EQ(Transpose(m), copied);
}

TEST(Matrix, TranslationSitsInTheLastColumn) {
  const Matrix t = Matrix::Translation(1, 2, 3);
  EXPECT_EQ(t.data[12], 1.0f);
  EXPECT_EQ(t.data[13], 2.0f);
  EXPECT_EQ(t.data[14], 3.0f);
  EXPECT_EQ(Matrix::Translation(V3(1, 2, 3)), t);
  EXPECT_EQ(Matrix::Scale(V3(2, 3, 4)), Matrix(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1));
  EXPECT_EQ(Matrix(), Matrix::Identity());
}

struct TransformCase {
  const char* name;
  Matrix m;
  V3 input;
  V3 point;   // TransformPoint(input)
  V3 vector;  // TransformVector(input)
};

TEST(Matrix, TransformsPointsWithAndVectorsWithoutTranslation) {
  // In the TRS case (0, 0, 1) is scaled to (0, 0, 2), turned about y to (2, 0, 0) and moved to
  // (12, 0, 0); the vector skips the last step. In the full layout the first row gives 1 * 1 + 3 *
  // -1 = -2 for the vector, and adding the 4 gives 2 for the point.
  const TransformCase cases[] = {
      {"translation of the origin", Matrix::Translation(1, 2, 3), V3(0, 0, 0), V3(1, 2, 3), V3(0, 0, 0)},
      {"translation", Matrix::Translation(1, 2, 3), V3(1, 1, 1), V3(2, 3, 4), V3(1, 1, 1)},
      {"scale", Matrix::Scale(2, 3, 4), V3(1, 1, -1), V3(2, 3, -4), V3(2, 3, -4)},
      {"rotation about z", Matrix::RotationZ(kHalfPi), V3(1, 0, 0), V3(0, 1, 0), V3(0, 1, 0)},
      {"rotation about x", Matrix::RotationX(kHalfPi), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 1)},
      {"rotation about y", Matrix::RotationY(kHalfPi), V3(0, 0, 1), V3(1, 0, 0), V3(1, 0, 0)},
      {"TRS scales, rotates, then translates", Matrix::TRS(10, 0, 0, kHalfPi, 0, 0, 2, 2, 2), V3(0, 0, 1),
       V3(12, 0, 0), V3(2, 0, 0)},
      {"full row-major layout", Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1), V3(1, 0, -1),
       V3(2, 6, 10), V3(-2, -2, -2)},
  };
  for (const TransformCase& c : cases) {
    EXPECT_TRUE(Near(c.m.TransformPoint(c.input), c.point)) << c.name;
    EXPECT_TRUE(Near(c.m.TransformVector(c.input), c.vector)) << c.name;
    // The last argument is w: 1 lets the last column take part and 0 leaves it out, which is the
    // difference between a point and a vector.
    EXPECT_TRUE(Near(c.m.TransformV3(c.input, 1), c.point)) << c.name;
    EXPECT_TRUE(Near(c.m.TransformV3(c.input, 0), c.vector)) << c.name;
  }
}

TEST(Matrix, TransformV3ReportsWAndNormDividesByIt) {
  // The entries of the last row all differ, so that each term of w shows.
  const Matrix m(1, 0, 0, 0,
                 0, 1, 0, 0,
                 0, 0, 1, 0,
                 0.5f, 0.25f, 2, 1);
  float w = 0;
  // The last row gives w = 0.5 * 1 + 0.25 * 2 + 2 * 3 + 1 = 8, or 7 when the input w is 0. The
  // returned x, y and z are not divided; the caller gets w and can do so, or can use
  // TransformV3Norm.
  EXPECT_EQ(m.TransformV3(V3(1, 2, 3), 1, w), V3(1, 2, 3));
  EXPECT_EQ(w, 8.0f);
  EXPECT_EQ(m.TransformV3(V3(1, 2, 3), 0, w), V3(1, 2, 3));
  EXPECT_EQ(w, 7.0f);
  EXPECT_EQ(m.TransformV3Norm(V3(1, 2, 3), 1), V3(1.0f / 8, 2.0f / 8, 3.0f / 8));
  EXPECT_EQ(m.TransformPoint(V3(1, 2, 3)), V3(1, 2, 3));  // no perspective division
}

TEST(Matrix, ProductAppliesTheRightFactorFirst) {
  const Matrix t = Matrix::Translation(5, 0, 0), s = Matrix::Scale(2, 2, 2);
  // With t * s the point is scaled to 2 and then moved to 7; with s * t it is moved to 6 and then
  // scaled to 12.
  EXPECT_EQ((t * s).TransformPoint(V3(1, 0, 0)), V3(7, 0, 0));
  EXPECT_EQ((s * t).TransformPoint(V3(1, 0, 0)), V3(12, 0, 0));
  const Matrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const Matrix b(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0);  // swaps columns 0/1 and 2/3
  EXPECT_EQ(a * b, Matrix(2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11, 14, 13, 16, 15));
  EXPECT_EQ(a * Matrix::Identity(), a);
}

TEST(Matrix, RotationsFollowTheRightHand) {
  // The product order means that the rotation about z acts first, then x, then y, though the
  // arguments come as y, x, z. The tolerance of 0 asks for the same entries, not merely close
  // ones.
  EXPECT_TRUE(Near(Matrix::RotationYPR(0.3f, -0.7f, 1.1f),
                   Matrix::RotationY(0.3f) * Matrix::RotationX(-0.7f) * Matrix::RotationZ(1.1f), 0));
  // The vector form keeps the argument order, so its x component is the angle about y, not about
  // x.
  EXPECT_EQ(Matrix::RotationYPR(V3(0.3f, -0.7f, 1.1f)), Matrix::RotationYPR(0.3f, -0.7f, 1.1f));
  // About a coordinate axis the axis-angle form is the plain rotation.
  const float angle = 0.8f;
  EXPECT_TRUE(Near(Matrix::RotationAxisAngle(V3(1, 0, 0), angle), Matrix::RotationX(angle)));
  EXPECT_TRUE(Near(Matrix::RotationAxisAngle(V3(0, 1, 0), angle), Matrix::RotationY(angle)));
  EXPECT_TRUE(Near(Matrix::RotationAxisAngle(V3(0, 0, 1), angle), Matrix::RotationZ(angle)));
  // A third of a turn about the diagonal cycles the axes.
  const V3 diagonal = Normalize(V3(1, 1, 1));
  // The angle is 2 * pi / 3, which carries x to y and y to z. The diagonal is the axis and stays
  // where it is. It is normalised before it is passed in.
  const Matrix cycle = Matrix::RotationAxisAngle(diagonal, 2.0943952f);
  EXPECT_TRUE(Near(cycle.TransformVector(V3(1, 0, 0)), V3(0, 1, 0)));
  EXPECT_TRUE(Near(cycle.TransformVector(V3(0, 1, 0)), V3(0, 0, 1)));
  EXPECT_TRUE(Near(cycle.TransformVector(diagonal), diagonal));
  EXPECT_TRUE(Near(Matrix::TRS(V3(1, 2, 3), V3(0.1f, 0.2f, 0.3f), V3(2, 3, 4)),
                   Matrix::Translation(1, 2, 3) * Matrix::RotationYPR(0.1f, 0.2f, 0.3f) * Matrix::Scale(2, 3, 4), 0));
}

TEST(Matrix, LookUpRightPutsTheVectorsInTheColumns) {
  const Matrix m = Matrix::LookUpRight(V3(1, 2, 3), V3(4, 5, 6), V3(7, 8, 9));
  // The order of the columns is the reverse of the arguments: right comes first, then up, then
  // look. The vectors go in as given, neither normalised nor made perpendicular.
  EXPECT_EQ(m, Matrix(7, 4, 1, 0, 8, 5, 2, 0, 9, 6, 3, 0, 0, 0, 0, 1));
  EXPECT_EQ(m.TransformVector(V3(0, 0, 1)), V3(1, 2, 3));
}

TEST(Matrix, LookAtMapsTheTargetOntoPositiveZ) {
  EXPECT_EQ(Matrix::LookAt(V3(0, 0, 0), V3(0, 0, 1), V3(0, 1, 0)), Matrix::Identity());
  const V3 eye(1, 2, 3), target(4, 2, 3);
  // The view matrix moves the eye to the origin and keeps distances: the target lies 3 units along
  // +x from the eye, so it lands at (0, 0, 3). What is in front of the viewer has positive z.
  const Matrix view = Matrix::LookAt(eye, target, V3(0, 1, 0));
  EXPECT_TRUE(Near(view.TransformPoint(eye), V3(0, 0, 0)));
  EXPECT_TRUE(Near(view.TransformPoint(target), V3(0, 0, 3)));
  EXPECT_TRUE(Near(view.TransformPoint(eye + V3(0, 1, 0)), V3(0, 1, 0)));
  // Looking along +x, +y up: right is -z.
  EXPECT_TRUE(Near(view.TransformPoint(eye + V3(0, 0, -1)), V3(1, 0, 0)));
  // A slanted up vector is corrected to the true up.
  const Matrix slanted = Matrix::LookAt(V3(0, 0, 0), V3(0, 0, 5), V3(0, 1, 1));
  EXPECT_TRUE(Near(slanted, Matrix::Identity()));
}

TEST(Matrix, PerspectiveMapsNearToMinusOneAndFarToOne) {
  struct Case {
    float fovY, aspect, zNear, zFar;
  };
  const Case cases[] = {{1.0f, 1.5f, 0.1f, 100}, {kHalfPi, 1, 1, 10}, {0.5f, 0.75f, 2, 3}};
  for (const Case& c : cases) {
    const Matrix p = Matrix::Perspective(c.fovY, c.aspect, c.zNear, c.zFar);
    // Depth runs from -1 to 1 after the division by w, and the inputs have positive z, matching
    // the view space of LookAt.
    EXPECT_NEAR(p.TransformV3Norm(V3(0, 0, c.zNear), 1).z, -1, 1e-5f) << c.zNear;
    EXPECT_NEAR(p.TransformV3Norm(V3(0, 0, c.zFar), 1).z, 1, 1e-5f) << c.zFar;
    // The top edge of the field of view maps to y = 1, the right edge to x = 1.
    const float top = std::tan(c.fovY / 2) * c.zFar;
    // fovY is the full vertical angle, so half of it gives the top edge. The width follows from
    // the height times the aspect.
    EXPECT_NEAR(p.TransformV3Norm(V3(0, top, c.zFar), 1).y, 1, 1e-5f);
    EXPECT_NEAR(p.TransformV3Norm(V3(top * c.aspect, 0, c.zFar), 1).x, 1, 1e-5f);
  }
  // Frustum looks along negative z, so a flip of z on the right turns it into Perspective. For
  // fovY = 1 the half height at the near plane is tan(0.5) * 0.1, and the half width is 1.5 times
  // that.
  EXPECT_EQ(Matrix::Perspective(1.0f, 1.5f, 0.1f, 100),
            Matrix::Frustum(-std::tan(0.5f) * 0.1f * 1.5f, std::tan(0.5f) * 0.1f * 1.5f, -std::tan(0.5f) * 0.1f,
                            std::tan(0.5f) * 0.1f, 0.1f, 100) *
                Matrix::Scale(1, 1, -1));
}

TEST(Matrix, FrustumIsTheOpenGLMatrix) {
  const Matrix f = Matrix::Frustum(-1, 3, -2, 2, 1, 5);
  // With left -1, right 3, near 1 and far 5: 2 * 1 / 4 = 0.5 scales x, (3 - 1) / 4 = 0.5 shifts it
  // off centre, -(5 + 1) / 4 = -1.5 and -2 * 5 * 1 / 4 = -2.5 set the depth. Bottom and top are
  // symmetric, so y has no shift.
  EXPECT_EQ(f, Matrix(0.5f, 0, 0.5f, 0,
                      0, 0.5f, 0, 0,
                      0, 0, -1.5f, -2.5f,
                      0, 0, -1, 0));
}

TEST(Matrix, OrthographicMapsNearToZeroAndFarToOne) {
  // The arguments are full width, full height, near and far. Depth becomes (z - 1) / 4, so z = 3
  // gives 0.5. This range of 0 to 1 differs from the -1 to 1 of Perspective, so depths from the
  // two cannot be compared directly.
  const Matrix o = Matrix::Orthographic(4, 2, 1, 5);
  EXPECT_EQ(o.TransformPoint(V3(2, 1, 1)), V3(1, 1, 0));
  EXPECT_EQ(o.TransformPoint(V3(-2, -1, 5)), V3(-1, -1, 1));
  EXPECT_EQ(o.TransformPoint(V3(0, 0, 3)), V3(0, 0, 0.5f));
  // The last row, which TransformPoint does not read, is (0, 0, 0, 1).
  EXPECT_EQ(o, Matrix(0.5f, 0, 0, 0,
                      0, 1, 0, 0,
                      0, 0, 0.25f, -0.25f,
                      0, 0, 0, 1));
}

TEST(Matrix, InverseUndoesTheTransform) {
  // The last two have a last row other than (0, 0, 0, 1), so an inverse that assumes a plain
  // affine transform would fail on them.
  const Matrix cases[] = {
      Matrix::Identity(),
      Matrix::TRS(1, -2, 3, 0.4f, -1.2f, 2.5f, 2, 0.5f, 3),
      Matrix::Perspective(1.2f, 1.3f, 0.5f, 50),
      Matrix(2, 0, 1, 3, 1, 1, 0, -1, 0, 4, 1, 2, 1, 0, 0, 1),
  };
  for (const Matrix& m : cases) {
    // Both orders are tried, with a wider tolerance than the default because rounding from the
    // inverse and the product adds up.
    EXPECT_TRUE(Near(m * m.Inverse(), Matrix::Identity(), 1e-4f)) << m;
    EXPECT_TRUE(Near(m.Inverse() * m, Matrix::Identity(), 1e-4f)) << m;
  }
  EXPECT_EQ(Matrix::Translation(1, 2, 3).Inverse(), Matrix::Translation(-1, -2, -3));
  EXPECT_EQ(Matrix::Scale(2, 4, 8).Inverse(), Matrix::Scale(0.5f, 0.25f, 0.125f));
}

TEST(Matrix, InverseOfASingularMatrixIsNotFinite) {
  // A zero scale in y makes the determinant 0. Inverse does not report this; the caller only sees
  // it in entries that are infinite or NaN. The check asks for at least one such entry, not for
  // all sixteen.
  const Matrix singular = Matrix::Scale(1, 0, 1);
  const Matrix inverse = singular.Inverse();
  bool allFinite = true;
  for (float entry : inverse.data) allFinite = allFinite && IsFinite(entry);
  EXPECT_FALSE(allFinite);
}

TEST(Matrix, TransposeInPlaceAndAsACopy) {
  Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const Matrix copy = Transpose(m);
  EXPECT_EQ(copy, Matrix(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
  EXPECT_EQ(m(0, 1), 2.0f);  // the free form leaves its argument alone
  // The member form changes the matrix itself and returns the result, so the check that m is still
  // untouched has to come before it.
  EXPECT_EQ(m.Transpose(), copy);
  EXPECT_EQ(m, copy);
}

TEST(Matrix, FrobeniusNormLeavesOutTheLastColumn) {
  EXPECT_EQ(Matrix::Identity().FrobeniusNorm(), std::sqrt(3.0f));
  EXPECT_EQ(Matrix::Translation(100, 200, 300).FrobeniusNorm(), std::sqrt(3.0f));
  // The squares 4 + 9 + 36 add up to 49, so the norm is 7; the 1 in the last corner is not
  // counted.
  EXPECT_EQ(Matrix::Scale(2, 3, 6).FrobeniusNorm(), 7.0f);
  // The twelve ones in the first three columns count, including those in the last row, while the
  // nines in the last column do not.
  EXPECT_EQ(Matrix(1, 1, 1, 9, 1, 1, 1, 9, 1, 1, 1, 9, 1, 1, 1, 9).FrobeniusNorm(), std::sqrt(12.0f));
}

TEST(Matrix, TransformRayKeepsTheDirectionUnnormalised) {
  const Ray ray(V3(1, 0, 0), V3(0, 0, 1));
  const Matrix m = Matrix::Translation(0, 5, 0) * Matrix::Scale(3, 3, 3);
  const Ray moved = m.TransformRay(ray);
  EXPECT_EQ(moved.origin, V3(3, 5, 0));
  // The scale of 3 stays in the direction, so a distance along the moved ray counts in steps of
  // length 3. Callers that need a unit direction must normalise it themselves.
  EXPECT_EQ(moved.direction, V3(0, 0, 3));
  const Ray viaOperator = m * ray;
  EXPECT_EQ(viaOperator.origin, moved.origin);
  EXPECT_EQ(viaOperator.direction, moved.direction);
  // The origin is divided by w, the direction is not.
  const Matrix projective(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2);
  // The last row makes w = 2 for the origin, so (2, 4, 6) becomes (1, 2, 3). TransformPoint would
  // not have divided.
  const Ray divided = projective.TransformRay(Ray(V3(2, 4, 6), V3(2, 4, 6)));
  EXPECT_EQ(divided.origin, V3(1, 2, 3));
  EXPECT_EQ(divided.direction, V3(2, 4, 6));
}

TEST(Matrix, PrintsRowByRow) {
  std::ostringstream out;
  out << Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0.5f);
  // Entries come out in the order of the constructor arguments, not of storage. The space after
  // each line break lines the rows up behind the brace, and no line break follows the last row.
  EXPECT_EQ(out.str(), "{1, 2, 3, 4\n 5, 6, 7, 8\n 9, 10, 11, 12\n 13, 14, 15, 0.5}");
}

} // namespace
