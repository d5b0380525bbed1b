// The baker's command line.
#pragma once

#include <string>
#include <vector>

struct BakeOptions {
  int width = 0, height = 0;  // 0: a quarter of the input, at least 1
  int directions = 16;
  float heightScale = 0.12f;
  int steps = 256;
  float nearest = 0;       // samples nearer than this many texels left out (a far-only map)
  std::string outputDir;   // empty: beside each input
  std::string lookupCube;  // empty: none
  int jobs = 0;            // 0: every core
  bool quiet = false;
  std::vector<std::string> inputs;
};

enum class ParseResult { Run, Help, Version, UsageError };

extern const char kBakeUsage[];
extern const char kBakeVersion[];

// Fills options from argv (defaults where an option is absent). UsageError
// comes with the reason in error: an unknown option, a missing or bad value,
// or no input.
ParseResult parseBakeOptions(int argc, const char* const* argv, BakeOptions& options, std::string& error);
