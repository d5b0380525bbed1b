/*
 * Reads the executable's path on first use and keeps both halves in a static, so the returned
 * pointers stay valid between calls.
 */
#include "util/program_folder.h"

#include <unistd.h>

#include <climits>
#include <string>

namespace {

struct ProgramPath {
  std::string folder, name;
};

const ProgramPath& programPath() {
  static const ProgramPath path = [] {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ProgramPath();
    std::string full(buffer, std::size_t(n));
    std::size_t slash = full.find_last_of('/');
    if (slash == std::string::npos) return ProgramPath();
    // For "/Demo" the slash itself is kept, making the folder "/" instead of empty.
    return ProgramPath{full.substr(0, slash == 0 ? 1 : slash), full.substr(slash + 1)};
  }();
  return path;
}

}  // namespace

const char* programFolder() { return programPath().folder.c_str(); }

const char* programFileName() { return programPath().name.c_str(); }
