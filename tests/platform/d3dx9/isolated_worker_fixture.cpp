// A helper for the isolated-call tests: answers "echo:BYTES" with BYTES and
// "pid" with its process id; "crash" aborts, "exit" ends without a reply,
// "hang" never answers.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/d3dx9/isolated_call.h"

int main() {
  bool served = d3dx9::serveIsolatedCalls([](const std::string& request, std::string& reply) {
    if (request.rfind("echo:", 0) == 0) reply = request.substr(5);
    if (request == "pid") reply = std::to_string(getpid());
    if (request == "crash") std::abort();
    if (request == "exit") _exit(3);
    if (request == "hang")
      for (;;) pause();
  });
  _exit(served ? 0 : 1);
}
