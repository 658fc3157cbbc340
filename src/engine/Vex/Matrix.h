#pragma once

#include <Vex/Ray.h>
#include <Vex/Types.h>
#include <Vex/Vector.h>

#include <ostream>

namespace Vex {

// A 4 x 4 float matrix stored column by column (storage index 4 * column +
// row, the layout OpenGL takes without transposition). Points are column
// vectors: M * p applies M to p, and A * B applies B first. The translation of
// an affine matrix sits at data[12], data[13], data[14]. Camera space (LookAt,
// Perspective) looks along +z with +y up and +x to the right.
class Matrix {
public:
  float data[16];

  // The identity.
  Matrix();
  // Sixteen entries given row by row (first the four entries of row 0).
  Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20, float m21,
         float m22, float m23, float m30, float m31, float m32, float m33);
  // Sixteen floats in storage (column-major) order, copied unchanged.
  explicit Matrix(const float* columnMajor);

  float& operator()(uint row, uint column) { return data[4 * column + row]; }
  float operator()(uint row, uint column) const { return data[4 * column + row]; }

  static Matrix Identity();
  static Matrix Translation(float x, float y, float z);
  static Matrix Translation(const V3& t);
  static Matrix Scale(float x, float y, float z);
  static Matrix Scale(const V3& s);
  // Right-handed rotations by an angle in radians.
  static Matrix RotationX(float angle);
  static Matrix RotationY(float angle);
  static Matrix RotationZ(float angle);
  // RotationY(yaw) * RotationX(pitch) * RotationZ(roll); the vector form takes
  // x = yaw, y = pitch, z = roll.
  static Matrix RotationYPR(float yaw, float pitch, float roll);
  static Matrix RotationYPR(const V3& ypr);
  // Rotation by angle radians about a unit axis.
  static Matrix RotationAxisAngle(const V3& axis, float angle);
  // Translation * RotationYPR * Scale.
  static Matrix TRS(float tx, float ty, float tz, float yaw, float pitch, float roll, float sx, float sy, float sz);
  static Matrix TRS(const V3& t, const V3& r, const V3& s);
  // The rotation whose columns are right, up and look (local +x, +y, +z map
  // onto them), the vectors used unchanged.
  static Matrix LookUpRight(const V3& look, const V3& up, const V3& right);
  // World to camera space with +z towards target. target == eye, or up
  // parallel to the view direction, fails the normalisation assertion.
  static Matrix LookAt(V3 eye, const V3& target, const V3& up);
  // The OpenGL frustum matrix.
  static Matrix Frustum(float left, float right, float bottom, float top, float zNear, float zFar);
  // Perspective projection of a camera space with +z forward: camera z = near
  // maps to depth -1, z = far to +1. fovY in radians.
  static Matrix Perspective(float fovY, float aspect, float zNear, float zFar);
  // Centred orthographic projection mapping z from [near, far] to [0, 1].
  static Matrix Orthographic(float width, float height, float zNear, float zFar);

  // The general inverse by cofactors; a singular matrix gives non-finite entries.
  Matrix Inverse() const;
  // Transposes this matrix in place.
  Matrix& Transpose();
  // Square root of the sum of the squares of the first three columns (twelve
  // entries; the last column is left out).
  float FrobeniusNorm() const;

  // Upper-left 3 x 3 block times v (no translation).
  V3 TransformVector(const V3& v) const;
  // Upper-left block times p plus the translation (no perspective division).
  V3 TransformPoint(const V3& p) const;
  // x, y, z of M * (v, w); the second form also stores the resulting w.
  V3 TransformV3(const V3& v, float w) const;
  V3 TransformV3(const V3& v, float w, float& outW) const;
  // x, y, z of M * (v, w), each divided by the resulting w.
  V3 TransformV3Norm(const V3& v, float w) const;
  // origin' = TransformV3Norm(origin, 1), direction' = TransformV3(direction, 0)
  // (not renormalised).
  Ray TransformRay(const Ray& ray) const;
};

Matrix operator*(const Matrix& a, const Matrix& b);
Ray operator*(const Matrix& m, const Ray& ray);
bool operator==(const Matrix& a, const Matrix& b);
bool operator!=(const Matrix& a, const Matrix& b);
// A transposed copy.
Matrix Transpose(const Matrix& m);

// Row by row: "{" m00 ", " m01 ", " m02 ", " m03 "\n " m10 ... m33 "}".
std::ostream& operator<<(std::ostream& out, const Matrix& m);

} // namespace Vex
