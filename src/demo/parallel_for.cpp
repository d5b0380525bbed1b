/*
 * Spreads numbered tasks over several threads: the caller and its helpers draw numbers from one
 * shared counter until it reaches the task count, so a thread that gets short tasks simply takes
 * more of them.
 */
#include "demo/parallel_for.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

int defaultThreadCount() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

void parallelFor(int taskCount, int threadCount, const std::function<void(int task)>& run) {
  if (threadCount <= 0) threadCount = defaultThreadCount();
  if (threadCount > taskCount) threadCount = taskCount;
  std::atomic<int> next{0};
  auto work = [&] {
    for (int task = next++; task < taskCount; task = next++) run(task);
  };
  std::vector<std::thread> helpers;
  // Counts from 1 because the caller is a worker too: with threadCount 4, three helpers start.
  for (int t = 1; t < threadCount; t++) {
    // Without more threads the ones already running do all the tasks.
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}
