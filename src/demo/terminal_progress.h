// The progress of a long precomputation on standard error: which cache file
// is being computed and, on a terminal, how far it has come, updated in
// place; a log gets one line per file. It watches the precompute workers
// for as long as it lives.
#pragma once

#include <mutex>

#include "precompute/parallel_for.h"

class TerminalProgress {
 public:
  // Says that `file` is being computed; the destructor says it is done.
  explicit TerminalProgress(const char* file);
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

 private:
  // Called from the worker threads.
  void report(int done, int total);

  const char* what;
  bool terminal;
  std::mutex mutex;
  int lastPercent = 0;
  ProgressObserver observer;
  ScopedProgressObserver installed;
};
