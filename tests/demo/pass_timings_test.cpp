/*
 * Feeds frames of known length to PassTimings and reads back the means and their text. Frames
 * collect in a window that closes once it holds half a second; until the first one closes there is
 * no value, and afterwards the last closed window is what shows.
 */
#include "demo/pass_timings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pass number n takes passMs + n milliseconds, so figures assigned to the wrong pass would show.
// Times are passed on in seconds.
void addFrames(PassTimings& timings, int count, double passMs, double frameSeconds) {
  double passes[PASS_COUNT];
  for (int pass = 0; pass < PASS_COUNT; pass++) passes[pass] = (passMs + pass) / 1000.0;
  for (int i = 0; i < count; i++) timings.add(passes, frameSeconds);
}

std::string textOf(const PassTimings& timings) {
  TextBuffer text;
  timings.appendText(text);
  return text.getData();
}

TEST(PassTimings, ShowsTheMeansOfHalfSecondWindowsOnly) {
  PassTimings timings;
  addFrames(timings, 3, 10, 0.125);  // 0.375 s: the first window is still open
  EXPECT_FALSE(timings.hasValue());
  EXPECT_EQ(textOf(timings), "pass times: measuring");
  addFrames(timings, 1, 14, 0.125);  // 0.5 s closes it: the means of 10, 10, 10, 14
  ASSERT_TRUE(timings.hasValue());
  EXPECT_NEAR(timings.passMean(PASS_DISTANCE_CUBE), 0.011, 1e-9);
  EXPECT_NEAR(timings.passMean(PASS_LIGHT_SPRITE), 0.015, 1e-9);
  EXPECT_NEAR(timings.frameMean(), 0.125, 1e-9);
  EXPECT_EQ(textOf(timings),
            "distance cube: 11.00 ms\ndepth only: 12.00 ms\nlighting: 13.00 ms\nsky: 14.00 ms\n"
            "light sprite: 15.00 ms\nframe: 125.00 ms");

  // The figures stay while the next window fills, then it replaces them
  // without the old frames.
  addFrames(timings, 7, 30, 0.0625);
  EXPECT_NEAR(timings.passMean(PASS_DISTANCE_CUBE), 0.011, 1e-9);
  // Seven frames of 0.0625 s made 0.4375 s; this eighth one reaches 0.5 s exactly, as both lengths
  // are exact in binary.
  addFrames(timings, 1, 30, 0.0625);
  EXPECT_NEAR(timings.passMean(PASS_DISTANCE_CUBE), 0.030, 1e-9);
  EXPECT_NEAR(timings.frameMean(), 0.0625, 1e-9);
}

TEST(PassTimings, ASlowFrameClosesItsWindowAtOnceAndResetForgetsAll) {
  PassTimings timings;
  addFrames(timings, 1, 5, 2.0);
  ASSERT_TRUE(timings.hasValue());
  EXPECT_NEAR(timings.frameMean(), 2.0, 1e-12);
  timings.reset();
  EXPECT_FALSE(timings.hasValue());
  addFrames(timings, 1, 5, 0.3);
  EXPECT_FALSE(timings.hasValue());
}

}  // namespace
