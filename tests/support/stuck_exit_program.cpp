// A display test program whose process never ends after its one test: a
// static object's destructor waits for ever, as a stuck worker, driver
// thread or child would. Its run must fail quickly with the display test
// main's message, not wait for CTest's timeout.
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct WaitsAtExit {
  ~WaitsAtExit() {
    for (;;) pause();
  }
} waitsAtExit;

TEST(StuckExit, PassesThenNeverEnds) { SUCCEED(); }

}  // namespace
