// The quit signals arrive on whichever thread the kernel picks; these cases
// send them on a thread other than the one that takes them, as SDL's and
// the driver's threads make it in the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32/quit_signals.h"
#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;

// Raises `signal` on a thread of its own, which stays alive until the
// signal has been taken, so that only the signal links the two threads.
class SignalFromAnotherThread {
 public:
  explicit SignalFromAnotherThread(int signal)
      : thread([this, signal] {
          raise(signal);
          while (!taken.load()) std::this_thread::yield();
        }) {}
  ~SignalFromAnotherThread() {
    taken.store(true);
    thread.join();
  }

 private:
  std::atomic<bool> taken{false};
  std::thread thread;
};

TEST(QuitSignalsTest, EachSignalFromAnotherThreadIsTakenOnce) {
  win32::installQuitSignals();
  while (win32::takeQuitSignal()) {
  }
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SignalFromAnotherThread sender(signal);
    EXPECT_TRUE(waitUntil([] { return win32::takeQuitSignal(); }, 30s, 1ms)) << "signal " << signal;
    EXPECT_FALSE(win32::takeQuitSignal()) << "signal " << signal << " taken twice";
  }
}

// A stand-in for the box's process: it only waits (pause is
// async-signal-safe, all a child forked here may run).
pid_t startWaitingChild() {
  pid_t child = fork();
  if (child == 0) {
    for (;;) pause();
  }
  return child;
}

// Whether the child ended by SIGKILL within the deadline; it is killed and
// reaped in any case.
bool killedBySigkill(pid_t child) {
  int status = 0;
  bool reaped = waitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 30s, 1ms);
  if (!reaped) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(QuitSignalsTest, SignalOnAnotherThreadKillsTheOpenBoxsProcess) {
  win32::installQuitSignals();
  while (win32::takeQuitSignal()) {
  }
  pid_t child = startWaitingChild();
  ASSERT_GT(child, 0);
  {
    win32::MessageBoxChildScope box(child);
    SignalFromAnotherThread sender(SIGTERM);
    EXPECT_TRUE(killedBySigkill(child)) << "the box's process still runs";
    EXPECT_TRUE(waitUntil([] { return win32::takeQuitSignal(); }, 30s, 1ms));
  }
}

// A signal that came while the box was being started, before its process
// was known, still closes it.
TEST(QuitSignalsTest, ABoxOpenedWhileAQuitIsPendingIsClosedAtOnce) {
  win32::installQuitSignals();
  while (win32::takeQuitSignal()) {
  }
  // Handled before raise returns, while no box is open; not taken yet.
  raise(SIGHUP);
  pid_t child = startWaitingChild();
  ASSERT_GT(child, 0);
  {
    win32::MessageBoxChildScope box(child);
    EXPECT_TRUE(killedBySigkill(child));
  }
  EXPECT_TRUE(win32::takeQuitSignal()) << "the signal is still the program's to take";
}

}  // namespace
