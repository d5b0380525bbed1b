// The frame benchmark's command line.
#pragma once

#include <string>
#include <vector>

#include "tools/offscreen/offscreen_demo.h"

struct FrameBenchOptions {
  FrameSettings settings;
  int frames = 200;
  int warmUpFrames = 20;
  float timeStep = 1.0f / 60;
  float startTime = 0;
  std::vector<int> savedFrames;        // measured frame numbers, from 0
  std::string outputPrefix = "frame";  // saved as PREFIX000.png, ...
  // Where the camera stands and looks instead of the demo's start view:
  // position x, y, z, then yaw and pitch in radians.
  bool cameraGiven = false;
  float camera[5] = {0, 0, 0, 0, 0};
  // Counts the pixels where the horizon map's self-shadow term and the
  // exact one disagree in every measured frame, and prints the figures.
  bool difference = false;
  // With --difference: count material N's surfaces only (-1: all).
  int material = -1;
  DemoView view = DemoView::Lit;  // the view drawn, measured and saved
  SelfShadowMode shadowMode = SelfShadowMode::Near;
  int nearReach = 0;  // texels; 0: the mode's own
  // The live pass-timings overlay on while frames run freely, so that
  // their rate shows what it costs.
  bool passTimings = false;
  bool help = false;
};

extern const char kFrameBenchUsage[];

// Fills options from argv (the defaults stay where an option is absent).
// False with the reason in error for an unknown option, a missing or bad
// value, or a saved frame outside the measured ones.
bool parseFrameBenchOptions(int argc, const char* const* argv, FrameBenchOptions& options, std::string& error);
