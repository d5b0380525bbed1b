// The signals that ask the program to end (SIGINT, SIGTERM, SIGHUP) and the
// message box's child process.
//
// All three end the program the same way: the next poll of the window
// system reports QuitRequested, so the windows close and the settings are
// saved. A message box is drawn by a program of its own (message_box),
// which ends with this process, even when it is killed; while a box is open
// one of the signals closes it at once, so that the program can end instead
// of waiting for the box.
#pragma once

#include <sys/types.h>

namespace win32 {

// Once, before SDL starts (which then leaves the signals to us).
void installQuitSignals();
// True once for each time one of the signals arrived.
bool takeQuitSignal();

// The span in which the message box's process runs: a quit signal that
// arrives in it, or came just before, ends that process.
class MessageBoxChildScope {
 public:
  explicit MessageBoxChildScope(pid_t child);
  ~MessageBoxChildScope();
  MessageBoxChildScope(const MessageBoxChildScope&) = delete;
  MessageBoxChildScope& operator=(const MessageBoxChildScope&) = delete;
};

}  // namespace win32
