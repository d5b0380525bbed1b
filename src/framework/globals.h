// The program-wide variables. The shell, the framework, the device layer and
// the demo share these directly: frame timing and window state kept by the
// shell, the persistent settings, the key bindings and the overlay flags.
#pragma once

#include <cstdint>

class Application;

// The one application object, made by a static initialiser of the program
// and deleted by the shell at exit.
extern Application* appInstance;

// ---- Shell: timing and window -------------------------------------------
extern std::uint64_t ticksPerSecond;  // rate of the time-stamp counter
extern float frameTime;               // seconds taken by the previous frame
extern float elapsedTime;             // sum of every frameTime so far
extern int clientWidth;               // client area of the window
extern int clientHeight;
extern bool restartRequested;  // the window loop runs again after this window
extern bool mouseCaptured;     // cursor hidden and held at the window centre
extern int windowCenterX;      // screen coordinates of the window's centre
extern int windowCenterY;
extern bool recenterToggle;   // alternates on each captured mouse move
extern bool deviceCreated;    // results of createDevice and loadResources
extern bool resourcesLoaded;  // for the current window

// ---- Persistent settings (read at start, written at exit) ---------------
extern int mouseSpeed;
extern bool invertMouse;
extern bool showFps;
extern int windowedLeft;
extern int windowedRight;
extern int windowedTop;
extern int windowedBottom;
extern bool fullscreen;
extern int fullscreenWidth;
extern int fullscreenHeight;
extern int fullscreenRefreshRate;

// ---- Key bindings (virtual-key codes; defaults on every run) ------------
extern int keyForward;
extern int keyBackward;
extern int keyLeft;
extern int keyRight;
extern int keyUp;
extern int keyDown;
extern int keyResetCamera;
extern int keyToggleFps;
extern int keyMenu;
extern int keyConsole;
extern int keyScreenshot;

// ---- Overlay state -------------------------------------------------------
extern bool menuVisible;
extern bool consoleVisible;
extern bool awaitingKey;  // the next key press goes to the highlighted binding

// The frame-rate filter: the last 15 samples of the counter and the slot the
// next one goes to.
constexpr int kFpsSampleCount = 15;
extern float fpsSamples[kFpsSampleCount];
extern int fpsSampleIndex;
