/*
 * Turns a failed load into one sentence for the user. The path is made absolute against the
 * working folder for display only; stat and fopen get it as the caller gave it. The checks go from
 * missing, through folder, to unopenable, and a file that passes them all is blamed on its
 * contents.
 */
#include "util/file_problem.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "util/working_folder.h"

namespace {

// The last dot of the whole path starts the extension, so "wall.DDS" gives "DDS image", while
// "a.b/c" yields ".b/c", matches no entry and gives "data".
const char* kindFromName(const char* path) {
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr) return "data";
  struct Kind {
    const char* extension;
    const char* kind;
  };
  static const Kind kinds[] = {{".shd", "shader"},    {".dds", "DDS image"}, {".png", "PNG image"},
                               {".tga", "TGA image"}, {".tmdl", "model"},    {".font", "font"},
                               {".pth", "light path"}};
  for (const Kind& k : kinds) {
    if (strcasecmp(dot, k.extension) == 0) return k.kind;
  }
  return "data";
}

// Removes "." and "name/.." steps, so the path reads as the file's place.
std::string normalised(const std::string& path) {
  // "/run/a/../b//x.shd" becomes "/run/b/x.shd". Only the text is worked on, so symbolic links are
  // not followed.
  std::vector<std::string> steps;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string step = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      // At the root ".." has nothing to drop and stays there.
      if (!steps.empty()) steps.pop_back();
    } else {
      steps.push_back(step);
    }
  }
  std::string result;
  for (const std::string& step : steps) result += "/" + step;
  return result.empty() ? "/" : result;
}

}  // namespace

std::string describeFileProblem(const char* path, const char* kind) {
  if (path == nullptr) path = "";
  std::string folder = workingFolder();
  if (folder.empty()) folder = "(unknown)";
  // An empty path gives the working folder itself.
  std::string absolute = path[0] == '/' ? std::string(path) : folder + "/" + path;
  absolute = normalised(absolute);
  std::string cause;
  struct stat info {};
  if (stat(path, &info) != 0) {
    // ENOTDIR means that a step before the last is not a folder.
    cause = errno == ENOENT || errno == ENOTDIR ? std::string("no such file")
                                                : std::string("unreadable (") + std::strerror(errno) + ")";
  } else if (S_ISDIR(info.st_mode)) {
    // Tested before fopen, which can open a folder for reading on Linux.
    cause = "a folder, not a file";
  } else if (std::FILE* file = std::fopen(path, "rb")) {
    std::fclose(file);
    cause = std::string("not a valid ") + (kind != nullptr ? kind : kindFromName(path)) + " file";
  } else {
    cause = std::string("unreadable (") + std::strerror(errno) + ")";
  }
  return cause + " (looked for " + absolute + "; working folder " + folder + ")";
}
