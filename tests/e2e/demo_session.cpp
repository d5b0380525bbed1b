#include "e2e/demo_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "e2e/window_watch.h"
#include "image/image.h"
#include "support/argument_list.h"
#include "support/file_contents.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs a shell command and returns its output. It goes through a file, not
// a pipe: a helper the program forks meanwhile (a message box) would
// inherit a pipe and keep the reader waiting.
std::string runCommand(const std::string& command) {
  // mkstemp() replaces the X's in place, so this must be a writable array. The descriptor is
  // closed at once because the shell opens the file again by name.
  char path[] = "/tmp/demo-e2e-output-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return std::string();
  close(fd);
  std::string output;
  // Only a failure to run the shell at all is told apart here. A command that fails still returns
  // whatever it had printed, often an empty string.
  if (std::system((command + " > " + path + " 2>/dev/null").c_str()) != -1) output = readWholeFile(path);
  std::remove(path);
  return output;
}

}  // namespace

std::vector<pid_t> childProcesses(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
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
    if (ppid == parent && state != 'Z') children.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return children;
}

int countOccurrences(const std::string& haystack, const std::string& needle) {
  int count = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size()))
    count++;
  return count;
}

DemoSession::DemoSession() : DemoSession(WithoutRunTree()) {
  fs::copy(HD_RUN_DIR, root / "run", fs::copy_options::recursive);
  // Every cache the build's run tree holds (the demo's folder keeps no
  // other DDS file), the far-only maps of any near reach among them.
  std::vector<fs::path> caches;
  for (const auto& entry : fs::directory_iterator(demoFolder()))
    if (entry.path().extension() == ".dds") caches.push_back(entry.path());
  for (const fs::path& cache : caches) fs::remove(cache);
}

DemoSession::DemoSession(WithoutRunTree) : watch(std::make_unique<WindowWatch>()) {
  char pattern[] = "/tmp/demo-e2e-XXXXXX";
  root = mkdtemp(pattern);
  fs::create_directories(desktopFolder());
  fs::create_directories(configFolder());
}

