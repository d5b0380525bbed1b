/*
 * Implements the window service on SDL2: requests go down as SDL calls, and SDL events come back
 * up as NativeEvent records. Calls that may be the first to need video, such as creating a window
 * or asking for a display mode, go through start(), while polling, waiting and lookups by id do
 * nothing or report failure until it has succeeded. SDL owns the windows; find() turns an id into
 * a pointer for each call, so no pointer is kept here. pollEvents drains SDL's queue through
 * translate(), which relies on the key and button tables above the class, and then adds a quit if
 * a signal asked for one.
 */
#include "platform/win32/sdl_window_system.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/message_box_process.h"
#include "platform/win32/display_lost.h"
#include "platform/win32/compose_cache.h"
#include "platform/win32/driver_preload.h"
#include "platform/win32/quit_signals.h"
#include "platform/win32/utf8.h"
#include "platform/win32/win32_input.h"

namespace win32 {

namespace {

// The window's id on the X server, for the message box that belongs to it;
// 0 for none or another video driver.
unsigned long x11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to learn which struct layout the caller was built with, so it must be
  // filled in before the query.
  SDL_VERSION(&info.version);
  // info.info is a union; its x11 member may be read only once the subsystem is known to be X11.
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<unsigned long>(info.info.x11.window);
}

// Covers the keys that virtualKeyFromSdlKey cannot compute from a range. Left and right modifiers
// share one code, as do both Enter keys; isExtendedKey keeps some of those pairs apart. A result
// of 0 makes translate() drop the key.
int keypadOrNamedKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_CLEAR:
      return VK_CLEAR;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_PAUSE:
      return VK_PAUSE;
    case SDLK_CAPSLOCK:
      return VK_CAPITAL;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_PRINTSCREEN:
      return VK_SNAPSHOT;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_LGUI:
      return VK_LWIN;
    case SDLK_RGUI:
      return VK_RWIN;
    case SDLK_APPLICATION:
      return VK_APPS;
    case SDLK_KP_0:
      return VK_NUMPAD0;
    case SDLK_KP_1:
      return VK_NUMPAD1;
    case SDLK_KP_2:
      return VK_NUMPAD2;
    case SDLK_KP_3:
      return VK_NUMPAD3;
    case SDLK_KP_4:
      return VK_NUMPAD4;
    case SDLK_KP_5:
      return VK_NUMPAD5;
    case SDLK_KP_6:
      return VK_NUMPAD6;
    case SDLK_KP_7:
      return VK_NUMPAD7;
    case SDLK_KP_8:
      return VK_NUMPAD8;
    case SDLK_KP_9:
      return VK_NUMPAD9;
    case SDLK_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDLK_KP_PLUS:
      return VK_ADD;
    case SDLK_KP_MINUS:
      return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
      return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
      return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR:
      return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
      return VK_SCROLL;
    case SDLK_SEMICOLON:
      return VK_OEM_1;
    case SDLK_EQUALS:
      return VK_OEM_PLUS;
    case SDLK_COMMA:
      return VK_OEM_COMMA;
    case SDLK_MINUS:
      return VK_OEM_MINUS;
    case SDLK_PERIOD:
      return VK_OEM_PERIOD;
    case SDLK_SLASH:
      return VK_OEM_2;
    case SDLK_BACKQUOTE:
      return VK_OEM_3;
    case SDLK_LEFTBRACKET:
      return VK_OEM_4;
    case SDLK_BACKSLASH:
      return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
      return VK_OEM_6;
    case SDLK_QUOTE:
      return VK_OEM_7;
    default:
      return 0;
  }
}

// Keys that carry the extended flag in Win32 key messages. It tells right Ctrl and Alt from the
// left ones, and keypad Enter from the main one, where the virtual-key code is the same. Right
// Shift does not carry it on Windows either.
bool isExtendedKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_INSERT:
    case SDLK_DELETE:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_KP_ENTER:
    case SDLK_KP_DIVIDE:
      return true;
    default:
      return false;
  }
}

