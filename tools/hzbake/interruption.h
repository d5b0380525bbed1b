// Ctrl+C, SIGTERM and SIGHUP during a run of the baker: the unfinished
// outputs are removed, standard error says what was kept and what was
// removed, and the process ends by the signal (a shell's status 128 + its
// number: 130 for Ctrl+C). A thread of its own takes the signals, so the
// report is ordinary code, and it holds the writers' commit lock while it
// works, so every output counts as either kept or removed.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/hzbake/bake_job.h"

class Interruption {
 public:
  // Blocks the signals in this thread and every thread started after it:
  // construct it before any other. stopOutput runs first on a signal and
  // keeps the run's own output from writing any more.
  Interruption(int writers, std::function<void()> stopOutput);
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;
  // Ends the watching thread; the signals stay blocked.
  ~Interruption();

  // The watch of writer 0 ... writers - 1, for bakeFile and writeLookupCube.
  const WriteWatch* watchFor(int writer) const { return &watches_[writer]; }

 private:
  void watch();
  void reportAndEnd(int signal);

  std::mutex commit_;
  std::vector<std::string> writing_;  // each writer's temporary file, or empty
  std::vector<std::string> kept_;     // the outputs renamed into place
  std::vector<WriteWatch> watches_;
  std::function<void()> stopOutput_;
  std::atomic<bool> stopping_{false};
  std::thread watcher_;
};
