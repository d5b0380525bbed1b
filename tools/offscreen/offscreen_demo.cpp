/*
 * Runs one ShadowDemo on a window that is never shown, with the caller setting the time. open
 * builds things up in stages and records each in a flag, and the destructor undoes the recorded
 * ones in reverse. The frame size, the time and the current demo reach the demo through the
 * framework's globals, so two of these objects in use at once would overwrite each other's
 * settings. open must have succeeded before frames are drawn or captured.
 */
#include "tools/offscreen/offscreen_demo.h"

#include <unistd.h>

#include <cassert>
#include <cstdlib>

#include "framework/error_log.h"
#include "framework/globals.h"
#include "image/image_buffer.h"
#include "platform/win32/windows.h"

namespace {

constexpr const char* kClassName = "OffscreenDemo";

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The log text arrives as a heap block that is released here with free, so it is copied into the
// string first. A null text becomes an empty string.
std::string errorLogText() {
  char* text = getErrorLogText();
  std::string result = text ? text : "";
  std::free(text);
  return result;
}

}  // namespace

OffscreenDemo::OffscreenDemo() : demo_(std::make_unique<ShadowDemo>()) {}

// Also cleans up after an open that failed halfway, since the flags of stages not reached are
// still false. The window goes after the device that draws into it.
OffscreenDemo::~OffscreenDemo() {
  if (resourcesLoaded_) demo_->unloadResources();
  if (deviceCreated_) demo_->destroyDevice();
  if (initialized_) demo_->shutdown();
  if (window_ != nullptr) DestroyWindow(window_);
  // Cleared only while it still points at this demo, so that another object's entry is left alone.
  if (appInstance == demo_.get()) appInstance = nullptr;
}

ShadowDemo& OffscreenDemo::demo() { return *demo_; }

bool OffscreenDemo::open(const FrameSettings& settings, std::string& error) {
  assert(window_ == nullptr && "an offscreen demo opens once");
  if (settings.width <= 0 || settings.height <= 0) {
    error = "the frame size must be positive";
    return false;
  }
  // This moves the whole process, and a later failure in open does not move it back. Relative
  // paths used afterwards start from the Demo folder.
  if (chdir(settings.demoFolder.c_str()) != 0) {
    error = "cannot enter the run folder \"" + settings.demoFolder + "\"";
    return false;
  }
  // Nobody is there to dismiss the precompute notice; it still goes to
  // standard error.
  setenv("HD_AUTO_MESSAGE_BOX", "1", 1);

  // A window class can be registered only once under its name in a process, so later objects reuse
  // it. A failed attempt leaves the flag false and is tried again.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = kClassName;
    registered = RegisterClassA(&windowClass) != 0;
  }
  // Without WS_VISIBLE the window stays hidden; the device draws into its
  // own back buffer all the same.
  window_ = CreateWindowExA(0, kClassName, "frames", WS_POPUP, 0, 0, settings.width, settings.height, nullptr,
                            nullptr, nullptr, nullptr);
  if (window_ == nullptr) {
    error = std::string("cannot create a window: ") + win32LastErrorText();
    return false;
  }
  // Set before initialize and createDevice, which are given neither the window nor the size as
  // arguments.
  appInstance = demo_.get();
  demo_->window = window_;
  clientWidth = settings.width;
  clientHeight = settings.height;

  initialized_ = demo_->initialize();
  demo_->resetView();
  demo_->setOptions(DemoOptions{settings.selfShadowing, settings.offsetMapping, settings.movingLight});
  if (demo_->meshPartCount() == 0) {
    error = "cannot read the model \"../Models/SimpleCastle/Map.tmdl\"";
    return false;
  }
  deviceCreated_ = demo_->createDevice();
  if (!deviceCreated_) {
    error = "cannot create the device\n" + errorLogText();
    return false;
  }
  resourcesLoaded_ = demo_->loadResources();
  if (!resourcesLoaded_) {
    error = "cannot load the demo's resources\n" + errorLogText();
    return false;
  }
  return true;
}

// Each frame has the same time and a step of 0, and the caller's options come back afterwards.
// With frames 0 nothing is drawn, so the light is not placed either.
void OffscreenDemo::warmUp(int frames, float time) {
  const DemoOptions options = demo_->options();
  DemoOptions moving = options;
  moving.movingLight = true;
  demo_->setOptions(moving);
  for (int i = 0; i < frames; ++i) drawFrame(time, 0);
  demo_->setOptions(options);
}

void OffscreenDemo::drawFrame(float time, float step, double* passSeconds, double* passCpuSeconds) {
  frameTime = step;
  elapsedTime = time;
  demo_->timePasses(passSeconds, passCpuSeconds);
  demo_->beginScene();
  demo_->renderFrame();
  demo_->presentFrame();
  // Takes the caller's arrays away from the demo again, as they may not outlive this call.
  demo_->timePasses(nullptr);
}

void OffscreenDemo::finish() { demo_->finishDevice(); }

bool OffscreenDemo::capture(ImageBuffer& image) {
  POINT origin = {0, 0};
  ClientToScreen(window_, &origin);
  // The client area must lie wholly on the screen: 800 pixels wide from x = 0 fails on a screen of
  // 640.
  if (origin.x < 0 || origin.y < 0 || origin.x + clientWidth > GetSystemMetrics(SM_CXSCREEN) ||
      origin.y + clientHeight > GetSystemMetrics(SM_CYSCREEN))
    return false;
  return demo_->captureScreen(image);
}

bool OffscreenDemo::lightOnScreen(float& x, float& y) const {
  const Matrix4 m = demo_->projectionMatrix * demo_->viewMatrix;
  const Vector3& p = demo_->lightPosition();
  float clip[4];
  for (int row = 0; row < 4; ++row) clip[row] = m(row, 0) * p.x + m(row, 1) * p.y + m(row, 2) * p.z + m(row, 3);
  // A w of 0 or less has no valid projection, and x and y are then left untouched. Otherwise the
  // point may still lie outside the frame, as only w is tested.
  if (clip[3] <= 0) return false;
  x = (clip[0] / clip[3] + 1) * 0.5f * static_cast<float>(clientWidth);
  // Flipped because pixel rows run down while clip y points up. At 800x600, clip x 1, y 1 and w 2
  // give x = 600 and y = 150.
  y = (1 - clip[1] / clip[3]) * 0.5f * static_cast<float>(clientHeight);
  return true;
}
