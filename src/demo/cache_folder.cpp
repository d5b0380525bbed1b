#include "demo/cache_folder.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/win32/windows.h"

namespace {

std::string chooseCacheFolder() {
  if (access(".", W_OK | X_OK) == 0) return std::string();
  std::string base = win32CacheFolder();
  if (base.empty()) return std::string();
  std::string chosen = base + "/horizon-demo";
  std::error_code ignored;
  std::filesystem::create_directories(chosen, ignored);
  std::fprintf(stderr, "The working folder cannot be written: the precomputed textures are kept in %s\n",
               chosen.c_str());
  return chosen + "/";
}

}  // namespace

const std::string& cacheFolder() {
  static const std::string folder = chooseCacheFolder();
  return folder;
}

std::string cacheWritePath(const char* name) { return cacheFolder() + name; }
