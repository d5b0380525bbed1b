// The signals that ask the program to end (SIGINT, SIGTERM, SIGHUP) and the
// message box's child process.
//
// All three end the program the same way: the next poll of the window
// system reports QuitRequested, so the windows close and the settings are
// saved. The message box is drawn by a child process that SDL forks; while
// a box is open such a child is tied to this process (it is killed when the
// process dies, even by SIGKILL) and one of the signals closes it at once,
// so that the program can end instead of waiting for the box.
#pragma once

namespace win32 {

// Once, before SDL starts (which then leaves the signals to us).
void installQuitSignals();
// True once for each time one of the signals arrived.
bool takeQuitSignal();

// Marks the span in which a message box's child may be forked.
class MessageBoxChildScope {
 public:
  MessageBoxChildScope();
  ~MessageBoxChildScope();
  MessageBoxChildScope(const MessageBoxChildScope&) = delete;
  MessageBoxChildScope& operator=(const MessageBoxChildScope&) = delete;
};

}  // namespace win32
