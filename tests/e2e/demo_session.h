// DemoSession: the real demo program started in a fresh copy of the run tree,
// with its home, settings and desktop folders in a temporary folder, driven
// with real X input (xdotool) on the test's own X server.
//
// Every wait here is for something the test can see (the program's window
// mapped, frames drawn after an input, a file written, the process ended),
// with a deadline generous enough for a loaded two-core machine and a
// sanitizer build; none is a fixed sleep. Tests wait through these helpers
// only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/wait_until.h"

class ImageBuffer;
class WindowWatch;

// How to start the program. By default: "./Demo" without arguments, in the
// copy's Demo folder, with the session's own home, settings and desktop.
struct DemoLaunch {
  std::vector<std::string> arguments;
  // Set (a value) or unset (nullopt) in the program's environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  std::filesystem::path workingFolder;  // empty: the Demo folder
  std::string program = "./Demo";       // as typed in the working folder
};

class DemoSession {
 public:
  // Deadlines. A first start precomputes the horizon maps.
  static constexpr std::chrono::seconds kStartDeadline{150};
  static constexpr std::chrono::seconds kFrameDeadline{30};
  static constexpr std::chrono::seconds kExitDeadline{60};

  // Copies the built run tree (without any cache files) into a new
  // temporary folder.
  DemoSession();
  // Only the temporary folder with the home, settings and desktop folders,
  // for a program that brings its own data (an installed one, started by
  // its absolute path).
  struct WithoutRunTree {};
  explicit DemoSession(WithoutRunTree);
  ~DemoSession();
  DemoSession(const DemoSession&) = delete;
  DemoSession& operator=(const DemoSession&) = delete;

  // Starts the demo and waits until its window is mapped and shows frames.
  // False on a timeout or an early exit.
  bool start();
  // The same, started as described.
  bool start(const DemoLaunch& how);
  // Starts the program as described and returns at once (false when it
  // could not be started at all); for runs that make no window.
  bool launch(const DemoLaunch& how = DemoLaunch());
  // Waits for the program to end; its exit status, or -1 on a timeout.
  int waitForExit(std::chrono::seconds timeout = kExitDeadline);
  bool running();
  // After a fullscreen switch: waits until the program's next window is
  // mapped and has drawn frames.
  bool waitForNewWindow();

  // Waits until the window has drawn count frames after everything sent to
  // the X server so far; false when it is gone or the deadline passes.
  bool waitForFrames(int count = 3);

  // xdotool key names ("F1", "Return", "ctrl+c", "alt+Return"), sent to the
  // demo window one after the other, each followed by frames drawn (so the
  // program has handled it).
  void keys(const std::string& names);
  // Holds a modifier ("ctrl", "alt") down while a key is pressed, as a
  // person does; a chord sent in one go can be released before the
  // program looks at the modifier.
  void chord(const std::string& modifier, const std::string& key);
  void type(const std::string& text);
  // Before start: gives a keysym that the keyboard lacks ("udiaeresis") a
  // key, so that typing it is reliable.
  bool mapKeysym(const char* name);
  void click();
  // Lets the program draw a few frames after input.
  void settle(int frames = 5);

  // Presses the screenshot key (F9 unless given) and waits for the next
  // numbered file on the desktop; false when none appears.
  bool screenshot(ImageBuffer& image, const char* key = "F9");
  // What the X server shows of the window now (the console and menu
  // included, which the screenshot key does not reach).
  bool windowPicture(ImageBuffer& image);
  // The newest screenshot file name, "Screenshot00.png" etc.
  std::filesystem::path screenshotPath(int number) const;

  // The size of the program's window on the X screen.
  bool windowSize(int& width, int& height);
  // Where the window's inside starts on the X screen.
  bool windowPosition(int& x, int& y);
  // Resizes the program's window from outside, as a window manager or
  // xdotool does, and lets it draw frames after.
  void resizeWindow(int width, int height);
  // The clipboard as another program on the display reads it.
  std::string clipboard();
  // Everything the program wrote to standard output and error so far.
  std::string log() const;
  // The registry file the program writes at exit.
  std::string settingsText() const;

  // The program's process while it runs (for signals), else -1.
  pid_t processId() const { return pid; }
  std::filesystem::path rootFolder() const { return root; }
  std::filesystem::path demoFolder() const { return root / "run" / "Demo"; }
  std::filesystem::path desktopFolder() const { return root / "desktop"; }
  std::filesystem::path configFolder() const { return root / "config"; }

 private:
  bool waitForWindow(unsigned long previous);
  void focus();
  // After an input sent to the X server: frames drawn, or the window gone.
  void afterInput();

  std::filesystem::path root;
  std::unique_ptr<WindowWatch> watch;
  pid_t pid = -1;
  int exitStatus = -1;
};

// Number of times needle occurs in haystack.
int countOccurrences(const std::string& haystack, const std::string& needle);

// The processes whose parent is parent, found through /proc; those that
// ended (zombies) do not count.
std::vector<pid_t> childProcesses(pid_t parent);
