// The horizon-map baker side by side in one run: 100 distinct 256 x 256
// height maps and 10 of 2048 x 2048 (output a quarter of the input, 16
// directions, 256 steps), end to end (the hzbake program reading the PNG
// files, baking and writing) on every core and on one, then the kernel
// alone on every core, on one, and in its plain form. Files per second and
// samples per second (output texels x directions x steps, the work of the
// plain march). The load average is printed before and after, since the
// machine may be shared.
// Run: build/bench/bench_hzbake [--repeat N] [--plain-files N]
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/image_buffer.h"
#include "image/volume_buffer.h"
#include "precompute/horizon_map.h"
#include "precompute/parallel_for.h"
#include "support/reference_horizon_map.h"
#include "scratch_folder.h"
#include "tools/common/option_numbers.h"

// Times the baker as a separate process and its kernel by direct calls, on the same generated
// height maps. measure() writes each map to a PNG file for runBaker() and keeps its bytes in
// memory for the kernel runs, so both forms get equal input. Each round then times every variant
// on each set and hands the elapsed seconds to row(), which turns them into rates. main() reads
// the options and runs measure() inside a scratch folder that holds the inputs and the output.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kDirections = 16;
constexpr int kSteps = 256;

// A tileable height map with bricks, mortar and grain; seed makes it distinct.
std::vector<unsigned char> brickHeights(int size, unsigned seed) {
  std::vector<unsigned char> bytes(size_t(size) * size);
  // Unsigned arithmetic wraps by definition, so any seed is valid and the same seed gives the same
  // map everywhere.
  unsigned state = seed * 2654435761u + 1;
  // Eight rows of bricks fit the height and four bricks, each twice as wide as high, the width;
  // that even division is what makes the map tile. Size 256 gives bricks of 64 x 32.
  const int brick = size / 8;
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      state = state * 1103515245u + 12345u;
      int grain = (state >> 16) % 24;
      // Odd rows are shifted by half a brick's length. At size 256 the mortar is 32 / 10 + 1 = 4
      // texels wide, and in the second row it starts at x = 32.
      bool mortar = y % brick < brick / 10 + 1 || (x + (y / brick % 2) * brick) % (2 * brick) < brick / 10 + 1;
      // Grain is 0..23, so mortar lies in 30..53 and brick in 200..223, both within a byte.
      bytes[size_t(y) * size + x] = static_cast<unsigned char>(mortar ? 30 + grain : 200 + grain);
    }
  }
  return bytes;
}

