/*
 * Checks that parallelFor runs each task index exactly once, keeps to the thread limit and has
 * finished every task when it returns, even when jobs are nested or started from two threads at
 * once. The tasks write to atomics or to containers under a mutex, and the assertions read these
 * without a lock once the job is over. The last test installs a progress observer for one job and
 * removes it before the next.
 */
#include "precompute/parallel_for.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(ParallelForTest, RunsEveryTaskOnceWithinTheThreadLimit) {
  const struct { int tasks, threads; } cases[] = {{0, 4}, {1, 0}, {7, 3}, {1000, 0}, {50, 1}, {3, 64}};
  for (const auto& c : cases) {
    std::vector<std::atomic<int>> runs(c.tasks);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    parallelFor(c.tasks, c.threads, [&](int task) {
      runs[task]++;
      std::lock_guard<std::mutex> lock(mutex);
      threads.insert(std::this_thread::get_id());
    });
    for (int t = 0; t < c.tasks; t++) ASSERT_EQ(runs[t], 1) << c.tasks << " tasks, task " << t;
    int limit = c.threads > 0 ? c.threads : defaultThreadCount();
    EXPECT_LE(static_cast<int>(threads.size()), limit);
    // A limit of one means the calling thread does the work itself. With zero tasks the set is
    // empty, so begin() must not be dereferenced.
    if (c.threads == 1 && c.tasks > 0) {
      EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
    }
  }
}

TEST(ParallelForTest, NestedAndConcurrentJobsComplete) {
  std::atomic<int> inner{0};
  parallelFor(8, 4, [&](int) { parallelFor(10, 4, [&](int) { inner++; }); });
  EXPECT_EQ(inner, 80);

  std::atomic<int> total{0};
  auto job = [&] {
    for (int round = 0; round < 20; round++) parallelFor(16, 3, [&](int) { total++; });
  };
  std::thread other(job);
  job();
  other.join();
  EXPECT_EQ(total, 2 * 20 * 16);
}

TEST(ProgressObserver, SeesEveryTaskOfTheJobOnceAndNothingAfterwards) {
  std::mutex mutex;
  std::vector<int> seen;
  int totals = 0;
  const ProgressObserver observer = [&](int done, int total) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back(done);
    if (total == 64) totals++;
  };
  {
    ScopedProgressObserver installed(&observer);
    parallelFor(64, 4, [](int task) {
      // Jobs started by a task are not counted as the outer job's progress.
      parallelFor(3, 2, [task](int) { (void)task; });
    });
  }
  parallelFor(10, 4, [](int) {});  // after the observer is gone
  ASSERT_EQ(seen.size(), 64u);
  EXPECT_EQ(totals, 64);
  // Threads may report out of order, so the counts are sorted before they are compared with 1 to
  // 64.
  std::sort(seen.begin(), seen.end());
  for (int i = 0; i < 64; i++) EXPECT_EQ(seen[i], i + 1);
}

}  // namespace
