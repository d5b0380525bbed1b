/*
 * Turns the command line into a BakeOptions, or into an early answer: help, version, or a usage
 * error with its reason. The arguments are walked once from left to right, so the first help,
 * version or bad argument ends the walk and whatever follows is not looked at. Rules that span
 * several options, such as the size of the whole map, wait until the walk is over and the values
 * are known.
 */
#include "tools/hzbake/bake_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "image/mip_chain.h"
#include "tools/common/option_numbers.h"

// The ranges and defaults are plain text here, repeated from parseBakeOptions (4..64 directions,
// 1..4096 steps) and from the initial values in BakeOptions, so a change to one has to be made in
// both.
const char kBakeUsage[] =
    "usage: hzbake [options] HEIGHTMAP...\n"
    "       hzbake --lookup-cube FILE\n"
    "Writes one horizon map (a DDS volume, one byte per texel and direction) per height map:\n"
    "PNG (8/16-bit grey or colour), TGA or DDS (colour, DXT, L8, L16, A8L8), 2x2 to 8192x8192.\n"
    "Heights are the samples as stored: alpha, gamma and background colour are ignored, and\n"
    "colour becomes grey as (77 R + 151 G + 28 B) / 256, rounded.\n"
    "  --size WxH            output grid (default a quarter of the input, at least 1);\n"
    "                        W x H x directions at most 2147483647 (one byte each)\n"
    "  --directions N        directions, 4..64 (default 16)\n"
    "  --height-scale S      texels per height step (default 0.12; the demo's maps: brick 0.12,\n"
    "                        paving and wall 0.16)\n"
    "  --steps N             one-texel steps per ray, 1..4096 (default 256)\n"
    "  --near N              leave out samples nearer than N texels: a far-only map for a\n"
    "                        renderer that marches the near field itself (default 0, every sample)\n"
    "  --output DIR          write into DIR, made if missing (default beside each input),\n"
    "                        as STEM.hz.dds\n"
    "  --lookup-cube FILE    also write the horizon lookup cube (a DDS cube map); given\n"
    "                        without height maps, only that\n"
    "  --jobs N              threads (default every core)\n"
    "  --quiet               no progress and no summary, only errors\n"
    "  --help                this text\n"
    "  --version             the version\n";

const char kBakeVersion[] = "hzbake 1.0\n";

namespace {

constexpr int kMaxGrid = 8192;
// A horizon map is one block of the image library, whose reader takes at
// most this many bytes.
constexpr long long kMaxMapBytes = kMaxBlockBytes;
constexpr int kMaxSteps = 4096;
constexpr int kMaxJobs = 1024;

bool parseScale(const char* text, float& value) { return parseFloatOption(text, 0, false, value); }

}  // namespace

ParseResult parseBakeOptions(int argc, const char* const* argv, BakeOptions& options, std::string& error) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An empty argument and a lone "-" count as inputs, and so does everything after "--": a map
    // named -a.png is given as "-- -a.png".
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help") return ParseResult::Help;
    if (arg == "--version") return ParseResult::Version;
    if (arg == "--quiet") {
      options.quiet = true;
      continue;
    }
    // The next argument is the value even when it starts with a dash, so "--output --quiet" names
    // a folder called --quiet. At the end of argv it is null, which the message below tells apart
    // from a bad value.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok;
    if (arg == "--size") ok = parseSizeOption(value, kMaxGrid, options.width, options.height);
    else if (arg == "--directions") ok = parseIntOption(value, 4, 64, options.directions);
    else if (arg == "--height-scale") ok = parseScale(value, options.heightScale);
    else if (arg == "--steps") ok = parseIntOption(value, 1, kMaxSteps, options.steps);
    else if (arg == "--near") ok = parseFloatOption(value, 0, true, options.nearest);
    else if (arg == "--jobs") ok = parseIntOption(value, 1, kMaxJobs, options.jobs);
    else if (arg == "--output") ok = value != nullptr && *value != '\0' && ((options.outputDir = value), true);
    else if (arg == "--lookup-cube")
      ok = value != nullptr && *value != '\0' && ((options.lookupCube = value), true);
    else {
      error = "unknown option " + arg;
      return ParseResult::UsageError;
    }
    if (!ok) {
      error = value == nullptr ? arg + " needs a value" : "bad value for " + arg + ": " + value;
      return ParseResult::UsageError;
    }
    // Steps over the value just used; the options without one have already continued above.
    ++i;
  }
  if (options.inputs.empty() && options.lookupCube.empty()) {
    error = "no height map given";
    return ParseResult::UsageError;
  }
  // Widened before multiplying, since 8192 x 8192 x 64 = 4294967296 does not fit an int. Without
  // --size the product is 0 and passes, so this judges only a grid given by hand.
  const long long bytes = (long long)options.width * options.height * options.directions;
  if (bytes > kMaxMapBytes) {
    error = "--size " + std::to_string(options.width) + "x" + std::to_string(options.height) + " with " +
            std::to_string(options.directions) + " directions is " + std::to_string(bytes) +
            " bytes; a horizon map holds at most " + std::to_string(kMaxMapBytes) + " (W x H x directions)";
    return ParseResult::UsageError;
  }
  return ParseResult::Run;
}
