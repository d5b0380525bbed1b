// Pumping the calling thread's window messages while waiting for something
// a test can observe, with a deadline.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/win32/windows.h"

// Takes, translates and dispatches every message waiting now. True when one
// of them was WM_QUIT.
inline bool pumpWaitingMessages() {
  bool quit = false;
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) quit = true;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return quit;
}

// Pumps messages until condition holds (true) or the deadline passes
// (false); the condition is asked after each round of messages. quit, where
// given, is set when WM_QUIT was taken.
inline bool pumpMessagesUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline,
                              bool* quit = nullptr,
                              std::chrono::milliseconds interval = std::chrono::milliseconds(10)) {
  auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (pumpWaitingMessages() && quit != nullptr) *quit = true;
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(interval);
  }
}
