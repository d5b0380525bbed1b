// An application that records its lifecycle calls (into a log that outlives
// it) and can be told to fail, for driving the shell's loops.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/error_log.h"

// What the application leaves behind for the test. It has to be a separate object, because the
// shell deletes the application before the test looks at the results.
struct ApplicationRecord {
  std::vector<std::string> calls;
  // Every size passed to onResize, including those it refuses.
  std::vector<std::pair<int, int>> resizes;
  std::vector<float> elapsedAtFrame;
  std::vector<float> frameTimes;
  std::vector<Application*> instances;  // the object seen at each frame
  int frames = 0;
  int devicesCreated = 0;
  bool destroyed = false;

  int count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
};

// Most overrides write their name to the record and return a fixed or scripted result. The view,
// key and button overrides also call the base class, so the application's own state changes as it
// would in a real program.
class LifecycleRecordingApplication : public Application {
 public:
  explicit LifecycleRecordingApplication(ApplicationRecord& record) : record_(record) {}
  // Writes through the reference, so the record must outlive the application.
  ~LifecycleRecordingApplication() override {
    record_.calls.push_back("destructor");
    record_.destroyed = true;
  }

  bool initializeResult = true;
  // The pointer decides, not the text: null means success, while "" still makes createDevice fail,
  // with an empty message passed to logError.
  const char* deviceFailure = nullptr;    // logged and returned false by createDevice
  const char* resourceFailure = nullptr;  // likewise by loadResources
  int largestSize = 0;                    // onResize refuses a larger side, as a device that cannot hold it
  // Called at the end of every frame, with the frame's number from 1.
  std::function<void(LifecycleRecordingApplication&, int)> onFrame;

  // The entry differs when no display modes are set yet, so a test comparing the log also checks
  // that the list was made before the menus.
  void buildMenus() override {
    record_.calls.push_back(displayModes ? "buildMenus" : "buildMenus without modes");
  }
  bool initialize() override {
    record_.calls.push_back("initialize");
    return initializeResult;
  }
  bool shutdown() override {
    record_.calls.push_back("shutdown");
    return true;
  }
  bool createDevice() override {
    record_.calls.push_back("createDevice");
    ++record_.devicesCreated;
    if (deviceFailure) logError(deviceFailure);
    return !deviceFailure;
  }
  bool destroyDevice() override {
    record_.calls.push_back("destroyDevice");
    return true;
  }
  bool loadResources() override {
    record_.calls.push_back("loadResources");
    if (resourceFailure) logError(resourceFailure);
    return !resourceFailure;
  }
  bool unloadResources() override {
    record_.calls.push_back("unloadResources");
    return true;
  }
  void resetView() override {
    record_.calls.push_back("resetView");
    Application::resetView();
  }
  void processInput() override { record_.calls.push_back("processInput"); }
  bool beginScene() override {
    record_.calls.push_back("beginScene");
    return true;
  }
  bool renderFrame() override {
    record_.calls.push_back("renderFrame");
    return true;
  }
  void drawOverlay() override { record_.calls.push_back("drawOverlay"); }
  bool presentFrame() override;
  // Records first and decides afterwards. A limit of 0 accepts everything; with 16384, 640 x 480
  // passes and 32767 x 32767 is refused.
  bool onResize(int width, int height) override {
    record_.calls.push_back("onResize");
    record_.resizes.emplace_back(width, height);
    return largestSize <= 0 || (width <= largestSize && height <= largestSize);
  }
  void setKeyState(int key, bool down) override {
    // Keys are logged by number, so 'W' going down reads "keyDown 87".
    record_.calls.push_back(std::string(down ? "keyDown " : "keyUp ") + std::to_string(key));
    Application::setKeyState(key, down);
  }
  void setButtonState(int button, bool down) override {
    record_.calls.push_back(std::string(down ? "buttonDown " : "buttonUp ") + std::to_string(button));
    Application::setButtonState(button, down);
  }
  void drawText(const char*, float, float, float, float, float, float, float) override {}
  bool captureScreen(ImageBuffer&) override { return false; }

 private:
  ApplicationRecord& record_;
};

// The last call of a frame and the place where test scripts run. The count goes up before the
// callback, so the first frame is number 1, and the times are stored first, so a script sees a
// record that already includes its own frame. Events queued by the script reach the shell at its
// next message pump.
inline bool LifecycleRecordingApplication::presentFrame() {
  record_.calls.push_back("presentFrame");
  ++record_.frames;
  record_.elapsedAtFrame.push_back(elapsedTime);
  record_.frameTimes.push_back(frameTime);
  record_.instances.push_back(this);
  if (onFrame) onFrame(*this, record_.frames);
  return true;
}
