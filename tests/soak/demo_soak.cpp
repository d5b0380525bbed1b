// A long run of the real demo through the shell's own loops: frames with
// window resizes (through the X server, so they arrive as the window
// system's size messages), device resets, and fullscreen round trips that
// make the window and the device again. After each round trip it records
// the layer's live objects and the heap in use; at the end it fails when
// either grew from the first round trip to the last, when OpenGL reported
// an error, or when objects outlive the device.
//
//   demo_soak RUN_DIR [frames resizes round_trips resets]
//
// RUN_DIR is a built run tree (its Demo folder holds the program's data);
// it is copied to a temporary folder first. Run it on an X server
// (scripts/with-xvfb) with HD_AUTO_MESSAGE_BOX=1.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/shadow_demo.h"
#include "framework/globals.h"
#include "platform/d3d9/d3d9.h"
#include "shell/shell.h"

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace fs = std::filesystem;

namespace {

struct Plan {
  int frames = 20000;
  int resizes = 200;
  int roundTrips = 10;
  int resets = 10;
};

// Heap growth below this over the whole run is allocator noise (free lists,
// the driver's caches), not a leak of the program's own.
constexpr long long kHeapSlack = 1 << 20;

struct Sample {
  int frame;
  int liveObjects;
  long long heapBytes;
};

long long heapInUse() {
  // Under AddressSanitizer the allocator is its own; mallinfo2 sees none of it.
  if (__sanitizer_get_current_allocated_bytes) {
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
  }
  struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}

std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

// What the run saw; the shell deletes the application before it returns.
struct Record {
  int frame = 0;
  int roundTrips = 0;
  int resets = 0;
  int resizesAsked = 0;
  int sizesSeen = 0;
  std::vector<Sample> samples;
};

Record record;

// The demo, with a schedule of events run from its frame.
class SoakDemo : public ShadowDemo {
 public:
  explicit SoakDemo(const Plan& schedule) : plan(schedule) {}

  bool renderFrame() override {
    bool result = ShadowDemo::renderFrame();
    record.frame++;
    if (record.frame == plan.frames) {
      finishing = true;
      requestClose();
      return result;
    }
    if (finishing) return result;
    if (fullscreen) {
      // A short stay: fullscreen frames are the most expensive ones.
      if (++framesInFullscreen == kFullscreenFrames) switchMode();
      return result;
    }
    if (sampleDue && ++framesSinceSwitch == kSettleFrames) {
      record.samples.push_back({record.frame, d3d9LiveObjectCount(), heapInUse()});
      std::printf("round trip %zu, frame %d: live objects %d, heap %lld bytes\n", record.samples.size(),
                  record.frame, record.samples.back().liveObjects, record.samples.back().heapBytes);
      std::fflush(stdout);
      sampleDue = false;
    }
    if (owed(plan.resizes, record.resizesAsked)) resize();
    if (owed(plan.resets, record.resets)) {
      onResize(clientWidth, clientHeight);  // a reset at the same size
      record.resets++;
    }
    if (owed(plan.roundTrips, record.roundTrips)) {
      record.roundTrips++;
      switchMode();
    }
    return result;
  }

  bool loadResources() override {
    windowId.clear();
    return ShadowDemo::loadResources();
  }

  bool onResize(int width, int height) override {
    if (width != lastWidth || height != lastHeight) record.sizesSeen++;
    lastWidth = width;
    lastHeight = height;
    return ShadowDemo::onResize(width, height);
  }

  Plan plan;

 private:
  static constexpr int kFullscreenFrames = 20;
  static constexpr int kSettleFrames = 30;

  // Whether another of count events spread evenly over the run is owed by
  // now (done of them so far); events owed during a fullscreen stay wait.
  bool owed(int count, int done) const {
    if (count <= 0) return false;
    int spacing = plan.frames / (count + 1);
    return spacing > 0 && done < count && done < record.frame / spacing;
  }

