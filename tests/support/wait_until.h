// Waiting for something a test can observe, with a deadline.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls condition until it holds (true) or the deadline passes (false).
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline,
                      std::chrono::milliseconds interval = std::chrono::milliseconds(50)) {
  auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(interval);
  }
}
