// The baker's benchmark as a user starts it: its options are checked before
// anything runs, and an interrupted run leaves nothing in the temporary
// folder, whatever it was doing.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/argument_list.h"
#include "support/file_contents.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts the benchmark with TMPDIR set to tmp, its output into files there.
pid_t startBench(const std::vector<std::string>& args, const TempFolder& tmp, const std::string& logs) {
  std::vector<std::string> all = {HD_BENCH_HZBAKE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = argumentList(all);
  std::vector<std::string> env = {"TMPDIR=" + tmp.path()};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.push_back(*e);
  }
  std::vector<char*> envp = argumentList(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (logs + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, (logs + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string text(const std::string& path) {
  const std::vector<unsigned char> bytes = readFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The status as a shell gives it.
int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(BenchHzbakeTest, OptionsAreCheckedBeforeAnythingRuns) {
  TempFolder tmp, logs;
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;  // on standard error, or on standard output for --help
  } cases[] = {
      {{"--help"}, 0, "usage: bench_hzbake"},
      {{"--bogus"}, 2, "unknown argument --bogus"},
      {{"--repeat", "abc"}, 2, "bad value for --repeat: abc"},
      {{"--repeat", "0"}, 2, "bad value for --repeat: 0"},
      {{"--plain-files"}, 2, "--plain-files needs a value"},
      {{"--repeat", "1", "extra"}, 2, "unknown argument extra"},
  };
  for (const auto& c : cases) {
    const pid_t pid = startBench(c.args, tmp, logs.path());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitFor(pid), c.status) << c.args[0];
    const std::string out = text(logs.file("stdout.txt")), err = text(logs.file("stderr.txt"));
    EXPECT_NE((c.status == 0 ? out : err).find(c.says), std::string::npos) << out << err;
    if (c.status != 0) {
      EXPECT_NE(err.find("usage: bench_hzbake"), std::string::npos) << err;
    }
    EXPECT_TRUE(fs::is_empty(tmp.path())) << c.args[0] << " made files";
  }
}

TEST(BenchHzbakeTest, AnInterruptedRunRemovesItsTemporaryFolder) {
  // Interrupted while it writes its height maps, and while hzbake bakes them
  // into the folder's out/.
  const struct {
    int signal;
    const char* waitFor;  // a file in the folder, or in its out/
  } cases[] = {{SIGTERM, "map256_0.png"}, {SIGINT, "out"}};
  for (const auto& c : cases) {
    TempFolder tmp, logs;
    const pid_t pid = startBench({"--repeat", "1"}, tmp, logs.path());
    ASSERT_GT(pid, 0);
    auto underWay = [&] {
      for (const auto& scratch : fs::directory_iterator(tmp.path())) {
        const fs::path sub = scratch.path() / c.waitFor;
        if (c.waitFor == std::string("out") ? fs::is_directory(sub) && !fs::is_empty(sub) : fs::exists(sub)) {
          return true;
        }
      }
      return false;
    };
    EXPECT_TRUE(waitUntil(underWay, std::chrono::seconds(300), std::chrono::milliseconds(10))) << c.waitFor;
    kill(pid, c.signal);
    EXPECT_EQ(waitFor(pid), 128 + c.signal);
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "left behind after signal " << c.signal;
    EXPECT_NE(text(logs.file("stderr.txt"))
                  .find("bench_hzbake: interrupted; removed the temporary folder " + tmp.path()),
              std::string::npos)
        << text(logs.file("stderr.txt"));
  }
}

}  // namespace
