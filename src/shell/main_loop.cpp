// Start-up, the window loop, the frame loop and exit.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "framework/application.h"
#include "framework/configuration.h"
#include "framework/error_log.h"
#include "framework/globals.h"
#include "platform/win32/windows.h"
#include "shell/shell.h"

namespace {

constexpr const char* kClassName = "Demo";
constexpr int kIconResource = 101;

// The time-stamp counter at the end of the previous frame; taken once at
// start-up, so a new window's first frame also counts its creation.
ULONGLONG lastFrameMark = 0;

void runFrameLoop(MSG& msg) {
  for (;;) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (msg.message == WM_QUIT) return;
    // Nothing of a minimised or unmapped window can be seen: wait for the
    // next message instead of drawing. The time spent waiting is not a
    // frame's: the animation and the camera go on from where they were.
    if (appInstance->window && IsIconic(appInstance->window)) {
      WaitMessage();
      lastFrameMark = readTimeStampCounter();
      continue;
    }

    ULONGLONG now = readTimeStampCounter();
    auto ticks = static_cast<std::int64_t>(now - lastFrameMark);
    lastFrameMark = now;
    frameTime = static_cast<float>(static_cast<double>(ticks) /
                                   static_cast<double>(static_cast<std::int64_t>(ticksPerSecond)));
    elapsedTime += frameTime;

    appInstance->processInput();
    appInstance->beginScene();
    appInstance->renderFrame();
    appInstance->drawOverlay();
    appInstance->presentFrame();
  }
}

enum class WindowRun { Ran, NoWindow, StartFailed };

// The smallest window worth opening.
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 240;

// A saved rectangle that does not fit the display (made larger than the
// screen, with a negative size, or moved partly or wholly off it) is brought
// back to one that does: a usable size no larger than the screen, placed
// wholly on it. The fitted rectangle is the one saved at exit.
void fitWindowedRectangleToScreen() {
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (screenWidth <= 0 || screenHeight <= 0) return;  // nothing known to fit
  long long savedWidth = static_cast<long long>(windowedRight) - windowedLeft;
  long long savedHeight = static_cast<long long>(windowedBottom) - windowedTop;
  int width = static_cast<int>(std::min<long long>(std::max<long long>(savedWidth, kMinimumWidth), screenWidth));
  int height = static_cast<int>(
      std::min<long long>(std::max<long long>(savedHeight, kMinimumHeight), screenHeight));
  // width <= screenWidth and height <= screenHeight: the bounds are in order.
  windowedLeft = std::clamp(windowedLeft, 0, screenWidth - width);
  windowedTop = std::clamp(windowedTop, 0, screenHeight - height);
  windowedRight = windowedLeft + width;
  windowedBottom = windowedTop + height;
}

