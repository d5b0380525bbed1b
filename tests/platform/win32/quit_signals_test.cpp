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

TEST(QuitSignalsTest, SignalOnAnotherThreadKillsTheOpenBoxsChild) {
  win32::installQuitSignals();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child;
  bool reaped = false;
  {
    win32::MessageBoxChildScope box;
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The fork handlers have recorded this process by now.
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(2);
      for (;;) pause();
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    SignalFromAnotherThread sender(SIGTERM);
    int status = 0;
    reaped = waitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 30s, 1ms);
    EXPECT_TRUE(reaped) << "the box's child still runs";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    EXPECT_TRUE(waitUntil([] { return win32::takeQuitSignal(); }, 30s, 1ms));
  }
  close(ready[0]);
  close(ready[1]);
  if (!reaped) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}

}  // namespace
