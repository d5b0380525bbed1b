// The frame's five passes by name, and the smoothing of their live times
// for the pass-timings overlay: the means over windows of about half a
// second, replaced window by window, so the figures stay still long enough
// to be read.
#pragma once

#include "util/text_buffer.h"

enum FramePass { PASS_DISTANCE_CUBE, PASS_Z_ONLY, PASS_LIGHTING, PASS_SKY, PASS_LIGHT_SPRITE, PASS_COUNT };
extern const char* const kFramePassNames[PASS_COUNT];

class PassTimings {
 public:
  static constexpr double kWindowSeconds = 0.5;

  // One frame: the seconds of each pass and of the whole frame.
  void add(const double passSeconds[PASS_COUNT], double frameSeconds);
  // Forgets everything, as when the overlay is switched on.
  void reset();
  // False until the first window is complete.
  bool hasValue() const { return published_; }
  // The last window's means, in seconds.
  double passMean(int pass) const { return passMeans_[pass]; }
  double frameMean() const { return frameMean_; }
  // One line per pass and one for the frame, in milliseconds; a line that
  // says the figures are coming until the first window is complete.
  void appendText(TextBuffer& text) const;

 private:
  double passSums_[PASS_COUNT] = {};
  double frameSum_ = 0;
  int frames_ = 0;
  double passMeans_[PASS_COUNT] = {};
  double frameMean_ = 0;
  bool published_ = false;
};
