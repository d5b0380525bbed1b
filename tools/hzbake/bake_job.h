// Baking one height map into its horizon map file, and writing the lookup
// cube: each output is written under a temporary name beside it and renamed
// into place, so no failed or interrupted run leaves a partial file under an
// output name.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "precompute/parallel_for.h"
#include "tools/hzbake/bake_options.h"

// Where the horizon map of input goes: outputDir (or the input's folder)
// with the input's stem and ".hz.dds".
std::string outputPathFor(const std::string& input, const std::string& outputDir);

// How a run that can be interrupted follows one writer's outputs: it is
// told each temporary file before it exists, and whether the output was
// renamed into place (kept) or its temporary removed. commit is held from
// just before the rename until ended has been told, so that whoever holds
// it sees every output either finished or unfinished.
struct WriteWatch {
  std::function<void(const std::string& temporaryPath)> started;
  std::function<void(bool kept)> ended;  // called with commit held
  std::mutex* commit = nullptr;
};

// Told after each row of the output (one direction's row of W texels) is
// baked, from the thread that baked it: W, and the rows done and in all of
// this file.
using RowObserver = std::function<void(int texels, int rowsDone, int rows)>;

struct BakeResult {
  bool ok = false;
  std::string reason;                    // why not, when not ok
  int width = 0, height = 0, depth = 0;  // the horizon map's size
};

// Reads input, bakes with the options (threads as given), writes output.
// rows and watch may be null.
BakeResult bakeFile(const std::string& input, const std::string& output, const BakeOptions& options, int threads,
                    const RowObserver* rows, const WriteWatch* watch);

// The lookup cube the demo builds (faces of 256 x 256), as a DDS cube map
// of 24-bit texels: blue 0, green the azimuth, red the elevation's sine.
bool writeLookupCube(const std::string& path, const WriteWatch* watch, std::string& reason);
