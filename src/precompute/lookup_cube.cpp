// Most texels of the cube repeat others exactly: the elevation does not
// change when d.x or d.y changes sign (the squares and the products in the
// dot product are the same), nor the azimuth when d.y does; and on the
// side faces the azimuth is constant along rows or columns. So each face is
// filled from the rows or half rows that differ, a pair of mirrored rows
// (i and size - 1 - i) per task, with the arithmetic of a texel-by-texel fill
// and its bytes.
#include "precompute/lookup_cube.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "precompute/parallel_for.h"
#include "image/image_buffer.h"
#include "util/math3d.h"

namespace {

constexpr float kPi = 3.1415927f;

unsigned char azimuthByte(float x, float y) {
  return static_cast<unsigned char>(
      static_cast<int>(std::fabs(std::atan2(static_cast<double>(y), static_cast<double>(x))) / kPi * 255));
}

// elevationByte(d) for count directions (x[j], y[j], z[j]) at once:
//   0 at or below the plane (d.z <= 0), 255 straight up (d.x = d.y = 0),
//   else trunc(255 * sqrt|1 - c^2|) with c = dot(normalize(d),
//   normalize((d.x, d.y, 0))).
// normalize and dot are spelled out operation for operation so that the
// loop runs several directions per instruction; the tests hold the bytes to
// the texel-by-texel fill that calls them.
void elevationBytes(const float* x, const float* y, const float* z, int count, unsigned char* out) {
  for (int j = 0; j < count; j++) {
    const float dx = x[j], dy = y[j], dz = z[j];
    const float inverse = 1.0f / std::sqrt(dx * dx + dy * dy + dz * dz);
    const float nx = dx * inverse, ny = dy * inverse, nz = dz * inverse;
    const float inversePlane = 1.0f / std::sqrt(dx * dx + dy * dy + 0.0f * 0.0f);
    const float px = dx * inversePlane, py = dy * inversePlane, pz = 0.0f * inversePlane;
    const float c = nz * pz + ny * py + nx * px;
    // Selections without branches, so the loop stays one stream of lanes.
    const bool up = (dx == 0) & (dy == 0);  // c is NaN there
    const float root = std::sqrt(std::fabs(1 - c * c)) * 255;
    const int b = up ? 255 : static_cast<int>(up ? 0.0f : root);
    out[j] = static_cast<unsigned char>(dz > 0 ? b : 0);
  }
}

struct Cube {
  int a;
  float h;
  unsigned char* face[6];

