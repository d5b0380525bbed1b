/*
 * Finds the software graphics driver and loads it on a second thread, so that a later load of the
 * same file finds it already in memory. finish ends the preload by joining the thread and dropping
 * this object's own reference to the library.
 */
#include "platform/win32/driver_preload.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace win32 {
namespace {

constexpr const char* kDriverName = "/swrast_dri.so";

bool readable(const std::string& file) { return access(file.c_str(), R_OK) == 0; }

}  // namespace

std::string graphicsDriverFile(const char* driversPath, const std::string& defaultFolder) {
  if (driversPath == nullptr || driversPath[0] == '\0') {
    std::string file = defaultFolder + kDriverName;
    return !defaultFolder.empty() && readable(file) ? file : std::string();
  }
  std::string folders = driversPath;
  std::size_t begin = 0;
  // A list that is set but holds no readable driver gives an empty result; the default folder is
  // not tried.
  while (begin <= folders.size()) {
    std::size_t end = folders.find(':', begin);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(begin, end - begin);
    if (!folder.empty() && readable(folder + kDriverName)) return folder + kDriverName;
    begin = end + 1;
  }
  return std::string();
}

void DriverPreload::start(const std::string& file) {
  if (file.empty() || running() || library_ != nullptr) return;
  try {
    // The flags Mesa's loader gives it, so that its own load changes nothing.
    thread_ = std::thread([this, file] { library_ = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL); });
  } catch (const std::system_error&) {
    // No thread to be had: the window loads the driver itself.
  }
}

void DriverPreload::finish() {
  // The thread writes library_, so it must be joined before the handle is read.
  if (running()) thread_.join();
  if (library_ != nullptr) dlclose(library_);
  library_ = nullptr;
}

}  // namespace win32