// Each KMOD mask covers the left and the right key, so either one sets the flag.
void readModifiers(Uint16 mod, NativeEvent& event) {
  event.alt = (mod & KMOD_ALT) != 0;
  event.ctrl = (mod & KMOD_CTRL) != 0;
  event.shift = (mod & KMOD_SHIFT) != 0;
}

// SDL orders its mask bits left, middle, right, but here they run left, right, middle, so the mask
// cannot be passed through. Left and right held together are 1 + 4 = 5 in SDL and become 1 + 2 =
// 3.
unsigned heldButtonsFrom(Uint32 state) {
  unsigned held = 0;
  if (state & SDL_BUTTON_LMASK) held |= 1u;
  if (state & SDL_BUTTON_RMASK) held |= 2u;
  if (state & SDL_BUTTON_MMASK) held |= 4u;
  return held;
}

// Holds only the started flag and the driver preload; everything else lives in SDL. SDL expects
// events to be pumped on the thread that started video, so pollEvents and waitForEvent belong on
// the thread whose call first ran start().
class SdlWindowSystem final : public WindowSystem {
 public:
  // SDL stays up until the process ends: windows restore the screen mode as
  // they go, and unloading the X libraries at exit would only hide what they
  // keep from the leak checker.

  NativeWindowId createWindow(const NativeWindowRequest& request, std::string& error) override {
    if (!start(error)) return 0;
    // The window stays hidden until showWindow is called for it.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (request.popup) {
      flags |= SDL_WINDOW_BORDERLESS;
    } else {
      flags |= SDL_WINDOW_RESIZABLE;
    }
    // A fullscreen window is made at the size of the mode it will show, so
    // that it covers the screen even where no window manager resizes it and
    // the display keeps its own resolution (the closest mode then being the
    // screen's own).
    int width = request.width, height = request.height;
    // Fields left at zero let SDL choose: with no format given it goes by the desktop's.
    SDL_DisplayMode wanted{};
    SDL_DisplayMode closest{};
    bool haveMode = false;
    if (request.fullscreen) {
      wanted.w = request.modeWidth;
      wanted.h = request.modeHeight;
      wanted.refresh_rate = request.modeRefreshRate;
      // SDL picks the closest mode at least as large as the one wanted: 800x600 on a screen that
      // offers only 1600x1200 gives 1600x1200. If none is large enough it returns null, and the
      // requested window size stands. Display 0 is a first guess, since there is no window yet to
      // ask about.
      haveMode = SDL_GetClosestDisplayMode(0, &wanted, &closest) != nullptr;
      if (haveMode) {
        width = closest.w;
        height = closest.h;
      }
    }
    SDL_Window* window = SDL_CreateWindow(request.title, request.x, request.y, width, height, flags);
    // The window has loaded the driver it uses, or failed to.
    driverPreload_.finish();
    // SDL never gives a window the id 0, so 0 can stand for failure.
    if (!window) {
      error = SDL_GetError();
      return 0;
    }
    if (request.fullscreen) {
      int display = SDL_GetWindowDisplayIndex(window);
      // The window may have opened on another display, whose modes differ, so the mode is looked
      // up again there. Display 0 was already searched, and a negative index means SDL could not
      // tell; both keep the first result.
      if (display > 0) haveMode = SDL_GetClosestDisplayMode(display, &wanted, &closest) != nullptr;
      // The mode must be set before going fullscreen, because the switch below uses it.
      if (haveMode) SDL_SetWindowDisplayMode(window, &closest);
      // A failure here is only logged: the caller still gets a usable window, though not a
      // fullscreen one.
      if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
        std::fprintf(stderr, "Could not go fullscreen: %s\n", SDL_GetError());
      }
    }
    return SDL_GetWindowID(window);
  }

  // An unknown id, or one already destroyed, is ignored.
  void destroyWindow(NativeWindowId id) override {
    if (SDL_Window* window = find(id)) SDL_DestroyWindow(window);
  }

  void showWindow(NativeWindowId id, bool show) override {
    SDL_Window* window = find(id);
    if (!window) return;
    if (show) {
      SDL_ShowWindow(window);
      // Showing alone need not bring the window to the front; raising it also asks for the input
      // focus.
      SDL_RaiseWindow(window);
    } else {
      SDL_HideWindow(window);
    }
  }

  void setTitle(NativeWindowId id, const char* title) override {
    if (SDL_Window* window = find(id)) SDL_SetWindowTitle(window, title);
  }

  void placeWindow(NativeWindowId id, int x, int y, int width, int height) override {
    SDL_Window* window = find(id);
    if (!window) return;
    // Only what changes, so that a resize never nudges the window through
    // the window manager's idea of its position.
    int oldX = 0, oldY = 0, oldWidth = 0, oldHeight = 0;
    SDL_GetWindowPosition(window, &oldX, &oldY);
    SDL_GetWindowSize(window, &oldWidth, &oldHeight);
    if (x != oldX || y != oldY) SDL_SetWindowPosition(window, x, y);
    if (width != oldWidth || height != oldHeight) SDL_SetWindowSize(window, width, height);
  }

  // Returns false and leaves the four outputs untouched when the id names no window. SDL's
  // position and size leave out the frame, which frameOffset reports separately.
  bool clientArea(NativeWindowId id, int& x, int& y, int& width, int& height) override {
    SDL_Window* window = find(id);
    if (!window) return false;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    return true;
  }

  void frameOffset(NativeWindowId id, int& left, int& top) override {
    left = top = 0;
    SDL_Window* window = find(id);
    int bottom = 0, right = 0;
    // SDL takes the borders in the order top, left, bottom, right. Where it cannot tell them, the
    // offset is reported as zero, as it is for an unknown window.
    if (window && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
      left = top = 0;
    }
  }

  void leaveFullscreen(NativeWindowId id) override {
    if (SDL_Window* window = find(id)) SDL_SetWindowFullscreen(window, 0);
  }

  SDL_Window* sdlWindow(NativeWindowId id) override { return find(id); }

  // Appends to events without clearing it, so what the caller already holds stays in front.
  void pollEvents(std::vector<NativeEvent>& events) override {
    if (!started_) return;
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl)) translate(sdl, events);
    // start() turns SDL's signal handlers off, so a signal never arrives as SDL_QUIT and has to be
    // collected here, after the queue is empty.
    if (takeQuitSignal()) {
      NativeEvent quit;
      quit.kind = NativeEvent::Kind::QuitRequested;
      events.push_back(quit);
    }
  }

  bool waitForEvent(int milliseconds) override {
    if (!started_) return false;
    // With a null pointer SDL leaves the event in its queue, where the next pollEvents finds it.
    // The result is true after a timeout too: it says that the wait took place, not that something
    // arrived. False means that there was no wait at all, which a loop must allow for or it will
    // spin.
    SDL_WaitEventTimeout(nullptr, milliseconds);
    return true;
  }

  void showCursor(bool visible) override {
    std::string error;
    // The reason for a failed start is dropped, since this call has no way to return it; the
    // cursor is then left alone.
    if (start(error)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void warpMouse(int screenX, int screenY) override {
    std::string error;
    if (start(error)) SDL_WarpMouseGlobal(screenX, screenY);
  }

  // Does not start SDL: before the first start it returns false and leaves the outputs as they
  // were.
  bool mousePosition(int& screenX, int& screenY) override {
    if (!started_) return false;
    SDL_GetGlobalMouseState(&screenX, &screenY);
    return true;
  }

  bool showMessageBox(NativeWindowId owner, const char* caption, const char* text, bool error) override {
    // This does not go through start(), so an error can still be reported when no display could be
    // opened; find() then gives null and the owner is 0.
    return showMessageBoxProcess(x11Window(find(owner)), caption, text, error);
  }

  bool setClipboardText(const char* text) override {
    std::string error;
    // The clipboard's text is offered as UTF-8; ours is Latin-1.
    return start(error) && SDL_SetClipboardText(latin1ToUtf8(text).c_str()) == 0;
  }

  bool screenSize(int& width, int& height) override {
    // The desktop mode is used, not the current one, so the answer stays the same while a
    // fullscreen window has switched the resolution.
    NativeDisplayMode mode;
    if (!desktopMode(mode)) return false;
    width = mode.width;
    height = mode.height;
    return true;
  }

  int displayModeCount() override {
    std::string error;
    if (!start(error)) return 0;
    int count = SDL_GetNumDisplayModes(0);
    // SDL reports an error as a negative count; 0 makes a caller's loop over the modes run no
    // times.
    return count < 0 ? 0 : count;
  }

  bool displayMode(int index, NativeDisplayMode& mode) override {
    std::string error;
    SDL_DisplayMode sdl{};
    // An index outside 0 to displayModeCount() - 1 makes SDL fail, and mode is then left
    // unchanged.
    if (!start(error) || SDL_GetDisplayMode(0, index, &sdl) != 0) return false;
    mode = fromSdl(sdl);
    return true;
  }

  bool desktopMode(NativeDisplayMode& mode) override {
    std::string error;
    SDL_DisplayMode sdl{};
    if (!start(error) || SDL_GetDesktopDisplayMode(0, &sdl) != 0) return false;
    mode = fromSdl(sdl);
    return true;
  }

 private:
  // Brings SDL up once. Each failing path shuts down the subsystems it had started and leaves
  // started_ false, so a later call tries again from the beginning. The hints come first because
  // SDL reads some of them only while it starts.
  bool start(std::string& error) {
    if (started_) return true;
    // SIGINT, SIGTERM and SIGHUP all end the program as the close box does;
    // SDL's own handlers know only the first two.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    installQuitSignals();
    // Otherwise closing the last window would add an SDL_QUIT to its close event, and the program
    // would be told to quit even if it only meant to replace that window.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // By default SDL may minimise a fullscreen window that loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Without WAYLAND_DISPLAY there is no compositor to find; trying one
    // only fills standard error with the Wayland library's complaints.
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    bool chosen = isSet(requested);
    if (!chosen && !isSet(SDL_getenv("WAYLAND_DISPLAY"))) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    useComposeCache();
    // SDL's event start loads the D-Bus library; the driver's read, which
    // holds the loader's lock throughout, begins after it and runs while
    // the video start opens the display.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
      error = SDL_GetError();
      return false;
    }
    driverPreload_.start(graphicsDriverFile(secure_getenv("LIBGL_DRIVERS_PATH"), HD_GL_DRIVER_FOLDER));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      // The text is taken before the cleanup below, which could replace SDL's error. A caller who
      // named a driver gets SDL's own words about it; otherwise the display variables explain
      // more.
      error = chosen ? std::string(SDL_GetError()) : noDisplayText(nullptr);
      driverPreload_.finish();
      // SDL counts the starts of each subsystem, so the events start above needs its own matching
      // quit.
      SDL_QuitSubSystem(SDL_INIT_EVENTS);
      return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a
    // program nobody can see would run for ever. Only a caller who named
    // one gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!videoDriverAcceptable(driver, requested)) {
      driverPreload_.finish();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_QuitSubSystem(SDL_INIT_EVENTS);
      error = noDisplayText(driver);
      return false;
    }
    // The driver cannot be null here: videoDriverAcceptable refuses null.
    if (SDL_strcasecmp(driver, "x11") == 0) watchForLostDisplay();
    // Character events are made only from SDL_TEXTINPUT, which SDL sends while text input is on.
    SDL_StartTextInput();
    // Set last, so that find() and pollEvents never work with a half-started SDL.
    started_ = true;
    return true;
  }

  // A variable that is set but empty counts as not set.
  static bool isSet(const char* variable) { return variable != nullptr && variable[0] != '\0'; }

  // Why no window can be shown: the display named that could not be
  // opened, or that none is named.
  static std::string noDisplayText(const char* fallbackDriver) {
    // With DISPLAY=:5 and no Wayland variable, the text begins: the X display ":5" (DISPLAY) could
    // not be opened. With both set, the two names are joined by "and". The fallback driver is
    // mentioned only when neither is set.
    const char* x = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    std::string named;
    if (isSet(x)) named = std::string("the X display \"") + x + "\" (DISPLAY)";
    if (isSet(wayland)) {
      named += std::string(named.empty() ? "the" : " and the") + " Wayland display \"" + wayland +
               "\" (WAYLAND_DISPLAY)";
    }
    std::string text;
    if (named.empty()) {
      text = "no display to show a window on";
      if (fallbackDriver != nullptr)
        text += std::string(" (SDL offers only its \"") + fallbackDriver + "\" video driver)";
      text += ". Set DISPLAY for an X server, or WAYLAND_DISPLAY for a Wayland compositor";
    } else {
      text = named + " could not be opened (is its server running, and may this user connect to it?)";
      if (!isSet(x)) text += ". Set DISPLAY for an X server";
    }
    return text + "; SDL_VIDEODRIVER names a driver explicitly.";
  }

  // Returns null before the start, for id 0 and for windows already destroyed, since SDL searches
  // only its live ones. Callers have to check for it.
  SDL_Window* find(NativeWindowId id) const { return started_ && id != 0 ? SDL_GetWindowFromID(id) : nullptr; }

  static NativeDisplayMode fromSdl(const SDL_DisplayMode& sdl) {
    NativeDisplayMode mode;
    mode.width = sdl.w;
    mode.height = sdl.h;
    // Counts the bits a pixel occupies, not those that carry colour: a format with 24 colour bits
    // stored in 4 bytes gives 32, and a 15-bit one in 2 bytes gives 16.
    mode.bitsPerPixel = SDL_BYTESPERPIXEL(sdl.format) * 8;
    mode.refreshRate = sdl.refresh_rate;
    return mode;
  }

  // Turns one SDL event into none, one or several native ones. Types and keys without a
  // counterpart return without adding anything.
  static void translate(const SDL_Event& sdl, std::vector<NativeEvent>& events) {
    NativeEvent event;
    switch (sdl.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        event.kind = sdl.type == SDL_KEYDOWN ? NativeEvent::Kind::KeyDown : NativeEvent::Kind::KeyUp;
        event.window = sdl.key.windowID;
        event.virtualKey = virtualKeyFromSdlKey(sdl.key.keysym.sym);
        if (event.virtualKey == 0) return;
        event.repeat = sdl.key.repeat != 0;
        event.extended = isExtendedKey(sdl.key.keysym.sym);
        readModifiers(sdl.key.keysym.mod, event);
        events.push_back(event);
        return;
      case SDL_TEXTINPUT: {
        event.kind = NativeEvent::Kind::Character;
        event.window = sdl.text.windowID;
        // Text and mouse events carry no modifiers of their own, so SDL's state at the time of
        // translation is used; key events bring theirs along.
        readModifiers(static_cast<Uint16>(SDL_GetModState()), event);
        // One text event may hold several characters, and each becomes an event of its own. The
        // bytes C3 A9 give (3 << 6) | 0x29 = 233, a single event. Enter, Tab and Backspace are not
        // text and arrive only as key events.
        forEachLatin1Character(sdl.text.text, [&](int character) {
          event.character = character;
          events.push_back(event);
        });
        return;
      }
      case SDL_MOUSEMOTION:
        event.kind = NativeEvent::Kind::MouseMove;
        event.window = sdl.motion.windowID;
        event.x = sdl.motion.x;
        event.y = sdl.motion.y;
        event.heldButtons = heldButtonsFrom(sdl.motion.state);
        readModifiers(static_cast<Uint16>(SDL_GetModState()), event);
        events.push_back(event);
        return;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // The extra side buttons are dropped, as there is no number for them below.
        if (sdl.button.button != SDL_BUTTON_LEFT && sdl.button.button != SDL_BUTTON_RIGHT &&
            sdl.button.button != SDL_BUTTON_MIDDLE) {
          return;
        }
        event.kind = sdl.type == SDL_MOUSEBUTTONDOWN ? NativeEvent::Kind::ButtonDown
                                                     : NativeEvent::Kind::ButtonUp;
        event.window = sdl.button.windowID;
        // Button n matches bit 1 << n of heldButtons: 0 is left, 1 right, 2 middle. Keep this in
        // step with heldButtonsFrom.
        event.button = sdl.button.button == SDL_BUTTON_LEFT ? 0 : sdl.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        event.x = sdl.button.x;
        event.y = sdl.button.y;
        event.heldButtons = heldButtonsFrom(SDL_GetMouseState(nullptr, nullptr));
        readModifiers(static_cast<Uint16>(SDL_GetModState()), event);
        events.push_back(event);
        return;
      case SDL_WINDOWEVENT:
        event.window = sdl.window.windowID;
        switch (sdl.window.event) {
          case SDL_WINDOWEVENT_MOVED:
            event.kind = NativeEvent::Kind::Moved;
            event.x = sdl.window.data1;
            event.y = sdl.window.data2;
            break;
          // SDL sends this for every change of size, whether from the user, the window manager or
          // placeWindow. SDL_WINDOWEVENT_RESIZED covers only changes from outside and comes in
          // addition, so handling both would report those twice.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            event.kind = NativeEvent::Kind::Resized;
            event.width = sdl.window.data1;
            event.height = sdl.window.data2;
            break;
          case SDL_WINDOWEVENT_CLOSE:
            event.kind = NativeEvent::Kind::CloseRequested;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            event.kind = NativeEvent::Kind::Hidden;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          // An exposed window may have been visible all along, so Shown can arrive repeatedly
          // without a Hidden in between.
          case SDL_WINDOWEVENT_EXPOSED:
            event.kind = NativeEvent::Kind::Shown;
            break;
          // Focus, enter, leave and other window changes are not passed on.
          default:
            return;
        }
        events.push_back(event);
        return;
      case SDL_QUIT:
        event.kind = NativeEvent::Kind::QuitRequested;
        events.push_back(event);
        return;
      default:
        return;
    }
  }

  bool started_ = false;
  // Started between SDL's events and video starts, and finished after each attempt to create a
  // window or when start() fails.
  DriverPreload driverPreload_;
};

}  // namespace