// One window from creation to WM_QUIT.
WindowRun runWindow(HINSTANCE instance, MSG& msg) {
  restartRequested = false;
  if (fullscreen && !appInstance->setDisplayMode(fullscreenWidth, fullscreenHeight, fullscreenRefreshRate)) {
    MessageBoxA(nullptr, "Could not set display mode", "Error", MB_ICONERROR);
    fullscreen = false;
  }

  int x, y, width, height;
  DWORD style;
  if (fullscreen) {
    x = 0;
    y = 0;
    width = fullscreenWidth;
    height = fullscreenHeight;
    style = WS_POPUP;
  } else {
    fitWindowedRectangleToScreen();
    x = windowedLeft;
    y = windowedTop;
    width = windowedRight - windowedLeft;
    height = windowedBottom - windowedTop;
    style = WS_OVERLAPPEDWINDOW;
  }
  style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

  mouseCaptured = fullscreen;
  windowCenterX = x + width / 2;
  windowCenterY = y + height / 2;
  if (fullscreen) appInstance->showCursor(false);

  // The application learns its handle from WM_CREATE; the result only tells
  // whether there is a window at all. Without one no close could ever end
  // the frame loop.
  HWND window = CreateWindowExA(0, kClassName, "Title", style, x, y, width, height, nullptr, nullptr, instance,
                                nullptr);
  if (!window && !fullscreen && (x != 0 || y != 0 || width != 800 || height != 600)) {
    // The system refused the saved rectangle: the default one then.
    std::fprintf(stderr, "Could not create the window at %dx%d%+d%+d (%s); opening it at 800x600\n", width,
                 height, x, y, win32LastErrorText());
    windowedLeft = windowedTop = 0;
    windowedRight = 800;
    windowedBottom = 600;
    windowCenterX = 400;
    windowCenterY = 300;
    window = CreateWindowExA(0, kClassName, "Title", style, 0, 0, 800, 600, nullptr, nullptr, instance, nullptr);
  }
  if (!window) {
    std::fprintf(stderr, "Could not create the window: %s\n", win32LastErrorText());
    if (fullscreen) appInstance->restoreDisplayMode();
    appInstance->showCursor(true);
    return WindowRun::NoWindow;
  }
  // The pointer goes to the centre of the window as it was made (its size
  // is the display's where the configured mode does not exist): a centre
  // taken from the requested size would read the offset as a turn.
  if (fullscreen) SetCursorPos(windowCenterX, windowCenterY);

  deviceCreated = appInstance->createDevice();
  resourcesLoaded = deviceCreated && appInstance->loadResources();
  bool started = deviceCreated && resourcesLoaded;
  if (!started) {
    // A failed device has said why in its own box already; the log holds
    // what failed to load, and an empty log is no message.
    char* text = getErrorLogText();
    if (text != nullptr && text[0] != '\0') MessageBoxA(nullptr, text, "Error", MB_ICONERROR);
    std::free(text);
    appInstance->requestClose();
  }

  // The record still holds the previous window's WM_QUIT; start clean so
  // only this window's quit ends its loop.
  msg = MSG{};
  runFrameLoop(msg);
  return started ? WindowRun::Ran : WindowRun::StartFailed;
}

// The display went away under the running program: no window can be closed
// any more, but the settings are saved as a close would save them.
void onDisplayLost(const char* display) {
  std::fprintf(stderr, "The display %s was lost; the settings are saved and the program ends.\n", display);
  saveConfiguration();
}

}  // namespace

std::uint64_t calibrateTimer() {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  ULONGLONG startTicks = readTimeStampCounter();
  // Only lets time pass; volatile keeps the count from being optimised away.
  volatile int count = 0;
  while (count < 1000000) count = count + 1;
  QueryPerformanceCounter(&end);
  ULONGLONG endTicks = readTimeStampCounter();
  auto counted = static_cast<std::uint64_t>(end.QuadPart - start.QuadPart);
  if (counted == 0) counted = 1;  // a coarse counter must not divide by zero
  return ((endTicks - startTicks) * static_cast<std::uint64_t>(frequency.QuadPart)) / counted;
}

int runProgram() {
  assert(appInstance && "the program's static initialiser makes the application");
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.style = 0;
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = nullptr;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassA(&windowClass)) return 1;

  loadConfiguration();
  win32SetDisplayLostHandler(onDisplayLost);
  ticksPerSecond = calibrateTimer();
  if (!appInstance->initialize()) {
    UnregisterClassA(kClassName, instance);
    return 1;
  }
  appInstance->resetView();
  appInstance->createDisplayModeList();
  appInstance->buildMenus();

  elapsedTime = 0.0f;
  lastFrameMark = readTimeStampCounter();

  MSG msg{};
  WindowRun run = WindowRun::Ran;
  do {
    run = runWindow(instance, msg);
  } while (run == WindowRun::Ran && restartRequested);

  appInstance->shutdown();
  delete appInstance;
  appInstance = nullptr;
  saveConfiguration();
  UnregisterClassA(kClassName, instance);
  // A start that failed is no success, though the program ended normally.
  return run == WindowRun::Ran ? static_cast<int>(msg.wParam) : 1;
}
