// The application shell: the process entry, the window procedure, the
// window loop (one pass per window, again after a fullscreen switch) and the
// frame loop, driving the one Application behind appInstance.
//
// Everything runs on the thread that enters the program. The Win32 calls go
// to the platform layer, so tests can run the same loops against a scripted
// window service and a recording application.
#pragma once

#include <cstdint>

#include "platform/win32/win32_window.h"

// The whole program: start-up, the window loop, exit. Returns the exit code:
// the WM_QUIT code (0) normally, 1 when the start failed: no window could be
// made (the reason is on standard error), the device or the resources could
// not be made (after the error box), or the application did not initialise.
int runProgram();

// Ticks per second of the time-stamp counter, measured against the
// performance counter.
std::uint64_t calibrateTimer();

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
