/*
 * Finds per-user folders from the environment and creates folder paths. An XDG variable counts
 * only when absolute; otherwise the path is built on the home folder, and stays empty if there is
 * none. Nothing is created by a lookup: callers pass the result to makeFolders.
 */
#include "platform/win32/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace win32 {

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return std::string();
}

std::string configFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return config;
  std::string home = homeFolder();
  return home.empty() ? std::string() : home + "/.config";
}

std::string cacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return cache;
  std::string home = homeFolder();
  return home.empty() ? std::string() : home + "/.cache";
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeFolders(const std::string& path) {
  if (path.empty()) return false;
  if (isFolder(path)) return true;
  std::size_t slash = path.find_last_of('/');
  // Parents come first: for "/a/b/c" with only "/a" present, the recursion makes "/a/b", then this
  // call makes "/a/b/c". A slash at position 0 is the root and ends the recursion.
  if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) return false;
  if (mkdir(path.c_str(), 0700) == 0) return true;
  // EEXIST can still mean success, when another process made the folder after the check above.
  if (errno != EEXIST) return false;
  if (isFolder(path)) return true;
  errno = ENOTDIR;  // something other than a folder stands there
  return false;
}

}  // namespace win32
