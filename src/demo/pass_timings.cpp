/*
 * Sums pass and frame times until the frames add up to a full window, then publishes their means
 * and starts the next window from zero. The text shows the last published means.
 */
#include "demo/pass_timings.h"

#include <cstdio>

const char* const kFramePassNames[PASS_COUNT] = {"distance cube", "depth only", "lighting", "sky",
                                                 "light sprite"};

void PassTimings::add(const double passSeconds[PASS_COUNT], double frameSeconds) {
  for (int pass = 0; pass < PASS_COUNT; pass++) passSums_[pass] += passSeconds[pass];
  frameSum_ += frameSeconds;
  frames_++;
  // The window closes on the frames' own times, so a slow frame rate gives
  // fewer, not staler, figures.
  if (frameSum_ < kWindowSeconds) return;
  // Two frames of 0.25 s close a window; a pass that took 0.01 s and 0.03 s in them gets the mean
  // 0.02 s.
  for (int pass = 0; pass < PASS_COUNT; pass++) {
    passMeans_[pass] = passSums_[pass] / frames_;
    passSums_[pass] = 0;
  }
  frameMean_ = frameSum_ / frames_;
  frameSum_ = 0;
  frames_ = 0;
  published_ = true;
}

// The published means go too, so appendText says "measuring" again.
void PassTimings::reset() { *this = PassTimings(); }

void PassTimings::appendText(TextBuffer& text) const {
  if (!published_) {
    text.append("pass times: measuring");
    return;
  }
  char line[64];
  for (int pass = 0; pass < PASS_COUNT; pass++) {
    std::snprintf(line, sizeof line, "%s: %.2f ms\n", kFramePassNames[pass], passMeans_[pass] * 1000.0);
    text.append(line);
  }
  std::snprintf(line, sizeof line, "frame: %.2f ms", frameMean_ * 1000.0);
  text.append(line);
}
