// The real program ended by the signals a terminal, a session or a service
// manager sends: each ends it as the close box does (settings saved, status
// 0), also while the precompute notice is open; and the notice's box never
// outlives the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/demo_session.h"
#include "support/file_contents.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A child of the process; 0 when it has none.
pid_t childOf(pid_t parent) {
  std::vector<pid_t> children = childProcesses(parent);
  return children.empty() ? 0 : children.front();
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

// An X server of the test's own, which it can take away under the program.
class OwnXServer {
 public:
  OwnXServer() {
    int channel[2];
    if (pipe(channel) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(channel[0]);
      std::string fd = std::to_string(channel[1]);
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset", "+extension", "GLX", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(channel[1]);
    // The server writes its display number once it listens.
    std::string number;
    pollfd wait{channel[0], POLLIN, 0};
    char c = 0;
    while (pid > 0 && poll(&wait, 1, 30000) == 1 && read(channel[0], &c, 1) == 1 && c != '\n') number += c;
    close(channel[0]);
    if (!number.empty()) name = ":" + number;
  }
  ~OwnXServer() { end(); }
  void end() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  std::string name;  // empty when it did not start

 private:
  pid_t pid = -1;
};

// The X server ends under the running program: it ends as a close would,
// with its settings saved, a line saying what happened, and status 1.
TEST(DisplayLost, TheSettingsAreSavedAndTheProgramSaysSo) {
  OwnXServer server;
  ASSERT_FALSE(server.name.empty()) << "no X server of the test's own";
  DemoSession demo;
  DemoLaunch how;
  how.environment = {{"DISPLAY", server.name}};
  ASSERT_TRUE(demo.launch(how));
  // Running: the window mapped on that server and the caches written.
  std::string findWindow = "DISPLAY=" + server.name + " xdotool search --onlyvisible --pid " +
                           std::to_string(demo.processId()) + " >/dev/null 2>&1";
  ASSERT_TRUE(waitUntil(
      [&] {
        return !demo.running() ||
               (fs::exists(demo.demoFolder() / "nMap.dds") && std::system(findWindow.c_str()) == 0);
      },
      DemoSession::kStartDeadline));
  ASSERT_TRUE(demo.running()) << demo.log();
  ASSERT_FALSE(fs::exists(settingsFile(demo)));
  server.end();
  EXPECT_EQ(demo.waitForExit(), 1) << demo.log();
  EXPECT_EQ(countOccurrences(demo.log(), "The display " + server.name + " was lost; the settings are saved"), 1)
      << demo.log();
  EXPECT_NE(demo.settingsText().find("\"WindowedRight\"=dword:"), std::string::npos) << "the settings were lost";
}

}  // namespace

namespace {

// Makes the working folder a private read-only mount of itself, then runs
// the rest of the command line in it.
const char* kReadOnlyHere =
    "d=$PWD; mount --bind \"$d\" \"$d\" && mount -o remount,bind,ro \"$d\" && cd \"$d\" && exec \"$@\"";

// The unshare options under which this user may make that mount: a mount
// namespace of its own as root, else one inside a user namespace (where the
// user is root of the namespace only). Each is tried on a scratch folder,
// which must then refuse a new file. Empty when neither works; why says so.
std::vector<std::string> readOnlyMountOptions(std::string& why) {
  std::vector<std::vector<std::string>> candidates;
  if (geteuid() == 0) candidates.push_back({"-m"});
  candidates.push_back({"-r", "-m"});
  TempFolder scratch;
  for (const auto& options : candidates) {
    std::string command = "cd '" + scratch.path() + "' && unshare";
    for (const auto& option : options) command += " " + option;
    command += std::string(" sh -c '") + kReadOnlyHere + "' sh sh -c '! touch probe 2>/dev/null' 2>'" +
               scratch.file("why") + "'";
    if (std::system(command.c_str()) == 0) return options;
    std::string said = readWholeFile(scratch.file("why"));
    why += "unshare";
    for (const auto& option : options) why += " " + option;
    why += ": " + (said.empty() ? std::string("the folder stayed writable\n") : said);
  }
  return {};
}

// The run folder read-only (a private read-only mount of it, which holds
// for root too): the caches go to the user's cache folder, and the second
// start finds them there.
TEST(ReadOnlyRunFolder, KeepsTheCachesInTheUsersCacheFolder) {
  std::string why;
  std::vector<std::string> options = readOnlyMountOptions(why);
  if (options.empty()) GTEST_SKIP() << "this user may not make a private read-only mount:\n" << why;
  DemoSession demo;
  DemoLaunch how;
  how.program = "unshare";
  how.arguments = options;
  for (const char* word : {"sh", "-c", kReadOnlyHere, "sh", "./Demo"}) how.arguments.push_back(word);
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

// Neither the run folder nor the cache folder can be written (the cache
// home is a file): said once, with the folder and the reason, and the
// notice does not promise what cannot be done.
TEST(ReadOnlyRunFolder, WithNoCacheFolderEitherSaysOnceThatTheCachesCannotBeKept) {
  std::string why;
  std::vector<std::string> options = readOnlyMountOptions(why);
  if (options.empty()) GTEST_SKIP() << "this user may not make a private read-only mount:\n" << why;
  DemoSession demo;
  fs::path notAFolder = demo.rootFolder() / "cache-home";
  std::ofstream(notAFolder) << "a file, not a folder\n";
  DemoLaunch how;
  how.program = "unshare";
  how.arguments = options;
  for (const char* word : {"sh", "-c", kReadOnlyHere, "sh", "./Demo"}) how.arguments.push_back(word);
  how.environment = {{"XDG_CACHE_HOME", notAFolder.string()}};
  ASSERT_TRUE(demo.start(how)) << demo.log();
  demo.keys("Escape");
  ASSERT_EQ(demo.waitForExit(), 0) << demo.log();
  std::string log = demo.log();
  EXPECT_EQ(countOccurrences(
                log, "The precomputed textures cannot be kept: the working folder cannot be written, nor " +
                         (notAFolder / "horizon-demo").string() +
                         ": Not a directory; they are computed "
                         "again at every start.\n"),
            1)
      << log;
  EXPECT_EQ(countOccurrences(log, "cannot be kept"), 1) << log;
  EXPECT_EQ(countOccurrences(log, "Could not write the precomputed texture"), 0) << "said once\n" << log;
  EXPECT_EQ(countOccurrences(log, "are kept in"), 0) << log;
  EXPECT_EQ(countOccurrences(log, "The resulting textures cannot be stored (" +
                                      (notAFolder / "horizon-demo").string() +
                                      ": Not a directory),\nso this is needed at every start."),
            1)
      << log;
}

}  // namespace
