/*
 * Sends requests to a helper process through IsolatedWorker and checks the three results of a
 * call: replied, failed or unavailable. The helper's process id serves as its identity, which
 * shows whether a call was answered by the same helper or by a new one.
 */
#include "platform/d3dx9/isolated_call.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

using d3dx9::IsolatedWorker;

std::string helperPid(IsolatedWorker& worker) {
  std::string reply, errors;
  EXPECT_EQ(worker.call("pid", reply, errors), IsolatedWorker::Result::Replied) << errors;
  return reply;
}

TEST(IsolatedCall, RepliesComeBackFromOneHelperThatStays) {
  IsolatedWorker worker(HD_ISOLATED_WORKER);
  // The length 27 is given because the text holds a zero byte, where a plain C string would end
  // after 15.
  const std::string bytes("ran in a helper\0with a zero", 27);
  for (int call = 0; call < 2; ++call) {
    std::string reply, errors;
    EXPECT_EQ(worker.call("echo:" + bytes, reply, errors), IsolatedWorker::Result::Replied);
    EXPECT_EQ(reply, bytes);
    EXPECT_EQ(errors, "");
  }
  std::string pid = helperPid(worker);
  EXPECT_NE(pid, std::to_string(getpid()));
  EXPECT_EQ(helperPid(worker), pid) << "the same helper answers every call";
}

TEST(IsolatedCall, ACrashAHangOrAnEndIsAFailureWithAMessageAndTheNextCallHasANewHelper) {
  struct Case {
    const char* request;
    const char* messagePart;
  };
  const Case cases[] = {
      {"crash", "crashed"},
      {"exit", "without a result"},
      {"hang", "did not finish within 1 seconds"},
  };
  IsolatedWorker worker(HD_ISOLATED_WORKER);
  for (const Case& c : cases) {
    // Also makes sure a live helper exists before the request that ends it.
    std::string before = helperPid(worker);
    // The old text must be cleared on failure, or a caller could take it for a reply.
    std::string reply = "stale", errors;
    EXPECT_EQ(worker.call(c.request, reply, errors, 1), IsolatedWorker::Result::Failed) << c.request;
    EXPECT_EQ(reply, "") << c.request;
    EXPECT_NE(errors.find(c.messagePart), std::string::npos) << c.request << ": " << errors;
    std::string after = helperPid(worker);
    EXPECT_FALSE(after.empty());
    EXPECT_NE(after, before) << c.request;
  }
}

TEST(IsolatedCall, AProgramThatCannotBeStartedIsUnavailable) {
  IsolatedWorker worker("/nonexistent/helper");
  std::string reply, errors;
  EXPECT_EQ(worker.call("pid", reply, errors), IsolatedWorker::Result::Unavailable);
  // An empty message with Unavailable sets a helper that never started apart from one that failed.
  EXPECT_EQ(errors, "");
}

}  // namespace
