#include "platform/win32/quit_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>

namespace win32 {

namespace {

volatile sig_atomic_t quitSignals = 0;
volatile sig_atomic_t boxOpen = 0;
pid_t parentProcess = 0;
// The box child's process id, written by the child itself: a page shared
// across fork, as the parent does not learn the id from SDL.
volatile pid_t* boxChild = nullptr;

void onQuitSignal(int) {
  quitSignals = quitSignals + 1;
  if (boxOpen && boxChild != nullptr && *boxChild > 0) kill(*boxChild, SIGKILL);
}

// Runs in every child forked while a box is open.
void inForkedChild() {
  if (!boxOpen) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died before the line above took effect.
  if (getppid() != parentProcess) _exit(1);
  if (boxChild != nullptr) *boxChild = getpid();
}

}  // namespace

void installQuitSignals() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  parentProcess = getpid();
  void* page = mmap(nullptr, sizeof(pid_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page != MAP_FAILED) boxChild = static_cast<volatile pid_t*>(page);
  pthread_atfork(nullptr, nullptr, inForkedChild);
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool takeQuitSignal() {
  if (quitSignals == 0) return false;
  quitSignals = quitSignals - 1;
  return true;
}

MessageBoxChildScope::MessageBoxChildScope() {
  if (boxChild != nullptr) *boxChild = 0;
  boxOpen = 1;
}

MessageBoxChildScope::~MessageBoxChildScope() {
  boxOpen = 0;
  if (boxChild != nullptr) *boxChild = 0;
}

}  // namespace win32
