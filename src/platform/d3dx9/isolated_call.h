// Calls answered by a helper program in a process of its own.
//
// glslang's HLSL grammar (Debian 12's version) dereferences a null pointer
// on some malformed programs, for instance a parameter's array size that is
// not one expression ("float4 bump[Vertex shader]"). Translating in a
// helper process turns such a crash into a compile error instead of the end
// of the program. The helper is an executable of its own started with
// posix_spawn (never a fork of this process, whose other threads may hold
// allocator locks at the fork), kept for every later call, and started
// anew after it crashed, hung past the time limit (it is killed) or ended.
// It reads requests on standard input and writes replies on standard
// output; it ends when its input closes, so it never outlives the program.
#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>

namespace d3dx9 {

class IsolatedWorker {
 public:
  enum class Result { Replied, Failed, Unavailable };

  explicit IsolatedWorker(std::string program) : program_(std::move(program)) {}
  IsolatedWorker(const IsolatedWorker&) = delete;
  IsolatedWorker& operator=(const IsolatedWorker&) = delete;
  ~IsolatedWorker();

  // Sends request and waits for the reply. Failed (with a message in
  // errors) when the helper crashed, did not answer in time or ended
  // without answering; Unavailable when it cannot be started at all.
  // Calls from several threads take turns.
  Result call(const std::string& request, std::string& reply, std::string& errors, int timeLimitSeconds = 60);

 private:
  bool start();
  // Kills the helper (when asked) and collects its exit status.
  int stop(bool kill);

  std::string program_;
  std::mutex mutex_;
  pid_t child_ = -1;
  int socket_ = -1;
};

// The helper's side: answers every request on standard input with
// answer(request, reply) until the input ends. False when a reply cannot
// be written.
bool serveIsolatedCalls(const std::function<void(const std::string& request, std::string& reply)>& answer);

}  // namespace d3dx9
