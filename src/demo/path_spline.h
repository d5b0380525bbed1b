// A smooth curve through control points of any number of float components,
// read from a path file (".pth"): valueCount (uint32), components (uint32),
// then valueCount float32 values, all little-endian. Parameter i lies on
// control point i; each unit of the parameter is one segment. The curve is
// closed (indices wrap) unless clamped (the ends are held).
#pragma once

#include <cstdint>
#include <cstdio>

struct PathSpline {
  PathSpline() = default;
  PathSpline(const PathSpline&) = delete;
  PathSpline& operator=(const PathSpline&) = delete;
  ~PathSpline();

  // Replaces the control points with a file's. False, with the spline
  // unchanged, when the file cannot be opened, has zero components, or holds
  // fewer values than it announces.
  bool load(const char* path);
  // The same from the current position of an open file.
  bool read(std::FILE* file);
  // Writes the control points as a path file; false (no file left) on error.
  bool save(const char* path) const;

  // Writes componentCount floats to out: components first ... first +
  // componentCount - 1 of the curve at t. Without control points, or for a
  // component the points do not have, or at a t that is not finite or too
  // large for an index, out keeps what it held.
  void evaluate(float t, float* out, int firstComponent, int componentCount) const;

  // Frees the values; the spline becomes empty.
  void freeValues();

  std::int32_t capacity = 0;    // floats allocated in values
  std::int32_t valueCount = 0;  // floats held
  float* values = nullptr;      // malloc'd, owned
  std::int32_t components = 1;  // floats per control point
  bool clamped = false;
};

// 0 below 0, n - 1 from n on, else i.
int clampIndex(int i, int n);
// i mod n in 0 ... n - 1.
int wrapIndex(int i, int n);
