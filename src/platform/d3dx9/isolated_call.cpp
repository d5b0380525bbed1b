/*
 * Runs a callable in a forked child and carries its outcome back over a pipe as one status byte
 * followed by the payload. The child goes through runChild and writeAll to _exit, while the parent
 * drains the pipe, reaps the child and looks at its exit status before it reads the reply. If the
 * pipe or the fork fails, the work runs in the calling process, without a time limit.
 */
#include "platform/d3dx9/isolated_call.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace d3dx9 {

namespace {

// A pipe may take only part of a large buffer per write, so the loop advances until all of it is
// gone.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void runChild(int fd, const std::function<bool(std::string&)>& work) {
  std::string bytes;
  char ok = work(bytes) ? 1 : 0;
  bool written = writeAll(fd, &ok, 1) && writeAll(fd, bytes.data(), bytes.size());
  _exit(written ? 0 : 1);
}

// Everything the child writes until it closes the pipe; false when the time
// runs out first.
bool readUntilClosed(int fd, std::string& out, int timeLimitSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
  char buffer[65536];
  for (;;) {
    // Recomputed each round, so interrupted polls and slow partial reads share one deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

bool runIsolated(const std::function<bool(std::string& bytes)>& work, std::string& bytes,
                 std::string& errors, int timeLimitSeconds) {
  bytes.clear();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return work(bytes);
  pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return work(bytes);
  }
  if (child == 0) {
    ::close(fds[0]);
    runChild(fds[1], work);
  }
  ::close(fds[1]);
  std::string reply;
  // The pipe is drained before waitpid; a child with more output than the pipe holds would
  // otherwise block in write and never exit.
  bool finished = readUntilClosed(fds[0], reply, timeLimitSeconds);
  ::close(fds[0]);
  if (!finished) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished) {
    errors += "error: the compiler did not finish within " + std::to_string(timeLimitSeconds) +
              " seconds\n";
    return false;
  }
  if (WIFSIGNALED(status)) {
    errors += "error: the compiler crashed on this program (signal " +
              std::to_string(WTERMSIG(status)) + ")\n";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reply.empty()) {
    errors += "error: the compiler stopped without a result\n";
    return false;
  }
  // The payload is handed back for a false result too, so text that work left in bytes survives.
  bytes = reply.substr(1);
  return reply[0] == 1;
}

}  // namespace d3dx9
