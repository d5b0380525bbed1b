// WindowWatch: what the test's own X server shows of a program's windows:
// which one is mapped, and how many frames it has drawn since a moment the
// test chose (every presented frame damages the window).
#pragma once

#include <sys/types.h>

#include <string>

struct _XDisplay;
class ImageBuffer;

class WindowWatch {
 public:
  WindowWatch();  // connects to DISPLAY
  ~WindowWatch();
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  bool connected() const { return display != nullptr; }

  // The top-most mapped top-level window that process pid owns; 0 if none.
  unsigned long mappedWindowOf(pid_t pid);

  // Starts counting the frames of window (forgetting any earlier one).
  void watch(unsigned long window);
  unsigned long watched() const { return window; }
  // Frames the watched window drew after everything the X server had done
  // before this call (input sent by other programs included).
  void markNow();
  int framesSinceMark();
  // The watched window was unmapped or destroyed.
  bool windowGone();
  // Waits up to timeoutMs for something to happen on the display.
  void waitForEvents(int timeoutMs);

  // Gives the watched window the keyboard focus.
  void focus();
  bool size(int& width, int& height);
  // Gives the keysym ("udiaeresis") a key of its own on the server's
  // keyboard, where it has none, so that a program started after reads it
  // as any other key (xdotool's own passing mapping of such a key can be
  // undone before the program looks it up).
  bool mapKeysym(const char* name);
  // The top-left corner of the window's inside on the screen.
  bool position(int& x, int& y);
  // What the X server shows of the window, as an RGB8 picture (red first);
  // for views the program's own screenshot key cannot take.
  bool capture(ImageBuffer& picture);
  // Mean brightness of the window's pixels, 0..1; negative when it cannot be read.
  double meanBrightness();

 private:
  void readEvents();

  _XDisplay* display = nullptr;
  int damageEventBase = 0;
  unsigned long window = 0;
  unsigned long damage = 0;
  int frames = 0;
  int framesAtMark = 0;
  bool gone = false;
};
