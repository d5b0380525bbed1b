// Baking one height map into its horizon map file, and writing the lookup
// cube: each output is written under a temporary name beside it and renamed
// into place, so no failed or interrupted run leaves a partial file under an
// output name.
#pragma once

#include <functional>
#include <string>

#include "precompute/parallel_for.h"
#include "tools/hzbake/bake_options.h"

// Where the horizon map of input goes: outputDir (or the input's folder)
// with the input's stem and ".hz.dds".
std::string outputPathFor(const std::string& input, const std::string& outputDir);

// Told the temporary file being written (registered before it exists) and
// null once it is renamed or removed, so that a signal handler can remove it.
using TemporaryTracker = std::function<void(const char* temporaryPath)>;

struct BakeResult {
  bool ok = false;
  std::string reason;   // why not, when not ok
  int width = 0, height = 0, depth = 0;  // the horizon map's size
};

// Reads input, bakes with the options (threads as given), writes output.
BakeResult bakeFile(const std::string& input, const std::string& output, const BakeOptions& options,
                    int threads, const ProgressObserver* progress, const TemporaryTracker& tracker);

// The lookup cube the demo builds (faces of 256 x 256), as a DDS cube map
// of 24-bit texels: blue 0, green the azimuth, red the elevation's sine.
bool writeLookupCube(const std::string& path, const TemporaryTracker& tracker, std::string& reason);
