/*
 * Checks the arguments, then picks and enters the folder to run in. folderToRunIn only works out
 * the answer, so it can be asked without moving the process; startWhereTheDataIs makes the change.
 */
#include "shell/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "util/program_folder.h"
#include "util/working_folder.h"

namespace {

// True for a directory too; any stat failure, such as an unreadable parent folder, counts as
// absent.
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

std::string folderToRunIn(const char* dataFile, const std::string& installedFolder) {
  if (!installedFolder.empty()) return installedFolder;
  std::string here = workingFolder();
  std::string program = programFolder();
  // dataFile is relative, so exists(dataFile) tests the working folder, which wins when both
  // folders hold the file. Testing for an empty program folder first avoids probing "/" + dataFile
  // in the root.
  if (program.empty() || exists(dataFile) || !exists(program + "/" + dataFile)) return here;
  return program;
}

void startWhereTheDataIs(const char* dataFile, const std::string& installedFolder) {
  if (!installedFolder.empty()) {
    if (chdir(installedFolder.c_str()) != 0) {
      std::fprintf(stderr, "Cannot start in the program's data folder %s: %s\n", installedFolder.c_str(),
                   std::strerror(errno));
    }
    return;
  }
  // Taken before chdir, because the message below names the folder that was left.
  std::string from = workingFolder();
  std::string folder = folderToRunIn(dataFile, installedFolder);
  // An unchanged folder needs no message, and a failed chdir leaves the process where it was.
  if (folder.empty() || folder == from || chdir(folder.c_str()) != 0) return;
  std::fprintf(stderr, "The working folder %s holds none of the program's data; starting in %s instead.\n",
               from.empty() ? "(unknown)" : from.c_str(), folder.c_str());
}
