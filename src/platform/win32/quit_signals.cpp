#include "platform/win32/quit_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <new>

namespace win32 {

namespace {

// The handler runs on whichever of the program's threads the signal finds,
// so what it shares with the others is atomic (and lock-free, which is
// what makes atomics safe in a signal handler).
std::atomic<int> quitSignals{0};
std::atomic<bool> boxOpen{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<pid_t>::is_always_lock_free);
pid_t parentProcess = 0;
// The box child's process id, written by the child itself: a page shared
// across fork, as the parent does not learn the id from SDL.
std::atomic<std::atomic<pid_t>*> boxChild{nullptr};

void onQuitSignal(int) {
  quitSignals.fetch_add(1);
  std::atomic<pid_t>* child = boxChild.load();
  if (boxOpen.load() && child != nullptr) {
    pid_t id = child->load();
    if (id > 0) kill(id, SIGKILL);
  }
}

// Runs in every child forked while a box is open.
void inForkedChild() {
  if (!boxOpen.load()) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died before the line above took effect.
  if (getppid() != parentProcess) _exit(1);
  if (std::atomic<pid_t>* child = boxChild.load()) child->store(getpid());
}

}  // namespace

void installQuitSignals() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  parentProcess = getpid();
  void* page = mmap(nullptr, sizeof(std::atomic<pid_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page != MAP_FAILED) boxChild.store(new (page) std::atomic<pid_t>(0));
  pthread_atfork(nullptr, nullptr, inForkedChild);
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool takeQuitSignal() {
  // A signal that arrives meanwhile is counted, never lost.
  int count = quitSignals.load();
  while (count > 0 && !quitSignals.compare_exchange_weak(count, count - 1)) {
  }
  return count > 0;
}

MessageBoxChildScope::MessageBoxChildScope() {
  if (std::atomic<pid_t>* child = boxChild.load()) child->store(0);
  boxOpen.store(true);
}

MessageBoxChildScope::~MessageBoxChildScope() {
  boxOpen.store(false);
  if (std::atomic<pid_t>* child = boxChild.load()) child->store(0);
}

}  // namespace win32
