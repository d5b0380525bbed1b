/*
 * Picks the folder for the precomputed textures once and answers later questions from that choice.
 * cacheFolderFor decides between the run's folder and the user's; chooseCachePlace acts on it by
 * making the folder, testing it and reporting. A function's static variable keeps the result for
 * the public functions.
 */
#include "demo/cache_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "demo/installed_data.h"
#include "image/volume_buffer.h"
#include "platform/win32/windows.h"

namespace {

struct CachePlace {
  std::string prefix;   // empty: the working folder
  std::string problem;  // why it cannot be written; empty when it can
};

CachePlace chooseCachePlace() {
  std::string chosen = cacheFolderFor(".");
  if (chosen == ".") return {};
  CachePlace place;
  if (chosen.empty()) {
    // The prefix stays empty here, which alone would mean the working folder; the problem text
    // tells the two cases apart.
    place.problem = "no home folder is known for a cache folder";
  } else {
    place.prefix = chosen + "/";
    std::error_code error;
    std::filesystem::create_directories(chosen, error);
    // create_directories also succeeds on an existing folder this user cannot write, so access is
    // asked as well.
    if (!error && access(chosen.c_str(), W_OK | X_OK) != 0)
      error = std::error_code(errno, std::generic_category());
    if (error) place.problem = chosen + ": " + error.message();
  }
  if (!place.problem.empty()) {
    // Said once: every start would otherwise promise the caches and compute
    // them again without a word.
    std::fprintf(stderr,
                 "The precomputed textures cannot be kept: %s%s; they are computed again at every start.\n",
                 isInstalledRun() ? "" : "the working folder cannot be written, nor ", place.problem.c_str());
  } else if (!isInstalledRun()) {
    std::fprintf(stderr, "The working folder cannot be written: the precomputed textures are kept in %s\n",
                 chosen.c_str());
  }
  return place;
}

const CachePlace& cachePlace() {
  static const CachePlace place = chooseCachePlace();
  return place;
}

}  // namespace

const std::string& cacheFolder() { return cachePlace().prefix; }

const std::string& cacheFolderProblem() { return cachePlace().problem; }

void reportCacheNotWritten(const std::string& path) {
  static bool said = false;
  if (said || !cacheFolderProblem().empty()) return;
  said = true;
  // With errno at 0 no system call gave a reason, and the general text is used; saveCache clears
  // it before writing for this.
  std::fprintf(stderr,
               "Could not write the precomputed texture %s: %s; it is computed again at the next start.\n",
               path.c_str(), errno != 0 ? std::strerror(errno) : "the file could not be written");
}

std::string cacheWritePath(const char* name) { return cacheFolder() + name; }

bool loadCacheFile(VolumeBuffer& volume, const char* path, int width, int height, int depth) {
  if (!volume.loadDDS(path)) return false;
  if (volume.width == width && volume.height == height && volume.depth == depth && volume.format == FORMAT_I8 &&
      volume.mipLevelCount == 1) {
    return true;
  }
  // The file was read but has the wrong shape, so its texels are dropped before the caller
  // computes into the same volume.
  volume.release();
  return false;
}

std::string cacheFolderFor(const std::string& runFolder) {
  if (!isInstalledRun() && access(runFolder.c_str(), W_OK | X_OK) == 0) return runFolder;
  std::string base = win32CacheFolder();
  return base.empty() ? std::string() : base + "/horizon-demo";
}