  void switchMode() {
    framesInFullscreen = 0;
    framesSinceSwitch = 0;
    if (fullscreen) {
      sampleDue = true;  // sample once windowed again
    } else {
      // The windowed window comes back at one size every time, so the
      // samples hold back buffers and targets of one size.
      windowedLeft = 0;
      windowedTop = 0;
      windowedRight = 400;
      windowedBottom = 300;
    }
    toggleFullscreen();
    requestClose();
  }

  void resize() {
    if (windowId.empty()) {
      windowId = commandOutput("xdotool search --pid " + std::to_string(getpid()) + " 2>/dev/null | tail -n 1");
    }
    record.resizesAsked++;
    if (windowId.empty()) return;
    // Sizes that cycle through odd and even, wide and tall.
    int width = 160 + (record.resizesAsked * 37) % 480;
    int height = 120 + (record.resizesAsked * 53) % 360;
    std::system(("xdotool windowsize " + windowId + " " + std::to_string(width) + " " + std::to_string(height) +
                 " 2>/dev/null")
                    .c_str());
  }

  std::string windowId;
  int framesInFullscreen = 0;
  int framesSinceSwitch = 0;
  bool sampleDue = false;
  bool finishing = false;
  int lastWidth = -1;
  int lastHeight = -1;
};

bool prepareFolder(const char* runTree, fs::path& root) {
  char pattern[] = "/tmp/demo-soak-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  root = pattern;
  std::error_code error;
  fs::copy(runTree, root / "run", fs::copy_options::recursive, error);
  if (error) {
    std::fprintf(stderr, "cannot copy %s: %s\n", runTree, error.message().c_str());
    return false;
  }
  fs::create_directories(root / "config");
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DESKTOP_DIR", root.c_str(), 1);
  std::printf("run tree copied to %s\n", root.c_str());
  return chdir((root / "run" / "Demo").c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: %s RUN_DIR [frames resizes round_trips resets]\n", argv[0]);
    return 2;
  }
  Plan plan;
  if (argc == 6) {
    plan.frames = std::atoi(argv[2]);
    plan.resizes = std::atoi(argv[3]);
    plan.roundTrips = std::atoi(argv[4]);
    plan.resets = std::atoi(argv[5]);
  }
  fs::path root;
  if (plan.frames <= 0 || !prepareFolder(argv[1], root)) return 2;
  auto started = std::chrono::steady_clock::now();

  appInstance = new SoakDemo(plan);
  int status = runProgram();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::error_code ignored;
  fs::remove_all(root, ignored);

  std::printf("%.0f s, %.1f frames per second\n", seconds, record.frame / seconds);
  std::printf("frames %d, resizes asked %d, client sizes seen %d, resets %d, round trips %d\n", record.frame,
              record.resizesAsked, record.sizesSeen, record.resets, record.roundTrips);
  std::printf("after exit: live objects %d, OpenGL errors %d, heap %lld bytes\n", d3d9LiveObjectCount(),
              d3d9GlErrorCount(), heapInUse());
  bool ok = status == 0 && record.frame >= plan.frames && d3d9GlErrorCount() == 0 &&
            d3d9LiveObjectCount() == 0 && record.roundTrips == plan.roundTrips;
  if (record.samples.size() >= 2) {
    // Frames in flight hold a varying amount of the driver's memory; the
    // smallest of a few samples is what stays. Compare the first few with
    // the last few.
    std::size_t n = record.samples.size();
    std::size_t window = n >= 6 ? 3 : 1;
    long long firstHeap = record.samples[0].heapBytes, lastHeap = record.samples[n - 1].heapBytes;
    for (std::size_t i = 0; i < window; i++) {
      firstHeap = std::min(firstHeap, record.samples[i].heapBytes);
      lastHeap = std::min(lastHeap, record.samples[n - 1 - i].heapBytes);
    }
    int objectGrowth = record.samples[n - 1].liveObjects - record.samples[0].liveObjects;
    std::printf("first to last round trip: live objects %+d, heap %+lld bytes (least of %zu)\n", objectGrowth,
                lastHeap - firstHeap, window);
    if (objectGrowth != 0 || lastHeap - firstHeap > kHeapSlack) ok = false;
  } else if (plan.roundTrips >= 2) {
    ok = false;
  }
  std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
  return ok ? 0 : 1;
}