// The comparison ignores case. A null driver means that SDL has no video running, which is refused
// whatever was requested.
bool videoDriverAcceptable(const char* driver, const char* requested) {
  if (driver == nullptr) return false;
  bool headless = SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
                  SDL_strcasecmp(driver, "evdev") == 0;
  if (!headless) return true;
  // SDL_VIDEODRIVER may list several drivers, separated by commas.
  if (requested == nullptr) return false;
  // For "x11,offscreen" and the driver offscreen, the first piece is "x11"; start then becomes 4,
  // no further comma is found, and the piece up to the end matches. Without a match, start passes
  // the list's size and the loop ends.
  std::string list = requested;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) return true;
    start = end + 1;
  }
  return false;
}

int virtualKeyFromSdlKey(int sdlKeycode) {
  SDL_Keycode key = sdlKeycode;
  // Win32 codes for letters and digits are the ASCII capitals and digits, while SDL names letters
  // by their lower-case character: c is 97 + 2 and becomes 65 + 2, which is 'C'. F1 to F12 are
  // consecutive in both sets.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  return keypadOrNamedKey(key);
}

WindowSystem& sdlWindowSystem() {
  // Made on the first call and kept until the program exits, so the reference may be stored.
  static SdlWindowSystem system;
  return system;
}

}  // namespace win32
