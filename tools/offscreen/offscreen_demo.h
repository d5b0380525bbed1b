// The demo's own frame, drawn offscreen for measurements and picture
// checks: one ShadowDemo on a hidden window, run from a run tree's Demo
// folder, at a chosen size and options, with the time set by the caller
// instead of the clock. Each frame is the program's (beginScene, the five
// passes of renderFrame, presentFrame) without the overlay. Needs an X
// display.
#pragma once

#include <memory>
#include <string>

#include "demo/pass_timings.h"
#include "demo/shadow_demo.h"

class ImageBuffer;

struct FrameSettings {
  std::string demoFolder;  // the Demo folder of a run tree
  int width = 800;
  int height = 600;
  bool selfShadowing = true;
  bool offsetMapping = true;
  bool movingLight = true;
};

class OffscreenDemo {
 public:
  OffscreenDemo();
  ~OffscreenDemo();
  OffscreenDemo(const OffscreenDemo&) = delete;
  OffscreenDemo& operator=(const OffscreenDemo&) = delete;

  // Makes the Demo folder the working directory (the program's relative
  // paths need it), then the window, the device and the demo's resources;
  // missing cache files are computed and written there without asking.
  // False, with the reason in error, when any of it fails. Once only.
  bool open(const FrameSettings& settings, std::string& error);

  // Frames at `time` seconds with the light moving whatever the option, so
  // that the light then stands where its path is at that time (where the
  // program's user would have stopped it).
  void warmUp(int frames, float time);
  // One frame at `time` seconds (frameTime is `step`). With passSeconds
  // (PASS_COUNT values), the device finishes its work before and after
  // each pass, and the time of each pass goes there; otherwise the frame
  // runs as freely as in the program.
  // With passCpuSeconds as well, each pass's process CPU time goes there.
  void drawFrame(float time, float step, double* passSeconds = nullptr, double* passCpuSeconds = nullptr);
  // Waits until the device has finished everything issued so far.
  void finish();
  // The last presented frame through the screenshot path, FORMAT_RGB8, red
  // first. False when the window does not fit on the screen.
  bool capture(ImageBuffer& image);
  // The light's position in the last frame's pixels; false when it is
  // behind the camera.
  bool lightOnScreen(float& x, float& y) const;

  ShadowDemo& demo();

 private:
  std::unique_ptr<ShadowDemo> demo_;
  HWND window_ = nullptr;
  bool initialized_ = false;
  bool deviceCreated_ = false;
  bool resourcesLoaded_ = false;
};
