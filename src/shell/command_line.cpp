#include "shell/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "util/working_folder.h"

namespace {

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

int handleCommandLine(int argc, const char* const* argv, const char* helpText) {
  if (argc <= 1) return -1;
  const char* name = argv[0] != nullptr ? argv[0] : "Demo";
  // Every argument is looked at, wherever --help stands: an unknown one is
  // refused also beside it.
  for (int i = 1; i < argc; i++) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) continue;
    std::fprintf(stderr, "%s: unknown argument \"%s\"; see %s --help\n", name, argument, name);
    return 2;
  }
  std::fputs(helpText, stdout);
  return 0;
}

const char* programFolder() {
  static std::string folder = [] {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    path[n] = '\0';
    std::string full(path);
    std::size_t slash = full.find_last_of('/');
    return slash == std::string::npos ? std::string() : full.substr(0, slash == 0 ? 1 : slash);
  }();
  return folder.c_str();
}

void startWhereTheDataIs(const char* dataFile) {
  std::string program = programFolder();
  if (program.empty() || exists(dataFile)) return;
  if (!exists(program + "/" + dataFile)) return;
  std::string from = workingFolder();
  if (chdir(program.c_str()) != 0) return;
  std::fprintf(stderr, "The working folder %s holds none of the program's data; starting in %s instead.\n",
               from.empty() ? "(unknown)" : from.c_str(), program.c_str());
}
