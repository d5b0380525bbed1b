#include "platform/win32/message_box_process.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/quit_signals.h"
#include "util/helper_program.h"

extern char** environ;

namespace win32 {

std::string messageBoxProgram() { return helperProgram("message_box", HD_MESSAGE_BOX_PROGRAM); }

bool showMessageBoxProcess(unsigned long owner, const char* caption, const char* text, bool error) {
  std::string program = messageBoxProgram();
  std::vector<std::string> words = {program};
  if (error) words.push_back("--error");
  if (owner != 0) words.insert(words.end(), {"--owner", std::to_string(owner)});
  words.insert(words.end(), {"--parent", std::to_string(getpid()), "--", caption, text});
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // The box starts with every signal unblocked and the quit signals at
  // their default, whatever the calling thread has.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  int failed = posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    std::fprintf(stderr, "The message box could not be shown: %s: %s\n", program.c_str(), std::strerror(failed));
    return false;
  }
  {
    MessageBoxChildScope scope(child);
    // Waited for without reaping it, so that the id a quit signal kills is
    // the box's until the scope ends.
    siginfo_t info{};
    while (waitid(P_PID, child, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace win32
