/*
 * Runs a helper program as a child process and exchanges messages with it over one socket pair.
 * call() starts the helper when none is running, sends the request and reads the reply; after a
 * failure it stops the helper, so that the next call starts a new one. serveIsolatedCalls() is the
 * loop at the other end, reading requests and writing replies in the same framing. child_ and
 * socket_ are set and reset together, and call() and the destructor hold the mutex while they use
 * them.
 */
#include "platform/d3dx9/isolated_call.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

extern char** environ;

namespace d3dx9 {
namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds only: with 0.9 ms left the result is 0, which callers take as expired. The
// upper bound keeps the cast to int in range.
int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : left > 1000000 ? 1000000 : static_cast<int>(left);
}

// Waits until fd is ready for events; false at the deadline or on a
// hang-up without data.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    int left = millisecondsLeft(deadline);
    if (left == 0) return false;
    pollfd p{fd, events, 0};
    int ready = ::poll(&p, 1, left);
    // An interrupted poll goes round again with the time recomputed from the fixed deadline, so
    // signals do not lengthen the wait.
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

bool sendAll(int fd, const char* data, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    if (!waitFor(fd, POLLOUT, deadline)) return false;
    // Without MSG_NOSIGNAL, writing to a helper that has died would raise SIGPIPE, whose default
    // action ends this process; here it is an ordinary failure.
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// 0 when all bytes came, 1 when the peer closed first, 2 at the deadline
// or on an error.
int receiveAll(int fd, char* data, std::size_t size, Clock::time_point deadline) {
  // A size of 0 returns 0 at once, so an empty reply counts as received.
  while (size > 0) {
    if (!waitFor(fd, POLLIN, deadline)) return 2;
    ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return 2;
    if (n == 0) return 1;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// The helper's standard streams are blocking pipes or sockets.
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

bool readAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Every message is its length (8 bytes, little-endian) and its bytes.
void lengthBytes(std::uint64_t length, char out[8]) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
}

std::uint64_t lengthOf(const char in[8]) {
  std::uint64_t length = 0;
  // The step through unsigned char matters: where char is signed, a byte 0xFF would widen to all
  // ones and spoil the higher bytes.
  for (int i = 0; i < 8; ++i) length |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  return length;
}

// No reply is larger than this; a longer length is a damaged stream.
constexpr std::uint64_t kMaxMessage = 1ull << 30;

}  // namespace

IsolatedWorker::~IsolatedWorker() {
  std::lock_guard<std::mutex> lock(mutex_);
  stop(true);
}

bool IsolatedWorker::start() {
  int pair[2];
  // Both ends are close-on-exec, but the copies dup2 makes on the helper's descriptors 0 and 1 do
  // not inherit that flag, so they survive the exec.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
  // Nothing else of this process's (its display connection, its files)
  // reaches the helper.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  char* argv[] = {program_.data(), nullptr};
  pid_t child = -1;
  int failed = ::posix_spawn(&child, program_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pair[1]);
  // The parent's copy of the helper's end is closed by now; while it stayed open, the helper's
  // death would not show as end of stream.
  if (failed != 0) {
    ::close(pair[0]);
    return false;
  }
  child_ = child;
  socket_ = pair[0];
  return true;
}

int IsolatedWorker::stop(bool kill) {
  int status = 0;
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  if (child_ > 0) {
    // Its input closed, a helper that is not stuck ends by itself.
    if (kill) ::kill(child_, SIGKILL);
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  child_ = -1;
  return status;
}

IsolatedWorker::Result IsolatedWorker::call(const std::string& request, std::string& reply, std::string& errors,
                                            int timeLimitSeconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  reply.clear();
  if (child_ < 0 && !start()) return Result::Unavailable;
  auto deadline = Clock::now() + std::chrono::seconds(timeLimitSeconds);
  char length[8];
  lengthBytes(request.size(), length);
  // Stays 2 when sending fails, so that case takes the failure path too.
  int received = 2;
  if (sendAll(socket_, length, 8, deadline) && sendAll(socket_, request.data(), request.size(), deadline)) {
    received = receiveAll(socket_, length, 8, deadline);
    std::uint64_t size = received == 0 ? lengthOf(length) : 0;
    // A length beyond the bound is handled like a closed stream, before resize() could try to
    // allocate it.
    if (received == 0 && size > kMaxMessage) received = 1;
    if (received == 0) {
      reply.resize(size);
      received = receiveAll(socket_, reply.data(), size, deadline);
    }
  }
  if (received == 0) return Result::Replied;
  reply.clear();
  bool timedOut = received == 2 && millisecondsLeft(deadline) == 0;
  // A helper that ended shows why (killing it then changes nothing); one
  // that is still there is killed.
  int status = stop(true);
  // SIGKILL is left out of the crash case because stop(true) sends it itself; a segmentation
  // fault, signal 11 on Linux, is reported as a crash.
  if (timedOut) {
    errors += "error: the compiler did not finish within " + std::to_string(timeLimitSeconds) + " seconds\n";
  } else if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL) {
    errors += "error: the compiler crashed on this program (signal " + std::to_string(WTERMSIG(status)) + ")\n";
  } else {
    errors += "error: the compiler stopped without a result\n";
  }
  return Result::Failed;
}

bool serveIsolatedCalls(const std::function<void(const std::string& request, std::string& reply)>& answer) {
  std::string request, reply;
  char length[8];
  // End of input before a length is the normal end; once a length has come, a missing body gives
  // false.
  while (readAll(STDIN_FILENO, length, 8)) {
    std::uint64_t size = lengthOf(length);
    if (size > kMaxMessage) return false;
    request.resize(size);
    if (!readAll(STDIN_FILENO, request.data(), size)) return false;
    reply.clear();
    answer(request, reply);
    lengthBytes(reply.size(), length);
    if (!writeAll(STDOUT_FILENO, length, 8) || !writeAll(STDOUT_FILENO, reply.data(), reply.size()))
      return false;
  }
  return true;
}

}  // namespace d3dx9
