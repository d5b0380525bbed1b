/*
 * Turns the benchmark's arguments into a FrameBenchOptions, in one pass over argv followed by
 * checks between options. Each branch of the pass parses its value straight into the struct and
 * reports through ok, and shared code after the branches words the error and steps over the value.
 * Rules that involve two options wait until the pass is over, so options may come in any order. On
 * failure the struct keeps whatever was stored before the error, so a caller should use it only
 * after a true result.
 */
#include "tools/offscreen/frame_bench_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/common/option_numbers.h"

// The defaults and ranges in this text are written out by hand. A change to an initializer in
// FrameBenchOptions or to a bound in the parser needs the same change here.
const char kFrameBenchUsage[] =
    "usage: frame_bench [options]\n"
    "  --run DIR              the run tree's Demo folder (default: the build's run/Demo)\n"
    "  --size WxH             frame size in pixels (default 800x600)\n"
    "  --frames N             measured frames (default 200)\n"
    "  --warmup N             warm-up frames before them (default 20)\n"
    "  --step SECONDS         time step per frame (default 1/60)\n"
    "  --start SECONDS        time of the warm-up and the first measured frame (default 0)\n"
    "  --no-self-shadowing    turn self-shadowing off\n"
    "  --no-offset-mapping    turn offset mapping off\n"
    "  --no-moving-light      keep the light where its path is at the start time\n"
    "  --save N[,N...]        write these measured frames (from 0) as PNG files\n"
    "  --output PREFIX        saved frames go to PREFIX000.png, ... (default \"frame\")\n"
    "  --camera X,Y,Z,YAW,PITCH  camera position and angles (radians) instead of the start view\n"
    "  --difference           print the share of the castle's pixels where the horizon map's\n"
    "                         self-shadow term and the exact one disagree, per measured frame\n"
    "  --material N           with --difference (refused without it), count material N's\n"
    "                         surfaces only\n"
    "                         (0 brick, 1 paving, 2 stone wall)\n"
    "  --pass-timings         the live pass-timings overlay on while frames run freely (its cost)\n"
    "  --view NAME            the demo's view to draw (default lit; the console's \"view\" lists them)\n"
    "  --shadows NAME         the self-shadowing mode: horizon, near (the default) or near_far\n"
    "  --near-reach N         how far the mode marches the near field, 1..64 texels\n"
    "                         (default the mode's own: 4 for near, 8 for near_far)\n"
    "  --help                 this text\n";

