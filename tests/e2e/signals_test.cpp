// The real program ended by the signals a terminal, a session or a service
// manager sends: each ends it as the close box does (settings saved, status
// 0), also while the precompute notice is open; and the notice's box never
// outlives the program.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/demo_session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A child of the process, found through /proc; 0 when it has none. Zombies
// (children that ended) do not count.
pid_t childOf(pid_t parent) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (ppid == parent && state != 'Z') return static_cast<pid_t>(std::stoi(name));
  }
  return 0;
}

bool alive(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

fs::path settingsFile(const DemoSession& demo) { return demo.configFolder() / "horizon-demo" / "registry.reg"; }

TEST(Signals, HangupInterruptAndTerminateAllSaveTheSettingsAndEndNormally) {
  DemoSession demo;
  for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
    fs::remove(settingsFile(demo));
    ASSERT_TRUE(demo.start()) << demo.log();
    kill(demo.processId(), signal);
    EXPECT_EQ(demo.waitForExit(), 0) << "signal " << signal << "\n" << demo.log();
    EXPECT_NE(demo.settingsText().find("\"WindowedRight\"=dword:"), std::string::npos)
        << "signal " << signal << " lost the settings";
  }
}

// The notice shown on screen, not answered by the environment.
DemoLaunch withTheNoticeOnScreen() {
  DemoLaunch how;
  how.environment.push_back({"HD_AUTO_MESSAGE_BOX", std::nullopt});
  return how;
}

// Waits until the precompute notice is up: said on standard error and
// drawn by a child process; that child, or 0.
pid_t waitForTheNotice(DemoSession& demo) {
  pid_t box = 0;
  waitUntil(
      [&] {
        if (!demo.running()) return true;
        box = demo.log().find("Precomputing:") != std::string::npos ? childOf(demo.processId()) : 0;
        return box != 0;
      },
      DemoSession::kStartDeadline);
  return box;
}

TEST(Signals, TerminateWhileTheNoticeIsOpenClosesItAndEnds) {
  DemoSession demo;
  ASSERT_TRUE(demo.launch(withTheNoticeOnScreen()));
  pid_t box = waitForTheNotice(demo);
  ASSERT_NE(box, 0) << demo.log();
  kill(demo.processId(), SIGTERM);
  EXPECT_EQ(demo.waitForExit(), 0) << "the program waited for the box\n" << demo.log();
  EXPECT_TRUE(waitUntil([&] { return !alive(box); }, 30s)) << "the box is still open";
  EXPECT_NE(demo.settingsText().find("\"WindowedRight\"=dword:"), std::string::npos);
}

TEST(Signals, TheNoticeEndsWithTheProgramEvenWhenItIsKilled) {
  DemoSession demo;
  ASSERT_TRUE(demo.launch(withTheNoticeOnScreen()));
  pid_t box = waitForTheNotice(demo);
  ASSERT_NE(box, 0) << demo.log();
  kill(demo.processId(), SIGKILL);
  EXPECT_EQ(demo.waitForExit(), 128 + SIGKILL);
  EXPECT_TRUE(waitUntil([&] { return !alive(box); }, 30s)) << "the box outlived the program";
  if (alive(box)) kill(box, SIGKILL);
}

}  // namespace

namespace {

// The run folder read-only (a private read-only mount of it, which holds
// for root too): the caches go to the user's cache folder, and the second
// start finds them there.
TEST(ReadOnlyRunFolder, KeepsTheCachesInTheUsersCacheFolder) {
  DemoSession demo;
  DemoLaunch how;
  how.program = "unshare";
  how.arguments = {"-m", "sh", "-c",
                   "d=$PWD; mount --bind \"$d\" \"$d\" && mount -o remount,bind,ro \"$d\" && cd \"$d\" && exec ./Demo"};
  ASSERT_TRUE(demo.start(how)) << demo.log();
  demo.keys("Escape");
  ASSERT_EQ(demo.waitForExit(), 0) << demo.log();
  fs::path kept = demo.rootFolder() / ".cache" / "horizon-demo";
  for (const char* cache : {"hzMap0.dds", "hzMap1.dds", "hzMap2.dds", "nMap.dds"}) {
    EXPECT_GT(fs::exists(kept / cache) ? fs::file_size(kept / cache) : 0u, 128u) << cache << "\n" << demo.log();
  }
  EXPECT_EQ(countOccurrences(demo.log(), "precomputed textures are kept in " + kept.string()), 1) << demo.log();
  ASSERT_TRUE(demo.start(how)) << demo.log();
  EXPECT_EQ(countOccurrences(demo.log(), "Precomputing:"), 1) << "the second start computed again";
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

}  // namespace
