// The noise volume, evaluated a row of 128 voxels at a time.
//
// Every voxel of a row shares its y and z, and along x the voxels fall into
// runs that share a lattice cell. So the coordinate set-up of each axis is
// tabulated once per octave, the permutation and gradient look-ups are made
// once per run, and the arithmetic that differs from voxel to voxel runs four
// voxels at a time. The operations and their order are those of noise3,
// tileNoise3 and fractalTileNoise3, so every byte equals the voxel-by-voxel
// result.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo/noise_volume.h"
#include "precompute/parallel_for.h"
#include "image/volume_buffer.h"

namespace {

constexpr int N = NOISE_VOLUME_SIZE;
constexpr int kPadded = N + 4;         // rows are written four voxels at a time
constexpr float kStep = 0.026328124f;  // the period 3.37 over 128 voxels
constexpr float kPeriod = 3.37f;
constexpr float kFirstFrequency = 12.0f;
constexpr int kOctaves = 4;  // 12, 6, 3, 1.5

typedef float Lanes __attribute__((vector_size(16)));
// The same lanes at any float's address.
typedef float UnalignedLanes __attribute__((vector_size(16), aligned(4), may_alias));

Lanes load(const float* p) { return *reinterpret_cast<const UnalignedLanes*>(p); }
void store(float* p, Lanes v) { *reinterpret_cast<UnalignedLanes*>(p) = v; }

// One coordinate's lattice cell and position inside it, as noise3 makes it.
struct Lattice {
  int b0, b1;
  float r0, r1, s;
};

Lattice latticeOf(float v) {
  Lattice l;
  float t = v + 4096.0f;
  int whole = static_cast<int>(t);
  l.b0 = whole & 255;
  l.b1 = (l.b0 + 1) & 255;
  l.r0 = t - static_cast<float>(whole);
  l.r1 = l.r0 - 1.0f;
  l.s = l.r0 * l.r0 * (3.0f - 2.0f * l.r0);
  return l;
}

struct Run {
  int begin, end;  // voxels begin ... end - 1 share the cell
  int b0, b1;
};

// One octave's set-up of the voxel coordinates 0 ... 127, for the point
// itself (variant 0) and for the point shifted back by one period (1).
struct Octave {
  float frequency;
  float period;              // frequency * 3.37
  float weight[2][kPadded];  // period - p, p for p = frequency * (k * step)
  Lattice lattice[2][N];
  // As rows for the four-wide arithmetic along x.
  float r0[2][kPadded], r1[2][kPadded], s[2][kPadded];
  std::vector<Run> runs[2];
};

void setUpOctave(Octave& o, float frequency) {
  o.frequency = frequency;
  o.period = frequency * kPeriod;
  std::memset(o.weight, 0, sizeof o.weight);
  std::memset(o.r0, 0, sizeof o.r0);
  std::memset(o.r1, 0, sizeof o.r1);
  std::memset(o.s, 0, sizeof o.s);
  for (int k = 0; k < N; k++) {
    float coordinate = static_cast<float>(k) * kStep;
    float p = frequency * coordinate;
    o.weight[0][k] = o.period - p;
    o.weight[1][k] = p;
    for (int variant = 0; variant < 2; variant++) {
      Lattice l = latticeOf(variant == 0 ? p : p - o.period);
      o.lattice[variant][k] = l;
      o.r0[variant][k] = l.r0;
      o.r1[variant][k] = l.r1;
      o.s[variant][k] = l.s;
      std::vector<Run>& runs = o.runs[variant];
      if (runs.empty() || runs.back().b0 != l.b0) runs.push_back({k, k, l.b0, l.b1});
      runs.back().end = k + 1;
    }
  }
}

// noise3 along a row: x from the octave's variant xv, fixed y and z cells.
void noiseRow(const Octave& o, int xv, const Lattice& y, const Lattice& z, float* out) {
  const int* P = noisePerm;
  const Vector3* G = noiseGrad3;
  const float* rx0 = o.r0[xv];
  const float* rx1 = o.r1[xv];
  const float* sx = o.s[xv];
  for (const Run& run : o.runs[xv]) {
    int i = P[run.b0];
    int j = P[run.b1];
    int b00 = P[i + y.b0];
    int b10 = P[j + y.b0];
    int b01 = P[i + y.b1];
    int b11 = P[j + y.b1];
    // Per corner: the gradient's x, and its y and z terms, which do not
    // change along the run.
    struct Corner {
      float gx, yTerm, zTerm;
    };
    auto corner = [G](int b, float ry, int bz, float rz) {
      const Vector3& g = G[b + bz];
      return Corner{g.x, g.y * ry, g.z * rz};
    };
    const Corner c000 = corner(b00, y.r0, z.b0, z.r0), c100 = corner(b10, y.r0, z.b0, z.r0);
    const Corner c010 = corner(b01, y.r1, z.b0, z.r0), c110 = corner(b11, y.r1, z.b0, z.r0);
    const Corner c001 = corner(b00, y.r0, z.b1, z.r1), c101 = corner(b10, y.r0, z.b1, z.r1);
    const Corner c011 = corner(b01, y.r1, z.b1, z.r1), c111 = corner(b11, y.r1, z.b1, z.r1);
    auto dot = [](const Corner& c, Lanes rx) { return c.gx * rx + c.yTerm + c.zTerm; };

    for (int p = run.begin; p < run.end; p += 4) {
      const Lanes x0 = load(rx0 + p);
      const Lanes x1 = load(rx1 + p);
      const Lanes s = load(sx + p);
      // lerp(t, a, b) = a + t (b - a), as noise3 blends.
      Lanes u = dot(c000, x0), v = dot(c100, x1);
      Lanes a = u + s * (v - u);
      u = dot(c010, x0), v = dot(c110, x1);
      Lanes b = u + s * (v - u);
      const Lanes c = a + y.s * (b - a);
      u = dot(c001, x0), v = dot(c101, x1);
      a = u + s * (v - u);
      u = dot(c011, x0), v = dot(c111, x1);
      b = u + s * (v - u);
      const Lanes d = a + y.s * (b - a);
      store(out + p, c + z.s * (d - c));
    }
  }
}

struct Octaves {
  Octave octave[kOctaves];
  Octaves() {
    float f = kFirstFrequency;
    for (Octave& o : octave) {
      setUpOctave(o, f);
      f = f / 2.0f;
    }
  }
};

// One row of 128 voxels at (y, z), before the stretch.
void noiseVolumeRow(const Octaves& octaves, int y, int z, unsigned char* out) {
  alignas(16) float sum[kPadded] = {};
  alignas(16) float noise[8][kPadded];
  for (const Octave& o : octaves.octave) {
    for (int corner = 0; corner < 8; corner++) {
      noiseRow(o, corner & 1, o.lattice[(corner >> 1) & 1][y], o.lattice[corner >> 2][z], noise[corner]);
    }
    const float wy0 = o.weight[0][y], wy1 = o.weight[1][y];
    const float wz0 = o.weight[0][z], wz1 = o.weight[1][z];
    const float volume = o.period * o.period * o.period;
    for (int p = 0; p < N; p += 4) {
      const Lanes wx0 = load(o.weight[0] + p), wx1 = load(o.weight[1] + p);
      Lanes t = load(noise[0] + p) * wx0 * wy0 * wz0;
      t = t + load(noise[1] + p) * wx1 * wy0 * wz0;
      t = t + load(noise[2] + p) * wx0 * wy1 * wz0;
      t = t + load(noise[3] + p) * wx1 * wy1 * wz0;
      t = t + load(noise[4] + p) * wx0 * wy0 * wz1;
      t = t + load(noise[5] + p) * wx1 * wy0 * wz1;
      t = t + load(noise[6] + p) * wx0 * wy1 * wz1;
      t = t + load(noise[7] + p) * wx1 * wy1 * wz1;
      store(sum + p, load(sum + p) + (t / volume) / o.frequency);
    }
  }
  for (int x = 0; x < N; x++) {
    out[x] = static_cast<unsigned char>(static_cast<int>((sum[x] + 1.0f) * 127.5f));
  }
}

}  // namespace

