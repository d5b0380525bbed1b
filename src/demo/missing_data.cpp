#include "demo/missing_data.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The working folder and the relative path, as the program looked for it.
std::string pathAsLookedFor(const char* path) {
  if (path[0] == '/') return path;
  std::string folder(4096, '\0');
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return path;
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::strlen(folder.c_str()));
  return folder + "/" + path;
}

}  // namespace

void reportMissingData(const char* path, const char* withoutIt) {
  std::string cause = "its contents are damaged";
  if (std::FILE* file = std::fopen(path, "rb")) {
    std::fclose(file);
  } else {
    cause = std::strerror(errno);
  }
  std::fprintf(stderr, "Could not load \"%s\": %s; %s.\n", pathAsLookedFor(path).c_str(), cause.c_str(),
               withoutIt);
  std::fflush(stderr);
}
