#include "platform/win32/quit_signals.h"

#include <signal.h>

#include <atomic>

namespace win32 {

namespace {

// The handler runs on whichever of the program's threads the signal finds,
// so what it shares with the others is atomic (and lock-free, which is
// what makes atomics safe in a signal handler).
std::atomic<int> quitSignals{0};
// The open box's process, 0 when none is open.
std::atomic<pid_t> boxChild{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

void onQuitSignal(int) {
  quitSignals.fetch_add(1);
  pid_t child = boxChild.load();
  if (child > 0) kill(child, SIGKILL);
}

}  // namespace

void installQuitSignals() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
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

MessageBoxChildScope::MessageBoxChildScope(pid_t child) {
  boxChild.store(child);
  // A signal before the line above found no box to close; the program is
  // ending, so the box goes now.
  if (quitSignals.load() > 0) kill(child, SIGKILL);
}

MessageBoxChildScope::~MessageBoxChildScope() { boxChild.store(0); }

}  // namespace win32
