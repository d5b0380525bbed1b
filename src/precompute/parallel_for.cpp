/*
 * Hands out task indices from one shared atomic counter to the calling thread and to parked
 * workers. parallelFor settles the thread count, runs one-thread and nested jobs inline, and
 * passes the rest to the pool, which publishes the job under a mutex, wakes helpers, works through
 * the job on the caller's thread as well and then waits for the helpers. A per-thread flag marks
 * code running inside a pooled task.
 */
#include "precompute/parallel_for.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

thread_local bool insideTask = false;

class WorkerPool {
 public:
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers) worker.join();
  }

  void run(int taskCount, int threadCount, const std::function<void(int)>& task) {
    std::lock_guard<std::mutex> oneJobAtATime(jobMutex);
    std::unique_lock<std::mutex> lock(mutex);
    // New workers block on the mutex held here, so they first see the job once its fields are
    // complete.
    startWorkers(threadCount - 1);
    job = &task;
    jobTasks = taskCount;
    next = 0;
    helpersWanted = threadCount - 1;
    generation++;
    lock.unlock();
    wake.notify_all();

    work(task, taskCount);

    lock.lock();
    helpersWanted = 0;  // latecomers find nothing left to join
    // The task object belongs to the caller, so run must not return while a helper can still call
    // it; with helpersWanted at zero, active can only fall.
    finished.wait(lock, [this] { return active == 0; });
    job = nullptr;
  }

 private:
  void startWorkers(int count) {
    while (static_cast<int>(workers.size()) < count) {
      // Without more threads the ones already running do all the tasks.
      try {
        workers.emplace_back([this] { serve(); });
      } catch (const std::system_error&) {
        return;
      }
    }
  }

  void work(const std::function<void(int)>& task, int taskCount) {
    insideTask = true;
    // Each thread overshoots once before it stops: 5 tasks shared by 3 threads leave next at 8.
    for (int t = next++; t < taskCount; t = next++) task(t);
    insideTask = false;
  }

  void serve() {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // seen keeps a worker from joining one job twice, and helpersWanted caps the helpers when an
      // earlier job left more workers: with 7 parked and threadCount 3, two join.
      wake.wait(lock, [&] { return stopping || (generation != seen && helpersWanted > 0); });
      if (stopping) return;
      seen = generation;
      helpersWanted--;
      active++;
      const std::function<void(int)>& task = *job;
      const int taskCount = jobTasks;
      lock.unlock();
      work(task, taskCount);
      lock.lock();
      if (--active == 0) finished.notify_all();
    }
  }

  std::mutex jobMutex;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable finished;
  std::vector<std::thread> workers;
  const std::function<void(int)>* job = nullptr;
  int jobTasks = 0;
  std::atomic<int> next{0};
  int helpersWanted = 0;
  int active = 0;
  std::uint64_t generation = 0;
  bool stopping = false;
};

std::atomic<const ProgressObserver*> progressObserver{nullptr};

}  // namespace

ScopedProgressObserver::ScopedProgressObserver(const ProgressObserver* observer)
    : previous(progressObserver.exchange(observer)) {}

ScopedProgressObserver::~ScopedProgressObserver() { progressObserver.store(previous); }

int defaultThreadCount() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

void parallelFor(int taskCount, int threadCount, const std::function<void(int task)>& run) {
  if (const ProgressObserver* observer = progressObserver.load(); observer != nullptr && !insideTask) {
    std::atomic<int> done{0};
    const std::function<void(int)> observed = [&](int task) {
      run(task);
      (*observer)(++done, taskCount);
    };
    // The observer follows this job alone, not the jobs its tasks start.
    ScopedProgressObserver quiet(nullptr);
    parallelFor(taskCount, threadCount, observed);
    return;
  }
  if (threadCount <= 0) threadCount = defaultThreadCount();
  if (threadCount > taskCount) threadCount = taskCount;
  // A nested job must stay inline: the outer run holds jobMutex until its tasks end, so waiting
  // for it here would deadlock.
  if (threadCount <= 1 || insideTask) {
    for (int t = 0; t < taskCount; t++) run(t);
    return;
  }
  static WorkerPool pool;
  pool.run(taskCount, threadCount, run);
}