DemoSession::~DemoSession() {
  // running() first collects a child that has already ended, so the signal can only reach a
  // process that is still this session's own. Waiting after the kill ensures that the program
  // writes nothing more while the tree is removed.
  if (pid > 0 && running()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // The overload with an error code does not throw, which a destructor must not do.
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

bool DemoSession::launch(const DemoLaunch& how) {
  exitStatus = -1;
  fs::path folder = how.workingFolder.empty() ? demoFolder() : how.workingFolder;
  std::vector<std::string> argv = {how.program};
  argv.insert(argv.end(), how.arguments.begin(), how.arguments.end());
  std::vector<char*> args = argumentList(argv);
  pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", configFolder().c_str(), 1);
    setenv("XDG_DESKTOP_DIR", desktopFolder().c_str(), 1);
    setenv("HD_AUTO_MESSAGE_BOX", "1", 1);
    for (const auto& [name, value] : how.environment) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    FILE* log = std::fopen((root / "log.txt").c_str(), "a");
    if (log != nullptr) {
      dup2(fileno(log), 1);
      dup2(fileno(log), 2);
    }
    // Nothing of the test's own (its X connection, CTest's pipes) lives on
    // in the program.
    close_range(3, ~0u, 0);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid > 0;
}

bool DemoSession::start() { return start(DemoLaunch()); }

// No window has the number 0, so the first mapped one is accepted.
bool DemoSession::start(const DemoLaunch& how) { return launch(how) && waitForWindow(0); }

bool DemoSession::waitForNewWindow() { return waitForWindow(watch->watched()); }

bool DemoSession::waitForWindow(unsigned long previous) {
  if (!watch->connected()) return false;
  auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  unsigned long window = 0;
  // Mapped first: a new window is made hidden and shown once it is set up.
  auto mapped = [&] {
    window = watch->mappedWindowOf(pid);
    // An early exit also ends the wait, so a crash is reported at once and not after the whole
    // deadline. The code after the wait tells the two cases apart with running().
    return !running() || (window != 0 && window != previous);
  };
  if (!waitUntil(mapped, kStartDeadline, 50ms) || !running()) return false;
  watch->watch(window);
  watch->markNow();
  // Then drawing: resources load after the window shows, and the window
  // stays black until the first frame of the scene is presented.
  auto drawing = [&] {
    if (!running() || watch->windowGone()) return true;
    return watch->framesSinceMark() >= 2 && watch->meanBrightness() > 0.02;
  };
  // Both phases share one deadline, but drawing gets at least a second: a window mapped after
  // 149.8 of the 150 seconds leaves 200 ms, which is raised to 1000.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return waitUntil(drawing, std::max(left, std::chrono::milliseconds(1000)), 50ms) && running() &&
         !watch->windowGone();
}

bool DemoSession::running() {
  if (pid <= 0) return false;
  if (exitStatus != -1) return false;
  int status = 0;
  // With WNOHANG this returns 0 while the child lives. An ended child can be collected only once,
  // hence the stored status that later calls rely on.
  pid_t done = waitpid(pid, &status, WNOHANG);
  if (done == pid) {
    // Death by a signal is mapped as shells do it: SIGKILL, number 9, gives 137.
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

int DemoSession::waitForExit(std::chrono::seconds timeout) {
  if (!waitUntil([this] { return !running(); }, timeout, 20ms)) return -1;
  return exitStatus;
}

bool DemoSession::waitForFrames(int count) {
  // Each call sets a new mark, so frames drawn before it do not count.
  watch->markNow();
  auto end = std::chrono::steady_clock::now() + kFrameDeadline;
  while (std::chrono::steady_clock::now() < end) {
    if (watch->framesSinceMark() >= count) return true;
    if (!running() || watch->windowGone()) return false;
    watch->waitForEvents(50);
  }
  return false;
}

// The result is dropped on purpose: a key such as Escape may end the program, and the wait then
// returns early.
void DemoSession::afterInput() { waitForFrames(3); }

void DemoSession::focus() { watch->focus(); }

void DemoSession::keys(const std::string& names) {
  focus();
  std::istringstream list(names);
  std::string name;
  while (list >> name) {
    runCommand("xdotool key " + name);
    afterInput();
  }
}

void DemoSession::chord(const std::string& modifier, const std::string& key) {
  focus();
  runCommand("xdotool keydown " + modifier);
  afterInput();
  runCommand("xdotool key " + key);
  afterInput();
  runCommand("xdotool keyup " + modifier);
  afterInput();
}

void DemoSession::type(const std::string& text) {
  focus();
  // The text is UTF-8 whatever the user's locale (a login without LANG is
  // POSIX, where xdotool would read each byte as a character).
  runCommand("LC_ALL=C.UTF-8 xdotool type --delay 30 '" + text + "'");
  afterInput();
}

bool DemoSession::mapKeysym(const char* name) { return watch->mapKeysym(name); }

void DemoSession::click() {
  focus();
  runCommand("xdotool mousemove --window " + std::to_string(watch->watched()) + " 200 200 click 1");
  afterInput();
}

void DemoSession::settle(int frames) { waitForFrames(frames); }

fs::path DemoSession::screenshotPath(int number) const {
  char name[32];
  std::snprintf(name, sizeof name, "Screenshot%02d.png", number);
  return desktopFolder() / name;
}

bool DemoSession::screenshot(ImageBuffer& image, const char* key) {
  int next = 0;
  while (next < 100 && fs::exists(screenshotPath(next))) next++;
  // The expected name is settled before the key is pressed; afterwards the new file would exist
  // and the search would step past it.
  fs::path file = screenshotPath(next);
  keys(key);
  // The program writes the file while it handles the key, before the frames
  // keys() waited for; a few more frames without it mean there is none.
  int framesWithout = 0;
  auto end = std::chrono::steady_clock::now() + kFrameDeadline;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(file)) {
      // A file that exists but does not load yet may be half written, so the loop tries again
      // until the deadline.
      if (image.loadPNG(file.c_str(), true, false)) return true;
    } else if (framesWithout >= 5) {
      return false;
    }
    // The program may have written the file just before it ended, so it gets one last look.
    if (!running()) return fs::exists(file) && image.loadPNG(file.c_str(), true, false);
    if (waitForFrames(1)) framesWithout++;
  }
  return false;
}

bool DemoSession::windowSize(int& width, int& height) { return watch->size(width, height); }

bool DemoSession::windowPicture(ImageBuffer& image) { return watch->capture(image); }

bool DemoSession::windowPosition(int& x, int& y) { return watch->position(x, y); }

void DemoSession::resizeWindow(int width, int height) {
  runCommand("xdotool windowsize " + std::to_string(watch->watched()) + " " + std::to_string(width) + " " +
             std::to_string(height));
  afterInput();
}

std::string DemoSession::clipboard() { return runCommand("timeout 20 xclip -o -selection clipboard"); }

std::string DemoSession::log() const { return readWholeFile(root / "log.txt"); }

std::string DemoSession::settingsText() const {
  return readWholeFile(configFolder() / "horizon-demo" / "registry.reg");
}
