// hzbake [options] HEIGHTMAP...: horizon maps for other people's height
// maps. Many files are baked side by side, one per thread; fewer files than
// threads are baked one after another with every thread on each.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "precompute/parallel_for.h"
#include "tools/hzbake/bake_job.h"
#include "tools/hzbake/bake_options.h"
#include "tools/hzbake/interruption.h"
#include "tools/hzbake/output_folder.h"

namespace {

struct FileState {
  std::string input, output;
  // Atomic because the baking threads write them while the display thread reads. rows stays 0
  // until the first row is reported.
  std::atomic<int> rowsDone{0}, rows{0};
  std::string duplicateOf;  // another input writes the same output
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rounds down, so the bar is full only at the very end: 0.99 of 20 gives 19 marks. The clamp keeps
// both string lengths from going negative.
std::string bar(double fraction, int width) {
  int filled = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * width);
  return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
}

}  // namespace

// Parses, bakes the files with a pool of workers, then writes the lookup cube and the summary. The
// exit status is 0 for success, 1 when a file, the cube or the output folder failed, and 2 for a
// bad command line.
int main(int argc, char** argv) {
  BakeOptions options;
  std::string error;
  switch (parseBakeOptions(argc, argv, options, error)) {
    case ParseResult::Help:
      std::fputs(kBakeUsage, stdout);
      return 0;
    case ParseResult::Version:
      std::fputs(kBakeVersion, stdout);
      return 0;
    case ParseResult::UsageError:
      std::fprintf(stderr, "hzbake: %s\n%s", error.c_str(), kBakeUsage);
      return 2;
    case ParseResult::Run:
      break;
  }

  // Settled before any baking, so that an unusable folder ends the run at once instead of failing
  // every file.
  if (!options.outputDir.empty()) {
    std::string reason;
    if (!makeOutputFolder(options.outputDir, reason)) {
      std::fprintf(stderr, "hzbake: %s\n", reason.c_str());
      return 1;
    }
  }

  const int jobs = options.jobs > 0 ? options.jobs : defaultThreadCount();
  const int fileCount = static_cast<int>(options.inputs.size());
  // With 8 jobs, 20 files run on 8 workers of one kernel thread each, while 3 files run on one
  // worker that gives each file 8 threads.
  const bool sideBySide = fileCount >= jobs && jobs > 1;
  const int workers = sideBySide ? jobs : 1;
  const int kernelThreads = sideBySide ? 1 : jobs;

  const bool terminal = !options.quiet && isatty(STDOUT_FILENO);
  const bool lines = !options.quiet && !terminal;
  std::mutex outputMutex;
  // Before any thread: the watcher of the signals, one writer per worker
  // and one for the lookup cube. On a signal, nothing more is printed.
  Interruption interruption(workers + 1, [&] {
    // Never unlocked: whoever wants to print waits until the process ends. The commit lock is
    // already held at this point, so no thread may wait for that lock while holding outputMutex,
    // or the two would deadlock.
    outputMutex.lock();
    if (terminal) std::fputs("\r\033[K", stdout), std::fflush(stdout);
  });

  // Sized once and not grown afterwards: the atomics make FileState immovable, and the workers
  // keep references into the vector.
  std::vector<FileState> files(fileCount);
  std::map<std::string, int> firstWriter;
  for (int i = 0; i < fileCount; ++i) {
    files[i].input = options.inputs[i];
    files[i].output = outputPathFor(files[i].input, options.outputDir);
    // emplace leaves an existing entry alone, so the first input keeps the output and later ones
    // point to it. With --output out, a/brick.png and b/brick.png both lead to out/brick.hz.dds.
    auto [at, fresh] = firstWriter.emplace(files[i].output, i);
    if (!fresh) files[i].duplicateOf = files[at->second].input;
  }

  std::atomic<int> next{0}, done{0}, failed{0};
  std::atomic<long long> texels{0};       // of the files baked and written
  std::atomic<long long> rowTexels{0};    // of every row baked so far
  // Guarded by outputMutex; -1 marks a worker without a file.
  std::vector<int> current(workers, -1);  // the file each worker bakes
  const auto start = std::chrono::steady_clock::now();

  auto report = [&](const FileState& file, const BakeResult& result, double seconds) {
    std::lock_guard<std::mutex> lock(outputMutex);
    if (!result.ok) {
      if (terminal) std::fputs("\r\033[K", stdout), std::fflush(stdout);
      std::fprintf(stderr, "hzbake: %s: %s\n", file.input.c_str(), result.reason.c_str());
    } else if (lines) {
      std::printf("%s -> %s (%d x %d x %d) in %.3f s\n", file.input.c_str(), file.output.c_str(), result.width,
                  result.height, result.depth, seconds);
      std::fflush(stdout);
    }
  };

  auto work = [&](int worker) {
    // Each fetch of next hands an index to one worker only, so a free worker takes the next file
    // whatever the others are doing.
    for (int i = next++; i < fileCount; i = next++) {
      FileState& file = files[i];
      {
        std::lock_guard<std::mutex> lock(outputMutex);
        current[worker] = i;
      }
      const RowObserver observer = [&file, &rowTexels](int rowWidth, int rowsDone, int rows) {
        rowTexels += rowWidth;
        file.rows = rows;
        // Keeps the highest count when reports arrive out of order: if 7 is stored, a late 5
        // changes nothing. A failed exchange reloads seen, so the loop ends once this count or a
        // higher one is in place.
        int seen = file.rowsDone.load();
        while (rowsDone > seen && !file.rowsDone.compare_exchange_weak(seen, rowsDone)) {
        }
      };
      const auto fileStart = std::chrono::steady_clock::now();
      BakeResult result;
      if (!file.duplicateOf.empty()) {
        result.reason = "not written: " + file.duplicateOf + " has the same output " + file.output;
      } else {
        // The observer is passed only for a terminal, as the live display is the sole reader of
        // the row counts; the summary uses texels instead.
        result = bakeFile(file.input, file.output, options, kernelThreads, terminal ? &observer : nullptr,
                          interruption.watchFor(worker));
      }
      if (result.ok) texels += (long long)result.width * result.height * result.depth;
      else failed++;
      done++;
      report(file, result, secondsSince(fileStart));
    }
    std::lock_guard<std::mutex> lock(outputMutex);
    current[worker] = -1;
  };

  std::vector<std::thread> threads;
  // Starts at 1 because the main thread serves as worker 0 below.
  for (int w = 1; w < workers; ++w) threads.emplace_back(work, w);
  std::atomic<bool> finished{false};
  std::thread display;
  if (terminal && fileCount > 0) {
    display = std::thread([&] {
      while (!finished) {
        {
          std::lock_guard<std::mutex> lock(outputMutex);
          // The floor keeps the rate from dividing by zero in the first instant.
          const double seconds = std::max(secondsSince(start), 1e-6);
          std::string line = "\r\033[K" + bar(double(done) / fileCount, 20) + " " + std::to_string(done) + "/" +
                             std::to_string(fileCount) + " files, ";
          // Rows as they finish, so that the first file shows a rate too.
          char rate[64];
          std::snprintf(rate, sizeof rate, "%.3g texels/s", double(rowTexels) / seconds);
          line += rate;
          int shown = -1;
          // The busy worker with the highest number wins: {4, -1, 6} shows file 6, {4, -1, -1}
          // shows file 4, and all -1 shows none.
          for (int f : current) shown = f >= 0 ? f : shown;
          if (shown >= 0) {
            const FileState& file = files[shown];
            const int rows = file.rows;
            line += "  " + file.input + " " + bar(rows > 0 ? double(file.rowsDone) / rows : 0, 10);
          }
          std::fputs(line.c_str(), stdout);
          std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  work(0);
  for (std::thread& t : threads) t.join();
  // Set only after the workers are joined; the display may sleep up to 100 ms before seeing it.
  // Joining it before the summary keeps a late progress line from being drawn over that.
  finished = true;
  if (display.joinable()) display.join();

  int status = failed > 0 ? 1 : 0;
  bool cubeWritten = false;
  if (!options.lookupCube.empty()) {
    std::string reason;
    // Uses the extra watch, number workers, made by the + 1 above. The cube is attempted even if
    // some files failed.
    cubeWritten = writeLookupCube(options.lookupCube, interruption.watchFor(workers), reason);
    if (!cubeWritten) {
      std::lock_guard<std::mutex> lock(outputMutex);
      std::fprintf(stderr, "hzbake: %s\n", reason.c_str());
      status = 1;
    }
  }
  if (!options.quiet) {
    std::lock_guard<std::mutex> lock(outputMutex);
    const double seconds = std::max(secondsSince(start), 1e-6);
    if (terminal) std::fputs("\r\033[K", stdout);
    if (fileCount > 0) {
      std::printf("%d of %d baked, %d failed, in %.3f s (%.1f files/s, %.3g texels/s)\n",
                  fileCount - int(failed), fileCount, int(failed), seconds, (fileCount - failed) / seconds,
                  double(texels) / seconds);
    }
    if (cubeWritten) std::printf("lookup cube written to %s\n", options.lookupCube.c_str());
    std::fflush(stdout);
  }
  return status;
}
