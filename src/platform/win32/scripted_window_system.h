// A window service without a display, driven by a script: for tests of the
// message queue, the window procedure and the loops above it.
//
// Windows are plain records. Each pollEvents call delivers the next batch of
// scripted events (and then whatever onPoll adds). A mouse or window event
// whose window is 0 goes to the newest live window; key and character events
// keep window 0, as SDL sends them while no window has the keyboard focus
// (until the window manager focuses a new window). Moved and Resized events also move or
// resize the scripted window, so later queries agree with them. Message
// boxes, cursor changes, warps and clipboard text are recorded.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/window_system.h"

namespace win32 {

class ScriptedWindowSystem final : public WindowSystem {
 public:
  struct Window {
    NativeWindowId id = 0;
    std::string title;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool popup = false;
    bool fullscreen = false;
    bool visible = false;
    bool alive = true;
  };
  struct MessageBox {
    std::string caption;
    std::string text;
    bool error = false;
  };

  // Script.
  std::deque<std::vector<NativeEvent>> batches;
  std::function<void(ScriptedWindowSystem&, std::vector<NativeEvent>&)> onPoll;
  std::string refuseWindowsWith;  // when set, createWindow fails with this reason
  int refuseWidthsAbove = 0;      // when set, wider windows fail ("Window is too large")
  // A window manager's frame: windows are placed with the frame at the
  // requested position, so their client area sits this far in.
  int frameLeft = 0;
  int frameTop = 0;
  std::vector<NativeDisplayMode> modes;
  NativeDisplayMode desktop{1600, 1200, 32, 60};

  // Record.
  std::vector<Window> windows;  // every window made, in order, destroyed ones too
  std::vector<MessageBox> messageBoxes;
  std::vector<bool> cursorChanges;
  std::vector<std::pair<int, int>> warps;
  struct Placement {
    int x, y, width, height;
  };
  std::vector<Placement> placements;
  std::string clipboard;
  int polls = 0;
  int waits = 0;

  Window* newestLiveWindow();
  Window* window(NativeWindowId id);

  static NativeEvent key(int virtualKey, bool down, bool alt = false, bool ctrl = false);
  static NativeEvent character(int code);
  static NativeEvent mouseMove(int x, int y);
  static NativeEvent button(int which, bool down, int x = 0, int y = 0);
  static NativeEvent moved(int x, int y);
  static NativeEvent resized(int width, int height);
  static NativeEvent close();
  static NativeEvent hidden(bool hidden);

  NativeWindowId createWindow(const NativeWindowRequest& request, std::string& error) override;
  void destroyWindow(NativeWindowId id) override;
  void showWindow(NativeWindowId id, bool show) override;
  void setTitle(NativeWindowId id, const char* title) override;
  // Records the placement and applies it.
  void placeWindow(NativeWindowId id, int x, int y, int width, int height) override;
  bool clientArea(NativeWindowId id, int& x, int& y, int& width, int& height) override;
  void frameOffset(NativeWindowId id, int& left, int& top) override;
  void leaveFullscreen(NativeWindowId id) override;
  SDL_Window* sdlWindow(NativeWindowId) override { return nullptr; }
  void pollEvents(std::vector<NativeEvent>& events) override;
  // Counts the wait; an event may always come from the script.
  bool waitForEvent(int) override {
    ++waits;
    return true;
  }
  void showCursor(bool visible) override { cursorChanges.push_back(visible); }
  void warpMouse(int screenX, int screenY) override;
  bool mousePosition(int& screenX, int& screenY) override;
  bool showMessageBox(NativeWindowId owner, const char* caption, const char* text, bool error) override;
  bool setClipboardText(const char* text) override;
  bool screenSize(int& width, int& height) override;
  int displayModeCount() override { return static_cast<int>(modes.size()); }
  bool displayMode(int index, NativeDisplayMode& mode) override;
  bool desktopMode(NativeDisplayMode& mode) override;

 private:
  int mouseX_ = 0;
  int mouseY_ = 0;
};

}  // namespace win32
