/*
 * Forks the work into a process group of its own and stays behind to wait and clean up. The signal
 * handler and the waiting code share two atomics: one names the group that signals go to, the
 * other remembers the last signal caught. Signals stay blocked from before the handlers are
 * installed until the group is recorded. The folder goes after waitpid finds no child left, and a
 * caught signal is raised again last.
 */
#include "scratch_folder.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

std::atomic<pid_t> workGroup{0};
std::atomic<int> caught{0};

extern "C" void passOn(int signal) {
  caught = signal;
  // A negative id addresses the whole group. While workGroup is still 0 nothing is sent, since
  // kill(0, ...) would signal this process's own group.
  if (const pid_t group = workGroup; group > 0) kill(-group, signal);
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

int runInScratchFolder(const std::string& program, const std::string& prefix,
                       const std::function<int(const std::string& folder)>& work) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::string folder = (fs::temp_directory_path(error) / (prefix + "XXXXXX")).string();
  if (error || mkdtemp(folder.data()) == nullptr) {
    std::fprintf(stderr, "%s: cannot make a temporary folder %s: %s\n", program.c_str(), folder.c_str(),
                 std::strerror(errno));
    return 1;
  }

  // Grandchildren left by a child that dies come to this process.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  sigset_t signals, before;
  sigemptyset(&signals);
  for (int s : kSignals) sigaddset(&signals, s);
  sigprocmask(SIG_BLOCK, &signals, &before);
  for (int s : kSignals) signal(s, passOn);
  std::fflush(stdout);  // nothing buffered twice
  const pid_t child = fork();
  if (child == 0) {
    // Signals are still blocked here, so one sent early waits and then acts with its default
    // effect on the child.
    for (int s : kSignals) signal(s, SIG_DFL);
    setpgid(0, 0);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    const int result = work(folder);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(result);
  }
  int status = 1;
  if (child > 0) {
    setpgid(child, child);  // also here, so no signal finds the group missing
    workGroup = child;
  } else {
    std::fprintf(stderr, "%s: cannot start the run: %s\n", program.c_str(), std::strerror(errno));
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);

  // Every process of the run, the child's own included, has ended when
  // there is nothing left to wait for.
  for (;;) {
    int ended;
    const pid_t pid = waitpid(-1, &ended, 0);
    if (pid < 0 && errno == EINTR) continue;
    if (pid < 0) break;
    // A child killed by SIGKILL (9) gives 128 + 9 = 137, the way a shell reports it.
    if (pid == child) status = WIFEXITED(ended) ? WEXITSTATUS(ended) : 128 + WTERMSIG(ended);
  }
  fs::remove_all(folder, error);
  if (error) {
    std::fprintf(stderr, "%s: cannot remove the temporary folder %s: %s\n", program.c_str(), folder.c_str(),
                 error.message().c_str());
  }
  if (const int signal = caught; signal != 0) {
    if (!error)
      std::fprintf(stderr, "%s: interrupted; removed the temporary folder %s\n", program.c_str(),
                   folder.c_str());
    std::fflush(stderr);
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
  return status;
}
