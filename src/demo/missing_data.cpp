/*
 * Prints one line on standard error for a file that could not be used, probing it again to find
 * the cause unless the caller gives one.
 */
#include "demo/missing_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "util/working_folder.h"

namespace {

// The working folder and the relative path, as the program looked for it.
std::string pathAsLookedFor(const char* path) {
  if (path[0] == '/') return path;
  std::string folder = workingFolder();
  return folder.empty() ? std::string(path) : folder + "/" + path;
}

}  // namespace

void reportMissingData(const char* path, const char* withoutIt, const char* given) {
  std::string cause = "its contents are damaged";
  struct stat info {};
  if (given != nullptr) {
    cause = given;
  } else if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
    cause = "a folder, not a file";  // which opens, but reads as nothing
  } else if (std::FILE* file = std::fopen(path, "rb")) {
    std::fclose(file);
  } else {
    // errno still holds the reason from the fopen that just failed; a call placed in between could
    // overwrite it.
    cause = std::strerror(errno);
  }
  std::fprintf(stderr, "Could not load \"%s\": %s; %s.\n", pathAsLookedFor(path).c_str(), cause.c_str(),
               withoutIt);
  std::fflush(stderr);
}

void reportMissingDataOnce(const char* path, const char* withoutIt, const char* cause) {
  static std::set<std::string> said;
  // insert reports false for a path already in the set. The path alone is the key, so a later,
  // different cause for it is not printed.
  if (said.insert(path).second) reportMissingData(path, withoutIt, cause);
}