void computeNoiseSlices(unsigned char* out, int firstSlice, int sliceCount, int threadCount) {
  assert(firstSlice >= 0 && sliceCount >= 0 && firstSlice + sliceCount <= N);
  static const Octaves octaves;
  parallelFor(sliceCount, threadCount, [&](int task) {
    int z = firstSlice + task;
    unsigned char* slice = out + std::size_t(task) * N * N;
    for (int y = 0; y < N; y++) noiseVolumeRow(octaves, y, z, slice + y * N);
  });
}

void stretchNoiseBytes(unsigned char* bytes, std::size_t count) {
  unsigned lo = 255, hi = 0;
  for (std::size_t i = 0; i < count; i++) {
    lo = std::min<unsigned>(lo, bytes[i]);
    hi = std::max<unsigned>(hi, bytes[i]);
  }
  if (hi <= lo) return;
  for (std::size_t i = 0; i < count; i++) {
    bytes[i] = static_cast<unsigned char>((bytes[i] * 255u - lo * 255u) / (hi - lo));
  }
}

void computeNoiseVolume(VolumeBuffer& volume, int threadCount) {
  const std::size_t size = std::size_t(N) * N * N;
  auto* bytes = static_cast<unsigned char*>(std::malloc(size));
  if (bytes == nullptr) std::abort();  // out of memory is fatal
  computeNoiseSlices(bytes, 0, N, threadCount);
  stretchNoiseBytes(bytes, size);
  volume.setPixels(bytes, N, N, N, FORMAT_I8, true, false);
}
