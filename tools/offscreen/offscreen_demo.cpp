#include "tools/offscreen/offscreen_demo.h"

#include <unistd.h>

#include <cassert>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "framework/error_log.h"
#include "framework/globals.h"
#include "image/image_buffer.h"
#include "platform/win32/windows.h"

const char* const kFramePassNames[PASS_COUNT] = {"distance cube", "depth only", "lighting", "sky",
                                                 "light sprite"};

namespace {

constexpr const char* kClassName = "OffscreenDemo";

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string errorLogText() {
  char* text = getErrorLogText();
  std::string result = text ? text : "";
  std::free(text);
  return result;
}

}  // namespace

// The demo with each pass wrapped: when timing, the device is idle when the
// pass starts and the clock stops when it has finished the pass.
class OffscreenDemo::TimedDemo : public ShadowDemo {
 public:
  ~TimedDemo() override {
    if (query != nullptr) query->Release();
  }

  void renderDistanceCube() override {
    timed(PASS_DISTANCE_CUBE, [this] { ShadowDemo::renderDistanceCube(); });
  }
  void renderZOnly() override {
    timed(PASS_Z_ONLY, [this] { ShadowDemo::renderZOnly(); });
  }
  void renderLighting() override {
    timed(PASS_LIGHTING, [this] { ShadowDemo::renderLighting(); });
  }
  void renderSky() override {
    timed(PASS_SKY, [this] { ShadowDemo::renderSky(); });
  }
  void renderLightSprite() override {
    timed(PASS_LIGHT_SPRITE, [this] { ShadowDemo::renderLightSprite(); });
  }

  void finish() {
    if (query == nullptr && FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query))) return;
    if (FAILED(query->Issue(D3DISSUE_END))) return;
    // Polls briefly, then sleeps between polls, so the waiting thread does
    // not take a core from the renderer's threads.
    for (int polls = 0; query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE; ++polls) {
      if (polls > 100) std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  }

  void releaseQuery() {
    if (query != nullptr) query->Release();
    query = nullptr;
  }

  double* passSeconds = nullptr;

 private:
  // The pass is called by its qualified name: a pointer to the member
  // would dispatch back to the override.
  template <class Pass>
  void timed(FramePass pass, const Pass& render) {
    if (passSeconds == nullptr) return render();
    finish();
    auto start = std::chrono::steady_clock::now();
    render();
    finish();
    passSeconds[pass] = secondsSince(start);
  }

  IDirect3DQuery9* query = nullptr;
};

OffscreenDemo::OffscreenDemo() : demo_(std::make_unique<TimedDemo>()) {}

OffscreenDemo::~OffscreenDemo() {
  if (resourcesLoaded_) demo_->unloadResources();
  demo_->releaseQuery();
  if (deviceCreated_) demo_->destroyDevice();
  if (initialized_) demo_->shutdown();
  if (window_ != nullptr) DestroyWindow(window_);
  if (appInstance == demo_.get()) appInstance = nullptr;
}

ShadowDemo& OffscreenDemo::demo() { return *demo_; }

bool OffscreenDemo::open(const FrameSettings& settings, std::string& error) {
  assert(window_ == nullptr && "an offscreen demo opens once");
  if (settings.width <= 0 || settings.height <= 0) {
    error = "the frame size must be positive";
    return false;
  }
  if (chdir(settings.demoFolder.c_str()) != 0) {
    error = "cannot enter the run folder \"" + settings.demoFolder + "\"";
    return false;
  }
  // Nobody is there to dismiss the precompute notice; it still goes to
  // standard error.
  setenv("HD_AUTO_MESSAGE_BOX", "1", 1);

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
  appInstance = demo_.get();
  demo_->window = window_;
  clientWidth = settings.width;
  clientHeight = settings.height;

  initialized_ = demo_->initialize();
  demo_->resetView();
  demo_->selfShadowing = settings.selfShadowing;
  demo_->offsetMapping = settings.offsetMapping;
  demo_->movingLight = settings.movingLight;
  if (demo_->mesh == nullptr || demo_->mesh->parts.getCount() == 0) {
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

void OffscreenDemo::warmUp(int frames, float time) {
  bool moving = demo_->movingLight;
  demo_->movingLight = true;
  for (int i = 0; i < frames; ++i) drawFrame(time, 0);
  demo_->movingLight = moving;
}

void OffscreenDemo::drawFrame(float time, float step, double* passSeconds) {
  frameTime = step;
  elapsedTime = time;
  demo_->passSeconds = passSeconds;
  demo_->beginScene();
  demo_->renderFrame();
  demo_->presentFrame();
  demo_->passSeconds = nullptr;
}

void OffscreenDemo::finish() { demo_->finish(); }

bool OffscreenDemo::capture(ImageBuffer& image) {
  POINT origin = {0, 0};
  ClientToScreen(window_, &origin);
  if (origin.x < 0 || origin.y < 0 || origin.x + clientWidth > GetSystemMetrics(SM_CXSCREEN) ||
      origin.y + clientHeight > GetSystemMetrics(SM_CYSCREEN))
    return false;
  return demo_->captureScreen(image);
}

bool OffscreenDemo::lightOnScreen(float& x, float& y) const {
  const Matrix4 m = demo_->projectionMatrix * demo_->viewMatrix;
  const Vector3& p = demo_->lightPos;
  float clip[4];
  for (int row = 0; row < 4; ++row) clip[row] = m(row, 0) * p.x + m(row, 1) * p.y + m(row, 2) * p.z + m(row, 3);
  if (clip[3] <= 0) return false;
  x = (clip[0] / clip[3] + 1) * 0.5f * static_cast<float>(clientWidth);
  y = (1 - clip[1] / clip[3]) * 0.5f * static_cast<float>(clientHeight);
  return true;
}
