/*
 * Checks the scalar, vector and matrix helpers against values worked out by hand or by a second
 * route, such as a product of three plain rotations. The matrix tests share a few helpers: one
 * compares element by element, one multiplies a matrix by a column vector, and one fills a matrix
 * with test values. Together they fix the conventions callers depend on: column vectors,
 * translation in the last column, and a view that looks along +z.
 */
#include "util/math3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kPi = 3.14159265358979f;

// A tolerance of zero demands equal elements, though 0 and -0 still count as equal.
void expectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-6f) {
  for (int i = 0; i < 16; i++) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

void expectIdentity(const Matrix4& m) { expectMatrixNear(m, Matrix4(), 0.0f); }

Vector4 apply(const Matrix4& m, const Vector4& v) {
  return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z + m(0, 3) * v.w,
          m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z + m(1, 3) * v.w,
          m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z + m(2, 3) * v.w,
          m(3, 0) * v.x + m(3, 1) * v.y + m(3, 2) * v.z + m(3, 3) * v.w};
}

// The squares modulo 7 give small values without symmetry, so swapped rows and columns or a
// reversed product show up. All are multiples of a half for whole bases.
Matrix4 sample(float base) {
  Matrix4 m;
  for (int i = 0; i < 16; i++) m.m[i] = base + static_cast<float>(i * i % 7) - 2.5f;
  return m;
}

TEST(Scalar, Sign) {
  EXPECT_EQ(sign(2.5f), 1.0f);
  EXPECT_EQ(sign(-0.1f), -1.0f);
  EXPECT_EQ(sign(0.0f), 0.0f);
  EXPECT_EQ(sign(-0.0f), 0.0f);
  // NaN counts as negative here, not as zero.
  EXPECT_EQ(sign(std::numeric_limits<float>::quiet_NaN()), -1.0f);
}

TEST(Scalar, CubicInterpolateHitsItsEndsExactly) {
  const float outer[][2] = {{0, 0}, {-100, 37}, {1e6f, -3}, {5, 5}};
  for (const auto& o : outer) {
    // The middle two arguments are the ends of the curve. The outer two only shape it, so even 1e6
    // must leave no rounding residue at t = 0 or 1.
    EXPECT_EQ(cubicInterpolate(o[0], 1.25f, -7.5f, o[1], 0.0f), 1.25f);
    EXPECT_EQ(cubicInterpolate(o[0], 1.25f, -7.5f, o[1], 1.0f), -7.5f);
  }
  EXPECT_FLOAT_EQ(cubicInterpolate(0, 1, 2, 3, 0.5f), 1.5f);
}

TEST(Vector3Ops, ArithmeticDotAndNormalize) {
  Vector3 a{1, 2, 3};
  Vector3 b{-4, 5, 0.5f};
  Vector3 sum = a + b;
  EXPECT_EQ(sum.x, -3);
  EXPECT_EQ(sum.z, 3.5f);
  Vector3 diff = a - b;
  EXPECT_EQ(diff.y, -3);
  Vector3 neg = -a;
  EXPECT_EQ(neg.x, -1);
  EXPECT_EQ((2.0f * a).z, 6);
  EXPECT_EQ((a * 0.5f).y, 1);
  a += b;
  a -= b;
  a *= 3;
  EXPECT_EQ(a.x, 3);
  EXPECT_EQ(dot(Vector3{1, 2, 3}, b), -4 + 10 + 1.5f);
  Vector3 n = normalize(Vector3{3, 0, 4});
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
}

TEST(Matrix, ProductTransposeAndIdentities) {
  Matrix4 a = sample(1), b = sample(-3);
  expectMatrixNear(transpose(a * b), transpose(b) * transpose(a), 1e-4f);
  expectMatrixNear(a * Matrix4(), a, 0);
  Matrix4 c = a;
  c = c * b;  // the product may be assigned to an operand
  expectMatrixNear(c, a * b, 0);
  EXPECT_EQ(transpose(a)(1, 3), a(3, 1));
  expectIdentity(rotateZXY(0, 0, 0));
  expectIdentity(cubemapViewMatrix(4));
}

