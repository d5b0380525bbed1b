/*
 * Runs small pieces of work through runIsolated and checks what reaches the caller: the work's own
 * verdict and bytes when it finishes, and false, empty bytes and a telling message when the child
 * aborts, exits early or hangs.
 */
#include "platform/d3dx9/isolated_call.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using d3dx9::runIsolated;

TEST(IsolatedCall, ResultAndBytesComeBackFromTheChild) {
  for (bool result : {true, false}) {
    std::string bytes, errors;
    pid_t parent = getpid();
    EXPECT_EQ(runIsolated(
                  [&](std::string& out) {
                    // The length 26 is 14 characters, the zero and 11 more; without it the string
                    // would end at the zero.
                    out = std::string("ran in a child\0with a zero", 26);
                    return result && getpid() != parent;
                  },
                  bytes, errors),
              result);
    EXPECT_EQ(bytes, std::string("ran in a child\0with a zero", 26));
    EXPECT_EQ(errors, "");
  }
}

TEST(IsolatedCall, ACrashOrAHangIsAFailureWithAMessage) {
  struct Case {
    const char* what;
    std::function<bool(std::string&)> work;
    const char* messagePart;
  };
  const Case cases[] = {
      {"crash", [](std::string&) -> bool { std::abort(); }, "crashed"},
      {"exit without a reply", [](std::string&) -> bool { _exit(3); }, "without a result"},
      {"hang", [](std::string&) -> bool { for (;;) pause(); }, "did not finish"},
  };
  for (const Case& c : cases) {
    // Starts non-empty so the check below proves that a failure clears old bytes.
    std::string bytes = "stale", errors;
    EXPECT_FALSE(runIsolated(c.work, bytes, errors, 1)) << c.what;
    EXPECT_EQ(bytes, "") << c.what;
    EXPECT_NE(errors.find(c.messagePart), std::string::npos) << c.what << ": " << errors;
  }
}

}  // namespace
