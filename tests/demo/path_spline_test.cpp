/*
 * Checks how PathSpline evaluates a curve through its control points and how it loads and saves
 * them. The points lie in one flat float array, a fixed number of components each, and the
 * parameter t counts points: its whole part picks the segment and its fraction the place within
 * it. Neighbours beyond either end come from the other end, or repeat the end point when the
 * spline is clamped. Input that cannot be used must leave the output or the spline as it was.
 */
#include "demo/path_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "support/file_bytes.h"
#include "util/math3d.h"

namespace {

// Fills the spline directly, without a file. Capacity and value count are numbers of floats, not
// of points. The old block has to be freed before its pointer is overwritten.
void setPoints(PathSpline& spline, const std::vector<float>& values, int components) {
  spline.freeValues();
  // The extra byte keeps the request above zero for an empty list, where malloc may return null.
  spline.values = static_cast<float*>(std::malloc(values.size() * sizeof(float) + 1));
  std::copy(values.begin(), values.end(), spline.values);
  spline.capacity = spline.valueCount = static_cast<std::int32_t>(values.size());
  spline.components = components;
}

float at(const PathSpline& spline, float t) {
  // A value that no case expects, so a call that writes nothing is noticed.
  float out = -12345.0f;
  spline.evaluate(t, &out, 0, 1);
  return out;
}

TEST(PathSplineTest, NewSplineIsEmptyWithOneComponent) {
  PathSpline spline;
  EXPECT_EQ(spline.capacity, 0);
  EXPECT_EQ(spline.valueCount, 0);
  EXPECT_EQ(spline.values, nullptr);
  EXPECT_EQ(spline.components, 1);
  EXPECT_FALSE(spline.clamped);
}

TEST(PathSplineTest, EvaluatesWrappedAndClampedCurves) {
  struct Case {
    std::vector<float> points;
    bool clamped;
    float t;
    float expected;
  };
  // With t = -0.75 the segment starts at floor(t) = -1 and the fraction is 0.25. Wrapped over
  // three points, indices -2, -1, 0 and 1 become 1, 2, 0 and 1, hence 10, 20, 0, 10. Clamped at t
  // = 2.5, indices 1, 2, 3 and 4 become 1, 2, 2 and 2.
  const Case cases[] = {
      {{0, 10, 20}, false, 1.0f, 10.0f},
      {{0, 10, 20}, false, 3.0f, 0.0f},
      {{0, 10, 20}, false, -1.0f, 20.0f},
      {{0, 10, 20}, false, 0.25f, cubicInterpolate(20, 0, 10, 20, 0.25f)},
      {{0, 10, 20}, false, -0.75f, cubicInterpolate(10, 20, 0, 10, 0.25f)},
      {{0, 10, 20}, true, 0.5f, cubicInterpolate(0, 0, 10, 20, 0.5f)},
      {{0, 10, 20}, true, 2.5f, cubicInterpolate(10, 20, 20, 20, 0.5f)},
      {{0, 10, 20}, true, -4.0f, 0.0f},
      {{0, 10, 20}, true, 7.0f, 20.0f},
      {{0, 1, 2, 3}, false, 1.5f, 1.5f},
  };
  for (const Case& c : cases) {
    PathSpline spline;
    setPoints(spline, c.points, 1);
    spline.clamped = c.clamped;
    EXPECT_FLOAT_EQ(at(spline, c.t), c.expected) << "t " << c.t << (c.clamped ? " clamped" : " wrapped");
  }
}

TEST(PathSplineTest, PicksComponentsAndIgnoresAnIncompleteLastPoint) {
  PathSpline spline;
  // Two whole points of three components and one stray value.
  setPoints(spline, {1, 2, 3, 4, 5, 6, 99}, 3);
  float out[3] = {0, 0, 0};
  // Seven values make 7 / 3 = 2 whole points. If the stray 99 counted as a third, t = 2 would not
  // wrap to point 0 below.
  spline.evaluate(1.0f, out, 0, 3);
  EXPECT_EQ(out[0], 4.0f);
  EXPECT_EQ(out[1], 5.0f);
  EXPECT_EQ(out[2], 6.0f);
  spline.evaluate(2.0f, out, 1, 2);  // wraps to point 0, components 1 and 2
  EXPECT_EQ(out[0], 2.0f);
  EXPECT_EQ(out[1], 3.0f);
}

TEST(PathSplineTest, WithoutUsablePointsTheOutputKeepsItsValue) {
  PathSpline empty;
  float out[3] = {7, 8, 9};
  empty.evaluate(2.5f, out, 0, 3);
  EXPECT_EQ(out[2], 9.0f);

  // A path of one component asked for three: only the first is written.
  PathSpline narrow;
  setPoints(narrow, {5, 5}, 1);
  narrow.evaluate(0.5f, out, 0, 3);
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_EQ(out[1], 8.0f);
  EXPECT_EQ(out[2], 9.0f);

  // Neither value has a floor that fits a 32-bit int, and converting such a float is undefined in
  // C++. The output must still hold 5 afterwards.
  narrow.evaluate(NAN, out, 0, 1);
  narrow.evaluate(3e9f, out, 0, 1);
  EXPECT_EQ(out[0], 5.0f);
}

TEST(PathSplineTest, IndexHelpers) {
  struct Case {
    int i, n, clamp, wrap;
  };
  // The remainder in C++ takes the sign of the dividend: -7 % 3 is -1, so wrapping has to add 3 to
  // reach 2.
  const Case cases[] = {
      {-1, 3, 0, 2}, {0, 3, 0, 0}, {2, 3, 2, 2}, {3, 3, 2, 0}, {-7, 3, 0, 2}, {10, 4, 3, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clampIndex(c.i, c.n), c.clamp) << c.i << " of " << c.n;
    EXPECT_EQ(wrapIndex(c.i, c.n), c.wrap) << c.i << " of " << c.n;
  }
}

TEST(PathSplineTest, LoadReadsThePathFile) {
  std::string path = testFilePath(".pth");
  FileBytes().u32(7).u32(3).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).f32(99).write(path);
  PathSpline spline;
  // The file holds just the value count, the component count and the floats, so this flag must
  // come through the load untouched.
  spline.clamped = true;
  ASSERT_TRUE(spline.load(path.c_str()));
  EXPECT_EQ(spline.valueCount, 7);
  EXPECT_EQ(spline.capacity, 7);
  EXPECT_EQ(spline.components, 3);
  EXPECT_TRUE(spline.clamped);
  EXPECT_EQ(spline.values[6], 99.0f);

