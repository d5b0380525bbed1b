/*
 * Defines the shared variables with constant starting values, which are in place before any static
 * constructor runs, so what such a constructor stores here is not overwritten later.
 */
#include "framework/globals.h"

Application* appInstance = nullptr;

std::uint64_t ticksPerSecond = 0;
float frameTime = 0.0f;
float elapsedTime = 0.0f;
int clientWidth = 0;
int clientHeight = 0;
bool restartRequested = false;
bool mouseCaptured = false;
int windowCenterX = 0;
int windowCenterY = 0;
bool recenterToggle = false;
bool deviceCreated = false;
bool resourcesLoaded = false;

// The settings and key bindings get their values from loadConfiguration at
// start.
int mouseSpeed = 0;
bool invertMouse = false;
bool showFps = false;
int windowedLeft = 0;
int windowedRight = 0;
int windowedTop = 0;
int windowedBottom = 0;
bool fullscreen = false;
int fullscreenWidth = 0;
int fullscreenHeight = 0;
int fullscreenRefreshRate = 0;

int keyForward = 0;
int keyBackward = 0;
int keyLeft = 0;
int keyRight = 0;
int keyUp = 0;
int keyDown = 0;
int keyResetCamera = 0;
int keyToggleFps = 0;
int keyMenu = 0;
int keyConsole = 0;
int keyScreenshot = 0;

bool menuVisible = false;
bool consoleVisible = false;
bool awaitingKey = false;

// Zero stands for an unfilled slot: getSmoothedFps skips samples that are not above zero, so
// unused slots never count as slow frames.
float fpsSamples[kFpsSampleCount] = {};
int fpsSampleIndex = 0;
