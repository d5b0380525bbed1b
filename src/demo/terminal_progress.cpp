/*
 * Prints the start, the percentage and the end of one computation on standard error. The observer
 * is installed last, once the fields report uses are set.
 */
#include "demo/terminal_progress.h"

#include <unistd.h>

#include <cstdio>

TerminalProgress::TerminalProgress(const char* file)
    : what(file),
      terminal(isatty(fileno(stderr)) != 0),
      observer([this](int done, int total) { report(done, total); }),
      installed(&observer) {
  if (terminal) {
    std::fprintf(stderr, "Computing %s:   0%%", what);
  } else {
    std::fprintf(stderr, "Computing %s ...", what);
  }
  std::fflush(stderr);
}

TerminalProgress::~TerminalProgress() {
  if (terminal) {
    std::fprintf(stderr, "\rComputing %s: done.\n", what);
  } else {
    std::fprintf(stderr, " done.\n");
  }
}

void TerminalProgress::report(int done, int total) {
  if (!terminal) return;
  // The 64-bit product keeps large counts from overflowing; 50 of 200 gives 25, and an empty job
  // counts as 100.
  int percent = total > 0 ? static_cast<int>(100LL * done / total) : 100;
  // Workers may report out of order; under the lock a late, lower percentage is dropped.
  std::lock_guard<std::mutex> lock(mutex);
  if (percent <= lastPercent) return;
  lastPercent = percent;
  std::fprintf(stderr, "\rComputing %s: %3d%%", what, percent);
  std::fflush(stderr);
}
