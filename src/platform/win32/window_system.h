// The native window service under the Win32 stand-in.
//
// The Win32 window, input, clipboard and display calls keep their own state
// (window table, message queue, key state, cursor counter, recorded display
// mode) and reach the native system only through this interface. The program
// uses the SDL2 implementation (sdl_window_system.h). Tests install a
// scripted one (scripted_window_system.h) with setWindowSystem and so drive
// the real message queue and window procedure without a display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace win32 {

// A native window's identity; 0 is none.
using NativeWindowId = std::uint32_t;

struct NativeWindowRequest {
  const char* title = "";
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool popup = false;       // no frame (WS_POPUP)
  bool fullscreen = false;  // fullscreen in the mode below
  int modeWidth = 0;
  int modeHeight = 0;
  int modeRefreshRate = 0;
};

// What the native system reports. Coordinates: mouse events in client
// coordinates, Moved in screen coordinates of the client area's origin,
// Resized the new client size.
struct NativeEvent {
  enum class Kind {
    KeyDown,
    KeyUp,
    Character,
    MouseMove,
    ButtonDown,
    ButtonUp,
    Moved,
    Resized,
    CloseRequested,  // the close box
    Hidden,          // minimised or unmapped: nothing of it can be seen
    Shown,           // restored or mapped again
    QuitRequested,   // the session or a signal asks the program to end
  };
  Kind kind = Kind::KeyDown;
  NativeWindowId window = 0;
  int virtualKey = 0;   // keys: Win32 virtual-key code
  bool repeat = false;  // keys: auto-repeat
  bool extended = false;
  int character = 0;  // Character: Latin-1 code, 32..255
  bool alt = false;   // modifiers held with the event
  bool ctrl = false;
  bool shift = false;
  int button = 0;            // buttons: 0 left, 1 right, 2 middle
  unsigned heldButtons = 0;  // mouse: bit 0 left, 1 right, 2 middle
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct NativeDisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int refreshRate = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // 0 when no window can be made; error then says why.
  virtual NativeWindowId createWindow(const NativeWindowRequest& request, std::string& error) = 0;
  virtual void destroyWindow(NativeWindowId window) = 0;
  virtual void showWindow(NativeWindowId window, bool show) = 0;
  virtual void setTitle(NativeWindowId window, const char* title) = 0;
  // Moves the client area's origin to (x, y) on the screen and gives it
  // the size; the system may report it again as Moved and Resized events.
  virtual void placeWindow(NativeWindowId window, int x, int y, int width, int height) = 0;
  // Screen position and size of the client area.
  virtual bool clientArea(NativeWindowId window, int& x, int& y, int& width, int& height) = 0;
  // The window manager's frame above and left of the client area (0 where
  // there is none or it is not known yet).
  virtual void frameOffset(NativeWindowId window, int& left, int& top) = 0;
  virtual void leaveFullscreen(NativeWindowId window) = 0;
  // Null where the window has no SDL window behind it.
  virtual SDL_Window* sdlWindow(NativeWindowId window) = 0;

  // Appends every event that is waiting; never blocks.
  virtual void pollEvents(std::vector<NativeEvent>& events) = 0;
  // Blocks until an event is waiting or the time has passed; false when no
  // event can ever come.
  virtual bool waitForEvent(int milliseconds) = 0;

  virtual void showCursor(bool visible) = 0;
  virtual void warpMouse(int screenX, int screenY) = 0;
  virtual bool mousePosition(int& screenX, int& screenY) = 0;

  // Shows a modal box; false when it could not be shown.
  virtual bool showMessageBox(NativeWindowId owner, const char* caption, const char* text, bool error) = 0;
  virtual bool setClipboardText(const char* text) = 0;

  virtual bool screenSize(int& width, int& height) = 0;
  virtual int displayModeCount() = 0;
  virtual bool displayMode(int index, NativeDisplayMode& mode) = 0;
  virtual bool desktopMode(NativeDisplayMode& mode) = 0;
};

// The installed service: the SDL one unless a test installed another.
WindowSystem& windowSystem();
// Installs a service (not owned); null returns to SDL. Only while no window
// exists.
void setWindowSystem(WindowSystem* system);

}  // namespace win32
