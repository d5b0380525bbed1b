// The demo's own frame, offscreen, at a chosen size and options with a fixed
// time step: frames per second of freely running frames, then the time of
// each of the five passes with the device finishing each before the next
// (the same frames again). Run under an X display, for example:
//   scripts/with-xvfb build/bench/frame_bench --frames 200 --warmup 20
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image/image_buffer.h"
#include "tools/offscreen/frame_bench_options.h"

namespace {

// Draws the same series of frames twice and prints what they cost. The first run lets the frames
// flow and divides wall-clock and CPU time by their number; the second asks drawFrame() for the
// times of each pass, which mean() and median() sum up, and saves the frames asked for. View,
// shadow mode and camera are set before the warm-up, so that the measured frames start from a
// settled state. The difference meter keeps its history during the first run only, and its figures
// are printed last. The exit status is 2 for options that cannot be used and 1 for work that
// failed.
double median(std::vector<double> values) {
  // values is the function's own copy, so the caller's frame order survives the sort.
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  // An even count averages the middle two: 1, 2, 3, 10 gives 2.5. There must be at least one
  // value, here and in mean().
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

const char* onOff(bool on) { return on ? "on" : "off"; }

// The CPU time of every thread of the process (the driver's rasterising
// threads included), in seconds: on a machine with fewer cores than work
// this, not the wall clock, is what a frame costs.
double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  // Joins seconds and nanoseconds: 3 s and 250000000 ns give 3.25.
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::string savedName(const std::string& prefix, int frame) {
  char number[16];
  // Pads to at least three digits, so that names sort in frame order up to 999: frame 7 becomes
  // 007, while 1234 keeps all its digits.
  std::snprintf(number, sizeof number, "%03d", frame);
  return prefix + number + ".png";
}

}  // namespace

int main(int argc, char** argv) {
  FrameBenchOptions options;
  options.settings.demoFolder = HD_DEMO_DIR;
  std::string error;
  if (!parseFrameBenchOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "frame_bench: %s\n%s", error.c_str(), kFrameBenchUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kFrameBenchUsage, stdout);
    return 0;
  }
  // Saved frames are named from where the program was started, not from
  // the run folder it works in.
  std::string prefix = std::filesystem::absolute(options.outputPrefix).string();

  OffscreenDemo offscreen;
  if (!offscreen.open(options.settings, error)) {
    std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
    return 1;
  }
  const FrameSettings& s = options.settings;
  std::printf(
      "%d frames at %d x %d after %d warm-up, %g s apart from %g s; self-shadowing %s (%s, near reach %d), "
      "offset mapping %s, moving light %s; view %s\n",
      options.frames, s.width, s.height, options.warmUpFrames, options.timeStep, options.startTime,
      onOff(s.selfShadowing), selfShadowModeName(options.shadowMode),
      options.nearReach > 0 ? options.nearReach : offscreen.demo().nearReach(options.shadowMode),
      onOff(s.offsetMapping), onOff(s.movingLight), demoViewName(options.view));
  offscreen.demo().setView(options.view);
  // A reach of 0 or less means the mode's own, and the setter is then not called at all. A refusal
  // counts as a usage error, hence status 2.
  if (options.nearReach > 0 && !offscreen.demo().setNearReach(options.shadowMode, options.nearReach)) {
    std::fprintf(stderr, "frame_bench: the %s mode marches no near field\n",
                 selfShadowModeName(options.shadowMode));
    return 2;
  }
  if (!offscreen.demo().setShadowMode(options.shadowMode)) {
    std::fprintf(stderr, "frame_bench: the %s mode's horizon maps could not be made\n",
                 selfShadowModeName(options.shadowMode));
    return 1;
  }

  if (options.cameraGiven) {
    offscreen.demo().position = Vector3{options.camera[0], options.camera[1], options.camera[2]};
    // The last two camera numbers go in crosswise: camera[4] is the first angle and camera[3] the
    // second, with the third fixed at 0.
    offscreen.demo().angles = Vector3{options.camera[4], options.camera[3], 0};
  }
  DifferenceMeter& meter = offscreen.demo().differenceMeter();
  offscreen.demo().measureDifference(options.difference, options.material);
  offscreen.warmUp(options.warmUpFrames, options.startTime);
  // Computed from the frame's index rather than by adding up steps, so both runs see identical
  // times and rounding does not build up. With a start of 10 and a step of 0.5, frame 4 is at 12.
  auto frameTimeAt = [&](int frame) { return options.startTime + static_cast<float>(frame) * options.timeStep; };

