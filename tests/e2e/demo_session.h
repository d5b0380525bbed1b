// DemoSession: the real demo program started in a fresh copy of the run tree,
// with its home, settings and desktop folders in a temporary folder, driven
// with real X input (xdotool) on the test's own X server.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

class ImageBuffer;

class DemoSession {
 public:
  // Copies the built run tree (without any cache files) into a new
  // temporary folder.
  DemoSession();
  ~DemoSession();
  DemoSession(const DemoSession&) = delete;
  DemoSession& operator=(const DemoSession&) = delete;

  // Starts the demo and waits until its window shows frames. False on a
  // timeout or an early exit.
  bool start();
  // Waits for the program to end; its exit status, or -1 on a timeout.
  int waitForExit(std::chrono::seconds timeout = std::chrono::seconds(30));
  bool running();
  // After a fullscreen switch: waits for the program's next window.
  bool waitForNewWindow();

  // xdotool key names ("F1", "Return", "ctrl+c", "alt+Return"), sent to the
  // focused demo window one after the other.
  void keys(const std::string& names);
  // Holds a modifier ("ctrl", "alt") down while a key is pressed, as a
  // person does; a chord sent in one go can be released before the
  // program looks at the modifier.
  void chord(const std::string& modifier, const std::string& key);
  void type(const std::string& text);
  void click();
  // Gives the program time to draw a few frames after input.
  void settle(std::chrono::milliseconds time = std::chrono::milliseconds(600));

  // Presses the screenshot key (F9 unless given) and waits for the next
  // numbered file on the desktop; false when none appears.
  bool screenshot(ImageBuffer& image, const char* key = "F9");
  // The newest screenshot file name, "Screenshot00.png" etc.
  std::filesystem::path screenshotPath(int number) const;

  // The size of the program's window on the X screen.
  bool windowSize(int& width, int& height);
  // The clipboard as another program on the display reads it.
  std::string clipboard();
  // Everything the program wrote to standard output and error so far.
  std::string log() const;
  // The registry file the program writes at exit.
  std::string settingsText() const;

  std::filesystem::path demoFolder() const { return root / "run" / "Demo"; }
  std::filesystem::path desktopFolder() const { return root / "desktop"; }
  std::filesystem::path configFolder() const { return root / "config"; }

 private:
  bool waitForWindow(std::string previous = "");
  void focus();
  bool showsFrames();

  std::filesystem::path root;
  pid_t pid = -1;
  std::string windowId;
  int exitStatus = -1;
};

// Number of times needle occurs in haystack.
int countOccurrences(const std::string& haystack, const std::string& needle);
// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