  float u(int j) const { return h - static_cast<float>(j); }
  float v(int i) const { return h - static_cast<float>(i); }
  unsigned char* texel(int f, int j, int i) const { return face[f] + (std::size_t(i) * a + j) * 3; }
  void put(int f, int j, int i, unsigned char azimuth, unsigned char elevation) const {
    unsigned char* t = texel(f, j, i);
    t[0] = 0;
    t[1] = azimuth;
    t[2] = elevation;
  }
};

// Per task: the coordinates of a row's directions, and their elevations.
struct Scratch {
  explicit Scratch(const Cube& cube)
      : u(cube.a), negU(cube.a), first(cube.a), second(cube.a), elevation(cube.a), other(cube.a) {
    for (int j = 0; j < cube.a; j++) {
      u[j] = cube.u(j);
      negU[j] = -u[j];
    }
  }
  const float* same(std::vector<float>& buffer, float value) {
    std::fill(buffer.begin(), buffer.end(), value);
    return buffer.data();
  }
  std::vector<float> u, negU, first, second;
  std::vector<unsigned char> elevation, other;
};

// Rows i and m = a - 1 - i of every face (the same row when a is odd and i
// is the middle). v(m) is exactly -v(i), u(a - 1 - j) exactly -u(j).
void fillRowPair(const Cube& cube, const std::vector<unsigned char>& azimuth2,
                 const std::vector<unsigned char>& azimuth3, Scratch& scratch, int i) {
  const int a = cube.a;
  const float h = cube.h;
  const int m = a - 1 - i;
  const float vi = cube.v(i);
  const float vm = cube.v(m);
  const int half = (a + 1) / 2;
  unsigned char* elevation = scratch.elevation.data();
  unsigned char* other = scratch.other.data();

  // +x (h, v, u) and -x (-h, v, -u): one azimuth per row; the elevation of
  // column j on -x is that of column a - 1 - j on +x, the same for both rows.
  elevationBytes(scratch.same(scratch.first, h), scratch.same(scratch.second, vi), scratch.u.data(), a,
                 elevation);
  const unsigned char px[2] = {azimuthByte(h, vi), azimuthByte(h, vm)};
  const unsigned char nx[2] = {azimuthByte(-h, vi), azimuthByte(-h, vm)};
  for (int j = 0; j < a; j++) {
    cube.put(0, j, i, px[0], elevation[j]);
    cube.put(0, j, m, px[1], elevation[j]);
    cube.put(1, j, i, nx[0], elevation[a - 1 - j]);
    cube.put(1, j, m, nx[1], elevation[a - 1 - j]);
  }

  // +y (-u, h, -v) and -y (-u, -h, v): one azimuth per column; the elevation
  // is symmetric in the column, and row i of -y is row m of +y.
  const float* ys = scratch.same(scratch.first, h);
  elevationBytes(scratch.negU.data(), ys, scratch.same(scratch.second, -vi), half, elevation);
  elevationBytes(scratch.negU.data(), ys, scratch.same(scratch.second, -vm), half, other);
  for (int j = 0; j < half; j++) {
    for (int col : {j, a - 1 - j}) {
      cube.put(2, col, i, azimuth2[col], elevation[j]);
      cube.put(2, col, m, azimuth2[col], other[j]);
      cube.put(3, col, i, azimuth3[col], other[j]);
      cube.put(3, col, m, azimuth3[col], elevation[j]);
    }
  }

  // +z (-u, v, h): the same bytes in rows i and m, the elevation symmetric
  // in the column. -z (u, v, -h): below the plane, with the azimuths of +z
  // mirrored across the columns, except in the middle column of an odd face,
  // where -u is -0 and u is +0, which atan2 tells apart.
  elevationBytes(scratch.negU.data(), scratch.same(scratch.first, vi), scratch.same(scratch.second, h), half,
                 elevation);
  for (int j = 0; j < half; j++) {
    const int mirror = a - 1 - j;
    const unsigned char e = elevation[j];
    const unsigned char left = azimuthByte(-cube.u(j), vi);
    const unsigned char right = azimuthByte(-cube.u(mirror), vi);
    const bool middle = mirror == j;
    const unsigned char belowLeft = middle ? azimuthByte(cube.u(j), vi) : right;
    for (int row : {i, m}) {
      cube.put(4, j, row, left, e);
      cube.put(4, mirror, row, right, e);
      cube.put(5, mirror, row, middle ? belowLeft : left, 0);
      cube.put(5, j, row, belowLeft, 0);
    }
  }
}

}  // namespace

void computeHorizonLookupFaces(ImageBuffer* faces[6], int size, int threadCount) {
  assert(size >= 1);
  Cube cube;
  cube.a = size;
  cube.h = (size - 1) * 0.5f;
  const std::size_t faceBytes = std::size_t(size) * size * 3;
  for (unsigned char*& f : cube.face) {
    f = static_cast<unsigned char*>(std::malloc(faceBytes));
    if (f == nullptr) std::abort();  // out of memory is fatal
  }

  // The column azimuths of +y (-u, h) and -y (-u, -h).
  std::vector<unsigned char> azimuth2(size), azimuth3(size);
  for (int j = 0; j < size; j++) {
    azimuth2[j] = azimuthByte(-cube.u(j), cube.h);
    azimuth3[j] = azimuthByte(-cube.u(j), -cube.h);
  }
  parallelFor((size + 1) / 2, threadCount, [&](int i) {
    Scratch scratch(cube);
    fillRowPair(cube, azimuth2, azimuth3, scratch, i);
  });

  for (int f = 0; f < 6; f++) faces[f]->setPixels(cube.face[f], size, size, FORMAT_RGB8, true, false);
}