  // Work still queued from the warm-up must not run into the measured time.
  offscreen.finish();
  // A frame's figures are read back while the next is drawn: the last
  // warm-up frame's before the measured ones, the last measured frame's after.
  meter.collect();
  // Drops what the warm-up left, including the frame just collected, so that history[0] is the
  // first measured frame.
  meter.history.clear();
  meter.keepHistory = options.difference;
  offscreen.demo().showPassTimingsOverlay(options.passTimings);
  auto start = std::chrono::steady_clock::now();
  double cpuStart = processCpuSeconds();
  for (int frame = 0; frame < options.frames; ++frame) offscreen.drawFrame(frameTimeAt(frame), options.timeStep);
  // The clocks are read only after this, so that frames still queued are paid for in the total.
  offscreen.finish();
  offscreen.demo().showPassTimingsOverlay(false);
  meter.collect();
  meter.keepHistory = false;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double cpuSeconds = processCpuSeconds() - cpuStart;
  // For example, 200 frames in 4 seconds print as 50.00 frames per second and 20.00 ms a frame.
  std::printf("frames per second: %.2f (%.2f ms a frame)%s\n", options.frames / seconds,
              1000 * seconds / options.frames, options.passTimings ? " with the pass-timings overlay on" : "");
  // This can exceed the wall-clock figure: four threads busy through a 20 ms frame make 80 ms.
  std::printf("process CPU time per frame: %.2f ms (every thread)\n", 1000 * cpuSeconds / options.frames);

  std::vector<double> passTimes[PASS_COUNT], passCpuTimes[PASS_COUNT];
  // Totals are kept for each frame because the median of the sums is in general not the sum of the
  // passes' medians.
  std::vector<double> sums, cpuSums;
  int failedSaves = 0;
  for (int frame = 0; frame < options.frames; ++frame) {
    double passSeconds[PASS_COUNT] = {}, passCpuSeconds[PASS_COUNT] = {};
    // The two arrays receive this frame's seconds for each pass; the free run above passes none.
    offscreen.drawFrame(frameTimeAt(frame), options.timeStep, passSeconds, passCpuSeconds);
    double sum = 0, cpuSum = 0;
    for (int pass = 0; pass < PASS_COUNT; ++pass) {
      passTimes[pass].push_back(1000 * passSeconds[pass]);
      passCpuTimes[pass].push_back(1000 * passCpuSeconds[pass]);
      sum += 1000 * passSeconds[pass];
      cpuSum += 1000 * passCpuSeconds[pass];
    }
    sums.push_back(sum);
    cpuSums.push_back(cpuSum);
    // Saving comes after the frame's times are stored, so capture and PNG writing are not part of
    // them.
    if (std::find(options.savedFrames.begin(), options.savedFrames.end(), frame) == options.savedFrames.end())
      continue;
    ImageBuffer image;
    std::string name = savedName(prefix, frame);
    if (offscreen.capture(image) && image.savePNG(name.c_str(), true)) {
      std::printf("saved frame %d as %s\n", frame, name.c_str());
    } else {
      std::fprintf(stderr, "frame_bench: cannot save frame %d as %s\n", frame, name.c_str());
      // A failed save does not stop the measurement; it only turns the final exit status into 1.
      ++failedSaves;
    }
  }
  std::printf("pass times in ms, the device finishing each pass (mean, median over %d frames):\n",
              options.frames);
  for (int pass = 0; pass < PASS_COUNT; ++pass)
    std::printf("  %-14s %8.3f %8.3f\n", kFramePassNames[pass], mean(passTimes[pass]), median(passTimes[pass]));
  std::printf("  %-14s %8.3f %8.3f\n", "all five", mean(sums), median(sums));
  std::printf("pass CPU times in ms, every thread of the process (mean, median over %d frames):\n",
              options.frames);
  for (int pass = 0; pass < PASS_COUNT; ++pass)
    std::printf("  %-14s %8.3f %8.3f\n", kFramePassNames[pass], mean(passCpuTimes[pass]),
                median(passCpuTimes[pass]));
  std::printf("  %-14s %8.3f %8.3f\n", "all five", mean(cpuSums), median(cpuSums));
  if (options.difference) {
    // Each measured frame must have left exactly one count, or the frame numbers and the mean
    // below would not match the run.
    if (meter.history.size() != static_cast<size_t>(options.frames)) {
      std::fprintf(stderr, "frame_bench: %zu of %d frames counted\n", meter.history.size(), options.frames);
      return 1;
    }
    std::printf("disagreement in %% of the castle's pixels, per measured frame (|%s - exact| > 0.25):\n",
                selfShadowModeName(options.shadowMode));
    double sum = 0;
    for (size_t frame = 0; frame < meter.history.size(); ++frame) {
      const DifferenceCount& c = meter.history[frame];
      std::printf(
          "  frame %3zu  %8.4f  (%ld of %ld: %ld lit by the horizon map only, %ld by the exact march only)\n",
          frame, c.percent(), c.disagreeing(), c.covered, c.horizonLit, c.horizonShadowed);
      // Averages the percentages, so each frame weighs the same however many pixels it covers: 2 %
      // and 4 % give 3 %.
      sum += c.percent();
    }
    std::printf("  mean       %8.4f\n", sum / static_cast<double>(meter.history.size()));
  }
  return failedSaves ? 1 : 0;
}
