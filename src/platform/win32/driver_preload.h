// Reading in the OpenGL driver takes the first OpenGL window some 25 ms
// (Mesa's driver links LLVM), all of it spent waiting on the loader. Done
// on a thread of its own while SDL opens the display, the window finds the
// driver loaded: the dynamic loader knows a file it has loaded already by
// its device and inode, so every name of Mesa's one driver file (iris_dri.so
// and swrast_dri.so are links to it) finds the copy read in here.
#pragma once

#include <string>
#include <thread>

namespace win32 {

// The driver file to read in: the first folder of driversPath (Mesa's own
// LIBGL_DRIVERS_PATH, folders separated by colons) that holds the software
// driver, else, with no such variable, the driver in defaultFolder; empty
// where there is none. Mesa searches the variable's folders alone when it
// is set.
std::string graphicsDriverFile(const char* driversPath, const std::string& defaultFolder);

class DriverPreload {
 public:
  DriverPreload() = default;
  DriverPreload(const DriverPreload&) = delete;
  DriverPreload& operator=(const DriverPreload&) = delete;
  ~DriverPreload() { finish(); }

  // Starts reading the file in; nothing for an empty name or while a read
  // is under way or held.
  void start(const std::string& file);
  // Waits for the read, then drops this reference to the library: a driver
  // the window system took stays loaded, one it did not is unloaded.
  void finish();
  // True while the thread has been started and not yet waited for.
  bool running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  void* library_ = nullptr;
};

}  // namespace win32
