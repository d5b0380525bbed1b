// The performance counter (monotonic clock) and the time-stamp counter.
#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "platform/win32/win32_timing.h"

namespace {

LONGLONG monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The cast comes first so that the product is computed in 64 bits.
  return static_cast<LONGLONG>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
  if (!counter) return FALSE;
  counter->QuadPart = monotonicNanoseconds();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  // One tick is one nanosecond; this must match monotonicNanoseconds.
  frequency->QuadPart = 1000000000LL;
  return TRUE;
}

// Wraps to 0 after 2^32 ms, about 49.7 days; unsigned subtraction still gives correct shorter
// intervals.
DWORD GetTickCount() { return static_cast<DWORD>(monotonicNanoseconds() / 1000000); }

void Sleep(DWORD milliseconds) {
  // 1500 ms becomes 1 s and 500000000 ns.
  timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal cuts nanosleep short; it stores the remaining time in wait, and the loop sleeps on.
  while (nanosleep(&wait, &wait) != 0) {
  }
}

ULONGLONG readTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<ULONGLONG>(monotonicNanoseconds());
#endif
}
