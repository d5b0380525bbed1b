// The message box's own program, from the outside: what it does with a
// wrong command line, without a display, and when its parent has gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "platform/win32/message_box_process.h"
#include "support/argument_list.h"
#include "support/file_contents.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

extern char** environ;

namespace {

struct BoxRun {
  int status = -1;
  std::string errors;
};

// Runs the program to its end with standard error sent to a file in a temporary folder, then
// returns its exit status and that text. The words come by value because the program's path is
// inserted in front of them as argv[0].
BoxRun runBoxProgram(std::vector<std::string> words) {
  TempFolder folder;
  std::string errors = folder.file("errors");
  words.insert(words.begin(), win32::messageBoxProgram());
  std::vector<char*> argv = argumentList(words);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // O_CREAT makes the file exist even when the program writes nothing, so an empty text can be
  // told from a missing file.
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  BoxRun run;
  pid_t child = 0;
  int status = 0;
  // A failed spawn or wait leaves status at -1. A program ended by a signal gives 128 plus its
  // number, so SIGKILL (9) would read as 137.
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
      waitpid(child, &status, 0) == child)
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  posix_spawn_file_actions_destroy(&actions);
  run.errors = readWholeFile(errors);
  return run;
}

TEST(MessageBoxProgram, ACommandLineItCannotReadIsRefusedWithItsUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"caption only"},
      {"caption", "text", "a third word"},
      {"--owner", "not-a-window", "caption", "text"},
      {"--parent"},
      {"--loud", "caption", "text"},
  };
  for (const auto& words : cases) {
    BoxRun run = runBoxProgram(words);
    std::string shown = words.empty() ? "(none)" : words.front() + " ... (" + std::to_string(words.size()) + ")";
    EXPECT_EQ(run.status, 64) << shown;
    EXPECT_NE(run.errors.find("usage: "), std::string::npos) << shown << ": " << run.errors;
  }
}

TEST(MessageBoxProgram, WithoutADisplayItEndsQuietlyWithStatusTwo) {
  ScopedEnvironment display("DISPLAY", "");
  // The variable is removed altogether, since an empty DISPLAY would still be passed on through
  // environ.
  unsetenv("DISPLAY");
  // The "--" ends the options, so "--caption" is taken as the caption and not refused with status
  // 64 as "--loud" is above.
  BoxRun run = runBoxProgram({"--error", "--", "--caption", "text"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "") << "the caller has already written the message to standard error";
}

TEST(MessageBoxProgram, ABoxForAParentThatHasGoneIsNeverShown) {
  // Process 1 is not the box's parent: it started too late to be tied to it.
  BoxRun run = runBoxProgram({"--parent", "1", "caption", "text"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
}

}  // namespace
