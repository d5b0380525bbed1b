// The X library's fatal I/O error (the connection to the server is gone),
// turned into the handler the program set.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

#include "platform/win32/display_lost.h"
#include "platform/win32/win32_display_lost.h"

namespace {

void (*displayLostHandler)(const char*) = nullptr;

// The library ends the process if this returns; it does not return. _exit,
// not exit: the exit handlers of the graphics libraries would talk to the
// server that is gone.
int onDisplayLost(Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : "";
  if (displayLostHandler != nullptr) displayLostHandler(name);
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

void win32SetDisplayLostHandler(void (*handler)(const char* display)) { displayLostHandler = handler; }

namespace win32 {

void watchForLostDisplay() { XSetIOErrorHandler(onDisplayLost); }

}  // namespace win32
