#include "demo/cache_folder.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "demo/installed_data.h"
#include "platform/win32/windows.h"

namespace {

std::string chooseCacheFolder() {
  std::string chosen = cacheFolderFor(".");
  if (chosen == "." || chosen.empty()) return std::string();
  std::error_code ignored;
  std::filesystem::create_directories(chosen, ignored);
  if (!isInstalledRun()) {
    std::fprintf(stderr, "The working folder cannot be written: the precomputed textures are kept in %s\n",
                 chosen.c_str());
  }
  return chosen + "/";
}

}  // namespace

const std::string& cacheFolder() {
  static const std::string folder = chooseCacheFolder();
  return folder;
}

std::string cacheWritePath(const char* name) { return cacheFolder() + name; }

std::string cacheFolderFor(const std::string& runFolder) {
  if (!isInstalledRun() && access(runFolder.c_str(), W_OK | X_OK) == 0) return runFolder;
  std::string base = win32CacheFolder();
  return base.empty() ? std::string() : base + "/horizon-demo";
}
