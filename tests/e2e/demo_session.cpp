#include "e2e/demo_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "image/image.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string runCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

std::string trim(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

int countOccurrences(const std::string& haystack, const std::string& needle) {
  int count = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + needle.size()))
    count++;
  return count;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

DemoSession::DemoSession() {
  char pattern[] = "/tmp/demo-e2e-XXXXXX";
  root = mkdtemp(pattern);
  fs::copy(HD_RUN_DIR, root / "run", fs::copy_options::recursive);
  for (const char* cache : {"hzMap0.dds", "hzMap1.dds", "hzMap2.dds", "nMap.dds"}) fs::remove(demoFolder() / cache);
  fs::create_directories(desktopFolder());
  fs::create_directories(configFolder());
}

DemoSession::~DemoSession() {
  if (pid > 0 && running()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

bool DemoSession::start() {
  windowId.clear();
  exitStatus = -1;
  pid = fork();
  if (pid == 0) {
    if (chdir(demoFolder().c_str()) != 0) _exit(127);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", configFolder().c_str(), 1);
    setenv("XDG_DESKTOP_DIR", desktopFolder().c_str(), 1);
    setenv("HD_AUTO_MESSAGE_BOX", "1", 1);
    FILE* log = std::fopen((root / "log.txt").c_str(), "a");
    if (log != nullptr) {
      dup2(fileno(log), 1);
      dup2(fileno(log), 2);
    }
    execl("./Demo", "./Demo", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid > 0 && waitForWindow();
}

bool DemoSession::waitForNewWindow() { return waitForWindow(windowId); }

bool DemoSession::waitForWindow(std::string previous) {
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!running()) return false;
    std::string found = trim(runCommand("xdotool search --pid " + std::to_string(pid) + " 2>/dev/null | tail -n 1"));
    // Resources load right after the window appears; give the program time
    // to finish them and draw.
    if (!found.empty() && found != previous) {
      windowId = found;
      if (showsFrames()) return true;
    }
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

bool DemoSession::running() {
  if (pid <= 0) return false;
  if (exitStatus != -1) return false;
  int status = 0;
  pid_t done = waitpid(pid, &status, WNOHANG);
  if (done == pid) {
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

int DemoSession::waitForExit(std::chrono::seconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(50ms);
  }
  return exitStatus;
}

bool DemoSession::showsFrames() {
  // Resources load right after the window appears; the window stays black
  // until the first frame is presented.
  // A window that closed meanwhile sends import to wait for a click that
  // never comes; bound it.
  std::string mean =
      runCommand("timeout 10 import -window " + windowId + " -format '%[fx:mean]' info: 2>/dev/null");
  return !mean.empty() && std::atof(mean.c_str()) > 0.02;
}

void DemoSession::focus() { runCommand("xdotool windowfocus --sync " + windowId + " 2>/dev/null"); }

void DemoSession::keys(const std::string& names) {
  focus();
  std::istringstream list(names);
  std::string name;
  while (list >> name) {
    runCommand("xdotool key --delay 60 " + name);
    std::this_thread::sleep_for(120ms);
  }
}

void DemoSession::chord(const std::string& modifier, const std::string& key) {
  focus();
  runCommand("xdotool keydown " + modifier);
  std::this_thread::sleep_for(150ms);
  runCommand("xdotool key " + key);
  std::this_thread::sleep_for(250ms);
  runCommand("xdotool keyup " + modifier);
  std::this_thread::sleep_for(120ms);
}

void DemoSession::type(const std::string& text) {
  focus();
  runCommand("xdotool type --delay 60 '" + text + "'");
  std::this_thread::sleep_for(150ms);
}

void DemoSession::click() {
  focus();
  runCommand("xdotool mousemove --window " + windowId + " 200 200 click 1");
  std::this_thread::sleep_for(200ms);
}

void DemoSession::settle(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

fs::path DemoSession::screenshotPath(int number) const {
  char name[32];
  std::snprintf(name, sizeof name, "Screenshot%02d.png", number);
  return desktopFolder() / name;
}

bool DemoSession::screenshot(ImageBuffer& image, const char* key) {
  int next = 0;
  while (next < 100 && fs::exists(screenshotPath(next))) next++;
  keys(key);
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    // The writer may still be finishing the file: read it once it is whole.
    if (fs::exists(screenshotPath(next)) && image.loadPNG(screenshotPath(next).c_str(), true, false)) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

bool DemoSession::windowSize(int& width, int& height) {
  std::string geometry = runCommand("xdotool getwindowgeometry --shell " + windowId + " 2>/dev/null");
  size_t w = geometry.find("WIDTH="), h = geometry.find("HEIGHT=");
  if (w == std::string::npos || h == std::string::npos) return false;
  width = std::atoi(geometry.c_str() + w + 6);
  height = std::atoi(geometry.c_str() + h + 7);
  return true;
}

std::string DemoSession::clipboard() { return runCommand("xclip -o -selection clipboard 2>/dev/null"); }

std::string DemoSession::log() const { return readFile(root / "log.txt"); }

std::string DemoSession::settingsText() const { return readFile(configFolder() / "horizon-demo" / "registry.reg"); }
