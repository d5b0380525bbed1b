/*
 * Holds the vector and matrix arithmetic that the header only declares. The functions return new
 * values, except Matrix4::translate, which changes its matrix in place. Matrix literals are listed
 * row by row.
 */
#include "util/math3d.h"

#include <cmath>

float dot(const Vector3& a, const Vector3& b) { return a.z * b.z + a.y * b.y + a.x * b.x; }

Vector3 normalize(const Vector3& a) {
  float inverseLength = 1.0f / std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return a * inverseLength;
}

float sign(float x) {
  if (x > 0) return 1.0f;
  if (x == 0) return 0.0f;
  return -1.0f;
}

float cubicInterpolate(float p0, float p1, float p2, float p3, float t) {
  // At t = 1 the inner sum q + p is p0 - p1, which leaves p2. For 0, 1, 2, 3 and t = 0.5, p = 2
  // and q = -3, giving 1 + 0.5 * (2 - 1) = 1.5.
  float p = (p3 - p2) - (p0 - p1);
  float q = (p0 - p1) - p;
  return p1 + t * ((p2 - p0) + t * (q + t * p));
}

void Matrix4::translate(const Vector3& v) {
  // T(v) differs from the identity only in its fourth column, so the other columns stay and can be
  // read while this one is overwritten.
  for (int r = 0; r < 4; r++) {
    (*this)(r, 3) = (*this)(r, 3) + (*this)(r, 0) * v.x + (*this)(r, 1) * v.y + (*this)(r, 2) * v.z;
  }
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 product;
  for (int r = 0; r < 4; r++) {
    for (int c = 0; c < 4; c++) {
      float sum = 0;
      for (int k = 0; k < 4; k++) sum += a(r, k) * b(k, c);
      product(r, c) = sum;
    }
  }
  return product;
}

Matrix4 transpose(const Matrix4& m) {
  Matrix4 t;
  for (int r = 0; r < 4; r++) {
    for (int c = 0; c < 4; c++) t(r, c) = m(c, r);
  }
  return t;
}

Matrix4 rotateZXY(float a, float b, float c) {
  float ca = std::cos(a), sa = std::sin(a);
  float cb = std::cos(b), sb = std::sin(b);
  float cc = std::cos(c), sc = std::sin(c);
  return Matrix4(cc * cb + sc * sb * sa, -sc * ca, sc * cb * sa - cc * sb, 0, sc * cb - cc * sb * sa, cc * ca,
                 -sc * sb - cc * cb * sa, 0, sb * ca, sa, cb * ca, 0, 0, 0, 0, 1);
}

Matrix4 perspectiveMatrix(float fov, float aspect, float zNear, float zFar) {
  // The last row copies z into w. With near 1 and far 3 the depth row is 2z - 3: z = 1 gives -1/1
  // and z = 3 gives 3/3.
  float e = std::tan(fov / 2);
  return Matrix4(1 / e, 0, 0, 0, 0, 1 / (e * aspect), 0, 0, 0, 0, (zNear + zFar) / (zFar - zNear),
                 -2 * zNear * zFar / (zFar - zNear), 0, 0, 1, 0);
}

// The third row of each matrix is the axis looked along, which therefore maps to +z.
Matrix4 cubemapViewMatrix(int face) {
  switch (face) {
    case 0:
      return Matrix4(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    case 1:
      return Matrix4(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1);
    case 2:
      return Matrix4(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    case 3:
      return Matrix4(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1);
    case 4:
      return Matrix4();
    default:
      return Matrix4(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
  }
}
