/*
 * Builds, combines and applies 4 x 4 transforms. The factories write their entries row by row as
 * on paper, and the sixteen-argument constructor reorders them into column storage; other code
 * reaches entries through (row, column) and seldom touches data directly. Composite transforms are
 * products of the simple ones, in which the rightmost factor acts first. The Transform methods
 * differ in how they treat w: left out, taken as 1, passed in, or divided out at the end.
 */
#include <Vex/Matrix.h>

#include <cmath>

namespace Vex {

Matrix::Matrix() : data{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

Matrix::Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
               float m21, float m22, float m23, float m30, float m31, float m32, float m33)
    : data{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33} {}

// The pointer must lead to at least sixteen readable floats; nothing checks it.
Matrix::Matrix(const float* columnMajor) {
  for (uint i = 0; i < 16; ++i) data[i] = columnMajor[i];
}

Matrix Matrix::Identity() { return Matrix(); }

Matrix Matrix::Translation(float x, float y, float z) {
  return Matrix(1, 0, 0, x,
                0, 1, 0, y,
                0, 0, 1, z,
                0, 0, 0, 1);
}
Matrix Matrix::Translation(const V3& t) { return Translation(t.x, t.y, t.z); }

Matrix Matrix::Scale(float x, float y, float z) {
  return Matrix(x, 0, 0, 0,
                0, y, 0, 0,
                0, 0, z, 0,
                0, 0, 0, 1);
}
Matrix Matrix::Scale(const V3& s) { return Scale(s.x, s.y, s.z); }

Matrix Matrix::RotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return Matrix(1, 0, 0, 0,
                0, c, -s, 0,
                0, s, c, 0,
                0, 0, 0, 1);
}

Matrix Matrix::RotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  // The minus sign sits below the diagonal here, unlike in the X and Z rotations, because a
  // positive turn about y carries +z towards +x.
  return Matrix(c, 0, s, 0,
                0, 1, 0, 0,
                -s, 0, c, 0,
                0, 0, 0, 1);
}

Matrix Matrix::RotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return Matrix(c, -s, 0, 0,
                s, c, 0, 0,
                0, 0, 1, 0,
                0, 0, 0, 1);
}

Matrix Matrix::RotationYPR(float yaw, float pitch, float roll) {
  // Roll acts first, then pitch, then yaw; rotations do not commute, so changing the order changes
  // the result.
  return RotationY(yaw) * RotationX(pitch) * RotationZ(roll);
}
Matrix Matrix::RotationYPR(const V3& ypr) { return RotationYPR(ypr.x, ypr.y, ypr.z); }

Matrix Matrix::RotationAxisAngle(const V3& a, float angle) {
  // Rodrigues' formula, which holds only for an axis of length 1, as the axis is not normalised
  // here. For the axis (0, 0, 1) the entries reduce to those of RotationZ.
  const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  return Matrix(t * a.x * a.x + c, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y, 0,
                t * a.y * a.x + s * a.z, t * a.y * a.y + c, t * a.y * a.z - s * a.x, 0,
                t * a.z * a.x - s * a.y, t * a.z * a.y + s * a.x, t * a.z * a.z + c, 0,
                0, 0, 0, 1);
}

Matrix Matrix::TRS(float tx, float ty, float tz, float yaw, float pitch, float roll, float sx, float sy, float sz) {
  // Scaling acts first, along the local axes, and translation last, so the offset is neither
  // scaled nor rotated.
  return Translation(tx, ty, tz) * RotationYPR(yaw, pitch, roll) * Scale(sx, sy, sz);
}
Matrix Matrix::TRS(const V3& t, const V3& r, const V3& s) {
  return TRS(t.x, t.y, t.z, r.x, r.y, r.z, s.x, s.y, s.z);
}

Matrix Matrix::LookUpRight(const V3& look, const V3& up, const V3& right) {
  // The arguments come as look, up, right, but the columns are right, up, look. The result is a
  // pure rotation only if the three are perpendicular unit vectors.
  return Matrix(right.x, up.x, look.x, 0,
                right.y, up.y, look.y, 0,
                right.z, up.z, look.z, 0,
                0, 0, 0, 1);
}

