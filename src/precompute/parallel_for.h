// Runs the tasks 0 ... taskCount - 1 on worker threads that take the next
// task as they become free. The precomputations use it to spread rows of
// their output over the cores; each task writes its own part of the output.
//
// The workers are started on first use and kept until the process ends, so
// a short job does not pay for starting threads. Jobs from several threads
// run one after another; a task that itself calls parallelFor runs that
// inner job on its own thread.
#pragma once

#include <functional>

// threadCount 0 means one thread per core; the calling thread takes part.
void parallelFor(int taskCount, int threadCount, const std::function<void(int task)>& run);

// Told how far a long computation has come: while one is installed, every
// parallelFor job calls it with (tasks done, tasks in the job) after each
// task, from whichever thread ran the task, so it must be thread-safe.
using ProgressObserver = std::function<void(int done, int total)>;

// Installs an observer for the parallelFor jobs that start during its life.
class ScopedProgressObserver {
 public:
  // The observer must outlive this object; null silences the jobs.
  explicit ScopedProgressObserver(const ProgressObserver* observer);
  ~ScopedProgressObserver();
  ScopedProgressObserver(const ScopedProgressObserver&) = delete;
  ScopedProgressObserver& operator=(const ScopedProgressObserver&) = delete;

 private:
  const ProgressObserver* previous;
};

// The number of threads parallelFor uses for threadCount 0.
int defaultThreadCount();