namespace {

// Saved frames are numbered from 0, so parseFrameList accepts numbers up to one less than this.
constexpr int kMaxFrames = 1000000;
constexpr int kMaxSize = 16384;

bool parseSeconds(const char* text, float& value) { return parseFloatOption(text, 0, true, value); }

// Splits at the commas: "3,10" gives 3 and 10, with order and duplicates kept. The list is cleared
// first, so a second --save replaces the first instead of adding to it.
bool parseFrameList(const char* text, std::vector<int>& frames) {
  if (text == nullptr || *text == '\0') return false;
  frames.clear();
  std::string list = text;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    // After a trailing comma start equals the list's length, which substr allows; the item is then
    // empty and goes to parseIntOption like the others.
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int frame;
    if (!parseIntOption(item.c_str(), 0, kMaxFrames - 1, frame)) return false;
    frames.push_back(frame);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Exactly count comma-separated finite numbers.
bool parseNumbers(const char* text, float* values, int count) {
  if (text == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    errno = 0;
    values[i] = std::strtof(text, &end);
    // Three separate failures: no number at all, a value out of float's range (strtof sets errno,
    // hence the reset before the call), and "inf" or "nan", which strtof itself accepts.
    if (end == text || errno != 0 || !std::isfinite(values[i])) return false;
    if (i + 1 < count && *end != ',') return false;
    // After the last number this points past the terminator, but the loop ends before it is read.
    // For the earlier numbers it steps over the comma just checked.
    text = end + 1;
    if (i + 1 == count && *end != '\0') return false;
  }
  return true;
}

}  // namespace

bool parseFrameBenchOptions(int argc, const char* const* argv, FrameBenchOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    // Null when the option is the last argument; the shared error code then says the value is
    // missing rather than bad. The next argument is taken as it stands, so "--output --help" makes
    // "--help" the prefix.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true, takesValue = true;
    if (option == "--run") {
      ok = value != nullptr && *value != '\0';
      if (ok) options.settings.demoFolder = value;
    } else if (option == "--size") {
      ok = parseSizeOption(value, kMaxSize, options.settings.width, options.settings.height);
    } else if (option == "--frames") {
      ok = parseIntOption(value, 1, kMaxFrames, options.frames);
    } else if (option == "--warmup") {
      ok = parseIntOption(value, 0, kMaxFrames, options.warmUpFrames);
    } else if (option == "--step") {
      ok = parseSeconds(value, options.timeStep);
    } else if (option == "--start") {
      ok = parseSeconds(value, options.startTime);
    } else if (option == "--save") {
      ok = parseFrameList(value, options.savedFrames);
    } else if (option == "--camera") {
      // cameraGiven follows the result, because parseNumbers may have overwritten some of the five
      // values before it fails.
      ok = options.cameraGiven = parseNumbers(value, options.camera, 5);
    } else if (option == "--material") {
      // The range leaves out -1, which stays the mark for no material given and is what the check
      // after the loop relies on.
      ok = parseIntOption(value, 0, 2, options.material);
    } else if (option == "--view") {
      ok = value != nullptr;
      // An unknown name returns at once with its own message, which lists the valid names. A
      // missing value leaves ok false and gets the shared message below.
      if (ok && !findDemoView(value, &options.view)) {
        error = "unknown view \"" + std::string(value) + "\"; the views are";
        for (int v = 0; v < static_cast<int>(DemoView::Count); ++v)
          error += std::string(v ? ", " : " ") + demoViewName(static_cast<DemoView>(v));
        return false;
      }
    } else if (option == "--shadows") {
      ok = value != nullptr;
      if (ok && !findSelfShadowMode(value, &options.shadowMode)) {
        error = "unknown self-shadowing mode \"" + std::string(value) + "\"; the modes are";
        for (int m = 0; m < static_cast<int>(SelfShadowMode::Count); ++m)
          error += std::string(m ? ", " : " ") + selfShadowModeName(static_cast<SelfShadowMode>(m));
        return false;
      }
    } else if (option == "--near-reach") {
      // 0 is refused here because the struct uses it for the mode's own reach; leaving the option
      // out is how to ask for that.
      ok = parseIntOption(value, 1, 64, options.nearReach);
    } else if (option == "--output") {
      ok = value != nullptr && *value != '\0';
      if (ok) options.outputPrefix = value;
    } else {
      takesValue = false;
      if (option == "--no-self-shadowing") {
        options.settings.selfShadowing = false;
      } else if (option == "--no-offset-mapping") {
        options.settings.offsetMapping = false;
      } else if (option == "--pass-timings") {
        options.passTimings = true;
      } else if (option == "--no-moving-light") {
        options.settings.movingLight = false;
      } else if (option == "--difference") {
        options.difference = true;
      } else if (option == "--help" || option == "-h") {
        // Parsing goes on after this, so a later bad option still makes the call fail, with help
        // already set.
        options.help = true;
      } else {
        error = "unknown option \"" + option + "\"";
        return false;
      }
    }
    if (!ok) {
      error = value ? "bad value \"" + std::string(value) + "\" for " + option : "missing value for " + option;
      return false;
    }
    // Steps over the value just used, so that it is not read as an option in the next round.
    if (takesValue) ++i;
  }
  // The material only narrows the disagreement count; alone it would change
  // nothing, which looks like a measurement of that material.
  if (options.material >= 0 && !options.difference) {
    error = "--material counts only with --difference";
    return false;
  }
  // Checked only now because --save may come before --frames: "--save 250 --frames 300" is fine.
  // With the default 200 frames, 199 is the last that can be saved and 200 is refused.
  for (int frame : options.savedFrames) {
    if (frame >= options.frames) {
      error = "frame " + std::to_string(frame) + " to save is not among the " + std::to_string(options.frames) +
              " measured";
      return false;
    }
  }
  return true;
}