Matrix Matrix::LookAt(V3 eye, const V3& target, const V3& up) {
  const V3 f = Normalize(target - eye);
  const V3 r = Normalize(Cross(up, f));
  // Needs no normalising, since f and r are already perpendicular unit vectors. With f = +z and up
  // = +y, r is +x and u is +y.
  const V3 u = Cross(f, r);
  // The camera's axes form the rows, and the last column moves the eye to the origin. For an eye
  // at (0, 0, -5) looking at the origin, the origin lands at z = 5.
  return Matrix(r.x, r.y, r.z, -Dot(r, eye),
                u.x, u.y, u.z, -Dot(u, eye),
                f.x, f.y, f.z, -Dot(f, eye),
                0, 0, 0, 1);
}

Matrix Matrix::Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
  // The bottom row puts -z into w, so dividing by w shrinks distant points; this matrix therefore
  // expects a camera looking along -z.
  return Matrix(2 * zNear / (right - left), 0, (right + left) / (right - left), 0,
                0, 2 * zNear / (top - bottom), (top + bottom) / (top - bottom), 0,
                0, 0, -(zFar + zNear) / (zFar - zNear), -2 * zFar * zNear / (zFar - zNear),
                0, 0, -1, 0);
}

Matrix Matrix::Perspective(float fovY, float aspect, float zNear, float zFar) {
  // Half the height of the view at the near plane; the aspect is width over height.
  const float top = std::tan(fovY / 2) * zNear;
  const float right = top * aspect;
  // The scale flips z first, turning the forward +z into the -z that Frustum expects. With near 1
  // and far 3, depth is (2z - 3) / z: -1 at z = 1 and +1 at z = 3.
  return Frustum(-right, right, -top, top, zNear, zFar) * Scale(1, 1, -1);
}

Matrix Matrix::Orthographic(float width, float height, float zNear, float zFar) {
  // x from -width/2 to width/2 maps to -1 to 1, and y likewise. With near 1 and far 5, z = 3 gives
  // 3/4 - 1/4 = 0.5.
  return Matrix(2 / width, 0, 0, 0,
                0, 2 / height, 0, 0,
                0, 0, 1 / (zFar - zNear), -zNear / (zFar - zNear),
                0, 0, 0, 1);
}

Matrix Matrix::Inverse() const {
  const Matrix& m = *this;
  // 2 x 2 determinants of the upper two rows (s) and the lower two rows (c),
  // by column pair; the cofactors are their products.
  const float s0 = m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1);
  // The digit names the column pair in both sets: 0 is (0, 1), 1 is (0, 2), 2 is (0, 3), 3 is (1,
  // 2), 4 is (1, 3) and 5 is (2, 3).
  const float s1 = m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2);
  const float s2 = m(0, 0) * m(1, 3) - m(1, 0) * m(0, 3);
  const float s3 = m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2);
  const float s4 = m(0, 1) * m(1, 3) - m(1, 1) * m(0, 3);
  const float s5 = m(0, 2) * m(1, 3) - m(1, 2) * m(0, 3);
  const float c5 = m(2, 2) * m(3, 3) - m(3, 2) * m(2, 3);
  const float c4 = m(2, 1) * m(3, 3) - m(3, 1) * m(2, 3);
  const float c3 = m(2, 1) * m(3, 2) - m(3, 1) * m(2, 2);
  const float c2 = m(2, 0) * m(3, 3) - m(3, 0) * m(2, 3);
  const float c1 = m(2, 0) * m(3, 2) - m(3, 0) * m(2, 2);
  const float c0 = m(2, 0) * m(3, 1) - m(3, 0) * m(2, 1);
  // Each s is multiplied by the c of the two columns it leaves out, so the digits in every product
  // add up to 5.
  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;

  Matrix r;
  // The cofactors are stored transposed, as an inverse needs. Result columns 0 and 1 use the lower
  // determinants c, columns 2 and 3 the upper ones s.
  r(0, 0) = (m(1, 1) * c5 - m(1, 2) * c4 + m(1, 3) * c3) / det;
  r(0, 1) = (-m(0, 1) * c5 + m(0, 2) * c4 - m(0, 3) * c3) / det;
  r(0, 2) = (m(3, 1) * s5 - m(3, 2) * s4 + m(3, 3) * s3) / det;
  r(0, 3) = (-m(2, 1) * s5 + m(2, 2) * s4 - m(2, 3) * s3) / det;
  r(1, 0) = (-m(1, 0) * c5 + m(1, 2) * c2 - m(1, 3) * c1) / det;
  r(1, 1) = (m(0, 0) * c5 - m(0, 2) * c2 + m(0, 3) * c1) / det;
  r(1, 2) = (-m(3, 0) * s5 + m(3, 2) * s2 - m(3, 3) * s1) / det;
  r(1, 3) = (m(2, 0) * s5 - m(2, 2) * s2 + m(2, 3) * s1) / det;
  r(2, 0) = (m(1, 0) * c4 - m(1, 1) * c2 + m(1, 3) * c0) / det;
  r(2, 1) = (-m(0, 0) * c4 + m(0, 1) * c2 - m(0, 3) * c0) / det;
  r(2, 2) = (m(3, 0) * s4 - m(3, 1) * s2 + m(3, 3) * s0) / det;
  r(2, 3) = (-m(2, 0) * s4 + m(2, 1) * s2 - m(2, 3) * s0) / det;
  r(3, 0) = (-m(1, 0) * c3 + m(1, 1) * c1 - m(1, 2) * c0) / det;
  r(3, 1) = (m(0, 0) * c3 - m(0, 1) * c1 + m(0, 2) * c0) / det;
  r(3, 2) = (-m(3, 0) * s3 + m(3, 1) * s1 - m(3, 2) * s0) / det;
  r(3, 3) = (m(2, 0) * s3 - m(2, 1) * s1 + m(2, 2) * s0) / det;
  return r;
}