  std::string copy = testFilePath(".copy.pth");
  ASSERT_TRUE(spline.save(copy.c_str()));
  PathSpline reread;
  ASSERT_TRUE(reread.load(copy.c_str()));
  ASSERT_EQ(reread.valueCount, 7);
  for (int v = 0; v < 7; v++) EXPECT_EQ(reread.values[v], spline.values[v]);
  std::remove(path.c_str());
  std::remove(copy.c_str());
}

TEST(PathSplineTest, UnusableFilesLeaveTheSplineUnchanged) {
  struct Case {
    const char* what;
    FileBytes file;
  };
  const Case cases[] = {
      {"empty file", FileBytes()},
      {"short header", FileBytes().u32(2)},
      {"zero components", FileBytes().u32(2).u32(0).f32(1).f32(2)},
      {"fewer values than announced", FileBytes().u32(3).u32(1).f32(1).f32(2)},
      {"huge count", FileBytes().u32(0xFFFFFFFF).u32(1).f32(1)},
  };
  std::string path = testFilePath(".pth");
  for (const Case& c : cases) {
    c.file.write(path);
    PathSpline spline;
    // Two values, as some of the files announce, so an unchanged count proves little; the 5 in
    // values[1] shows that the old data is still there.
    setPoints(spline, {4, 5}, 2);
    EXPECT_FALSE(spline.load(path.c_str())) << c.what;
    EXPECT_EQ(spline.valueCount, 2) << c.what;
    EXPECT_EQ(spline.components, 2) << c.what;
    EXPECT_EQ(spline.values[1], 5.0f) << c.what;
  }
  std::remove(path.c_str());
  PathSpline spline;
  EXPECT_FALSE(spline.load(path.c_str()));
  EXPECT_EQ(spline.valueCount, 0);
}

}  // namespace