bool writeGrayPng(const std::string& path, const std::vector<unsigned char>& bytes, int size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; y++) png_write_row(png, const_cast<unsigned char*>(&bytes[size_t(y) * size]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // fclose writes out what is still buffered, so a full disk may show only here.
  return std::fclose(file) == 0;
}

double now() {
  // The clock's origin is arbitrary; only differences between two calls mean anything.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string line;
  // If the file cannot be read the line stays empty, and the report goes on without it.
  std::getline(in, line);
  return line;
}

// With jobs at 0 the option is left out and the program chooses its own thread count. Returns the
// exit status, or -1 if the program could not be started or did not exit normally.
int runBaker(const std::vector<std::string>& inputs, const std::string& outputDir, int jobs) {
  std::vector<std::string> args = {HD_HZBAKE, "--quiet", "--output", outputDir};
  if (jobs > 0) {
    args.push_back("--jobs");
    args.push_back(std::to_string(jobs));
  }
  args.insert(args.end(), inputs.begin(), inputs.end());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // These pointers lead into the strings of args, which must not change or go away before the
  // spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  // Takes argv[0] as a path, without searching PATH, and passes this process's environment on.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status;
  // Waiting here makes the caller's time cover the whole life of the process, its start included.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// samples is the total for all files of the row, not for one.
void row(const char* what, int size, const char* threads, int files, double samples, double seconds) {
  std::printf("%-22s %5d² %-9s %5d files %9.3f s %10.1f files/s %10.3g samples/s\n", what, size, threads, files,
              seconds, files / seconds, samples / seconds);
  std::fflush(stdout);
}

const char kUsage[] =
    "usage: bench_hzbake [--repeat N] [--plain-files N]\n"
    "Bakes 100 height maps of 256x256 and 10 of 2048x2048 with hzbake on every core and on\n"
    "one, then the kernel alone, fast and plain; prints files and samples per second.\n"
    "  --repeat N        rounds, 1..100 (default 2)\n"
    "  --plain-files N   maps of each size for the plain kernel, 1..100 (default 3)\n"
    "  --help            this text\n";

// The whole measurement, its files in scratch.
int measure(const std::string& scratch, int repeat, int plainFiles) {
  fs::create_directory(scratch + "/out");

  struct Set {
    int size, count;
    std::vector<std::string> paths;
    std::vector<std::vector<unsigned char>> heights;
  } sets[] = {{256, 100, {}, {}}, {2048, 10, {}, {}}};
  for (Set& set : sets) {
    for (int i = 0; i < set.count; i++) {
      // The seeds run from 256000 to 256099 and from 2048000 to 2048009, so no two maps share one.
      set.heights.push_back(brickHeights(set.size, unsigned(set.size * 1000 + i)));
      set.paths.push_back(scratch + "/map" + std::to_string(set.size) + "_" + std::to_string(i) + ".png");
      if (!writeGrayPng(set.paths.back(), set.heights.back(), set.size)) return 1;
    }
  }

  std::printf("cores: %d; load average before: %s\n", defaultThreadCount(), loadAverage().c_str());
  for (int round = 0; round < repeat; round++) {
    std::printf("-- run %d\n", round + 1);
    for (Set& set : sets) {
      const int out = set.size / 4;
      // In double, because the totals outgrow 32 bits: a 2048 map has 512 x 512 x 16 x 256 =
      // 1073741824 samples, and ten of them about 1.07e10.
      const double samplesPerFile = double(out) * out * kDirections * kSteps;
      for (int jobs : {0, 1}) {
        double start = now();
        if (runBaker(set.paths, scratch + "/out", jobs) != 0) {
          std::fprintf(stderr, "hzbake failed\n");
          return 1;
        }
        row("end to end (hzbake)", set.size, jobs == 0 ? "all cores" : "one core", set.count,
            samplesPerFile * set.count, now() - start);
      }
      // As with jobs, 0 stands for every core and 1 for a single one.
      for (int threads : {0, 1}) {
        double start = now();
        for (const std::vector<unsigned char>& h : set.heights) {
          ImageBuffer image;
          // setPixels gets a fresh malloc block for each map, so set.heights stays unchanged for
          // later rounds. The copy is part of the measured time.
          auto* block = static_cast<unsigned char*>(std::malloc(h.size()));
          std::memcpy(block, h.data(), h.size());
          image.setPixels(block, set.size, set.size, FORMAT_I8, true, false);
          VolumeBuffer map;
          computeHorizonMap(map, image, out, out, kDirections, 0.12f, threads);
        }
        row("kernel, fast", set.size, threads == 0 ? "all cores" : "one core", set.count,
            samplesPerFile * set.count, now() - start);
      }
      // Limits the slow form to a few maps, and never more than the set has: with 100 asked for,
      // the large set still runs 10. Its rates use this smaller count.
      const int plain = std::min(plainFiles, set.count);
      double start = now();
      // One output buffer serves all the maps, each overwriting the last.
      std::vector<unsigned char> bytes(size_t(out) * out * kDirections);
      for (int i = 0; i < plain; i++) {
        referenceHorizonMap(bytes.data(), set.heights[i].data(), set.size, set.size, out, out, kDirections,
                            0.12f);
      }
      row("kernel, plain", set.size, "one core", plain, samplesPerFile * plain, now() - start);
    }
  }
  std::printf("load average after: %s\n", loadAverage().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 2, plainFiles = 3;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    int* target = arg == "--repeat" ? &repeat : arg == "--plain-files" ? &plainFiles : nullptr;
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    std::string problem;
    // The tests go in this order so that target and value are known not to be null by the time the
    // number is parsed into *target.
    if (target == nullptr) problem = "unknown argument " + arg;
    else if (value == nullptr) problem = arg + " needs a value";
    else if (!parseIntOption(value, 1, 100, *target)) problem = "bad value for " + arg + ": " + value;
    if (!problem.empty()) {
      std::fprintf(stderr, "bench_hzbake: %s\n%s", problem.c_str(), kUsage);
      return 2;
    }
    // Steps over the value just used, as the loop itself advances only past the option.
    i++;
  }
  return runInScratchFolder("bench_hzbake", "hzbake-bench-",
                            [&](const std::string& scratch) { return measure(scratch, repeat, plainFiles); });
}
