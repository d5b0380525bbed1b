// Timing: the performance counter and the processor's time-stamp counter.
//
// The performance counter is the monotonic clock in nanoseconds, so
// QueryPerformanceFrequency always reports 1,000,000,000. readTimeStampCounter
// reads the processor's time-stamp counter where there is one (x86) and the
// monotonic clock in nanoseconds elsewhere; its rate is not known in advance
// and is measured against the performance counter.
#pragma once

#include "platform/win32/win32_types.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// The time-stamp counter (the rdtsc instruction).
ULONGLONG readTimeStampCounter();
