// Single-precision vectors and a row-major 4x4 matrix.
//
// Matrix4 stores its sixteen floats row after row (element (r, c) is float
// 4r + c) and is applied to column vectors from the right: p' = M p. So a
// translation sits in the fourth column and a chain reads right to left
// (view-projection = projection * view). The device's fixed-function
// transforms take the transpose; shaders get the matrix as stored.
#pragma once

struct Vector2 {
  float x, y;
};

struct Vector3 {
  float x, y, z;

  Vector3& operator+=(const Vector3& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
  }
  Vector3& operator-=(const Vector3& b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
};

struct Vector4 {
  float x, y, z, w;
};

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 operator*(float s, const Vector3& a) { return {s * a.x, s * a.y, s * a.z}; }
inline Vector3 operator*(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Summed z first, as the precomputations that depend on exact bits expect.
float dot(const Vector3& a, const Vector3& b);
// a times the reciprocal of its length; the zero vector gives NaNs.
Vector3 normalize(const Vector3& a);

// 1 for positive, 0 for zero (either sign), -1 otherwise (NaN included).
float sign(float x);
// Cubic blend from p1 (t = 0) to p2 (t = 1) shaped by the neighbours p0, p3.
float cubicInterpolate(float p0, float p1, float p2, float p3, float t);

struct Matrix4 {
  float m[16];

  Matrix4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
  Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
          float m21, float m22, float m23, float m30, float m31, float m32, float m33)
      : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33} {}

  float& operator()(int row, int column) { return m[4 * row + column]; }
  float operator()(int row, int column) const { return m[4 * row + column]; }

  // this = this * T(v): moves whatever this transforms by v first.
  void translate(const Vector3& v);
};

// The identity (the default constructor gives it too).
inline Matrix4 identityMatrix() { return Matrix4(); }

Matrix4 operator*(const Matrix4& a, const Matrix4& b);
Matrix4 transpose(const Matrix4& m);
// Rz(c) * Rx(a) * Ry(b), angles in radians.
Matrix4 rotateZXY(float a, float b, float c);
// Horizontal field of view fov, aspect = height / width; view space looks
// along +z and z/w runs from -1 at near to +1 at far.
Matrix4 perspectiveMatrix(float fov, float aspect, float zNear, float zFar);
// Rotation looking along cube face 0..5 (+x, -x, +y, -y, +z, -z) with the
// device's cube-map orientation; any other value means -z.
Matrix4 cubemapViewMatrix(int face);