TEST(Matrix, TranslateOnIdentityAndAfterRotation) {
  Matrix4 m;
  m.translate(Vector3{1, -2, 3});
  expectMatrixNear(m, Matrix4(1, 0, 0, 1, 0, 1, 0, -2, 0, 0, 1, 3, 0, 0, 0, 1), 0);
  // The view matrix form: rotate, then translate by the negated position.
  Matrix4 view = rotateZXY(0, kPi / 2, 0);
  // translate multiplies on the right, so a point is shifted before it is turned: (10, 0, 5)
  // becomes (0, 0, 5), and the quarter turn takes that to (-5, 0, 0).
  view.translate(Vector3{-10, 0, 0});
  Vector4 p = apply(view, Vector4{10, 0, 5, 1});  // the camera sits at x = 10
  EXPECT_NEAR(p.x, -5, 1e-5f);
  EXPECT_NEAR(p.z, 0, 1e-5f);
}

TEST(Matrix, RotateZXYIsRzRxRy) {
  float a = 0.3f, b = -1.1f, c = 2.0f;
  Matrix4 rx(1, 0, 0, 0, 0, std::cos(a), -std::sin(a), 0, 0, std::sin(a), std::cos(a), 0, 0, 0, 0, 1);
  Matrix4 ry(std::cos(b), 0, -std::sin(b), 0, 0, 1, 0, 0, std::sin(b), 0, std::cos(b), 0, 0, 0, 0, 1);
  Matrix4 rz(std::cos(c), -std::sin(c), 0, 0, std::sin(c), std::cos(c), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  // Read from the right: a vector is turned about y first, then x, then z.
  expectMatrixNear(rotateZXY(a, b, c), rz * rx * ry, 1e-6f);
}

TEST(Matrix, PerspectiveDepths) {
  Matrix4 p = perspectiveMatrix(kPi / 2, 1, 1, 3000);
  EXPECT_NEAR(p(0, 0), 1, 1e-6f);
  EXPECT_NEAR(p(1, 1), 1, 1e-6f);
  // w takes the value of z, so after the division the near plane lands on -1 and the far plane on
  // 1.
  Vector4 nearPoint = apply(p, Vector4{0, 0, 1, 1});
  Vector4 farPoint = apply(p, Vector4{0, 0, 3000, 1});
  EXPECT_NEAR(nearPoint.z / nearPoint.w, -1, 1e-5f);
  EXPECT_NEAR(farPoint.z / farPoint.w, 1, 1e-5f);
  Matrix4 wide = perspectiveMatrix(kPi / 2, 0.75f, 1, 100);
  EXPECT_NEAR(wide(1, 1), 1 / 0.75f, 1e-5f);
  EXPECT_EQ(wide(3, 2), 1);
}

TEST(Matrix, CubemapFacesLookAlongTheirAxes) {
  // Row 2 of the view is the face's forward axis; every face is a rotation.
  const Vector3 forward[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int face = 0; face < 6; face++) {
    Matrix4 v = cubemapViewMatrix(face);
    EXPECT_EQ(v(2, 0), forward[face].x) << face;
    EXPECT_EQ(v(2, 1), forward[face].y) << face;
    EXPECT_EQ(v(2, 2), forward[face].z) << face;
    expectMatrixNear(v * transpose(v), Matrix4(), 0);
  }
  // An index past the last face gives face 5; wrapping round modulo six would have given face 3.
  expectMatrixNear(cubemapViewMatrix(9), cubemapViewMatrix(5), 0);
  // Face 0: up is +y and right is -z.
  EXPECT_EQ(cubemapViewMatrix(0)(0, 2), -1);
  EXPECT_EQ(cubemapViewMatrix(0)(1, 1), 1);
}

}  // namespace