Matrix& Matrix::Transpose() {
  // The inner loop starts right of the diagonal, so each pair is swapped once; visiting it twice
  // would undo the swap.
  for (uint row = 0; row < 4; ++row)
    for (uint column = row + 1; column < 4; ++column) {
      const float swap = (*this)(row, column);
      (*this)(row, column) = (*this)(column, row);
      (*this)(column, row) = swap;
    }
  return *this;
}

Matrix Transpose(const Matrix& m) {
  Matrix t = m;
  return t.Transpose();
}

float Matrix::FrobeniusNorm() const {
  float sum = 0;
  // Storage runs by columns, so the first twelve entries leave out the translation. The identity
  // gives the square root of 3.
  for (uint i = 0; i < 12; ++i) sum += data[i] * data[i];
  return std::sqrt(sum);
}

V3 Matrix::TransformVector(const V3& v) const {
  const Matrix& m = *this;
  return V3(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
            m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
            m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z);
}

V3 Matrix::TransformPoint(const V3& p) const {
  const Matrix& m = *this;
  return V3(m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
            m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
            m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3));
}

V3 Matrix::TransformV3(const V3& v, float w, float& outW) const {
  const Matrix& m = *this;
  // w weights the last column: 1 applies the translation in full, 0 drops it, as suits a
  // direction.
  outW = m(3, 0) * v.x + m(3, 1) * v.y + m(3, 2) * v.z + m(3, 3) * w;
  return V3(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z + m(0, 3) * w,
            m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z + m(1, 3) * w,
            m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z + m(2, 3) * w);
}

V3 Matrix::TransformV3(const V3& v, float w) const {
  float ignored;
  return TransformV3(v, w, ignored);
}

V3 Matrix::TransformV3Norm(const V3& v, float w) const {
  float outW;
  const V3 r = TransformV3(v, w, outW);
  // A resulting w of 0 gives non-finite values; an affine matrix with w = 0 does just that.
  return V3(r.x / outW, r.y / outW, r.z / outW);
}

Ray Matrix::TransformRay(const Ray& ray) const {
  // The direction keeps its new length, so under an affine matrix the point origin + t * direction
  // maps to the same t on the new ray.
  return Ray(TransformV3Norm(ray.origin, 1), TransformV3(ray.direction, 0));
}

Matrix operator*(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (uint row = 0; row < 4; ++row)
    for (uint column = 0; column < 4; ++column) {
      // Row of a times column of b. The result is built in a separate matrix, so a and b may be
      // the same object.
      float sum = a(row, 0) * b(0, column);
      for (uint k = 1; k < 4; ++k) sum += a(row, k) * b(k, column);
      r(row, column) = sum;
    }
  return r;
}

Ray operator*(const Matrix& m, const Ray& ray) { return m.TransformRay(ray); }

bool operator==(const Matrix& a, const Matrix& b) {
  for (uint i = 0; i < 16; ++i)
    if (!(a.data[i] == b.data[i])) return false;
  return true;
}
bool operator!=(const Matrix& a, const Matrix& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& out, const Matrix& m) {
  out << "{";
  for (uint row = 0; row < 4; ++row) {
    // The space after the line break lines later rows up with the first, which follows the brace.
    if (row) out << "\n ";
    for (uint column = 0; column < 4; ++column) out << (column ? ", " : "") << m(row, column);
  }
  return out << "}";
}

} // namespace Vex
