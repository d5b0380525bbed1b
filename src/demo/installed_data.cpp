/*
 * Derives the data folder from the program's own folder, checks that a known file is there, and
 * keeps the answer for the whole run.
 */
#include "demo/installed_data.h"

#include <sys/stat.h>

#include "util/program_folder.h"

const std::string& installedDemoFolder() {
  static const std::string folder = [] {
    std::string program = programFolder();
    std::size_t slash = program.find_last_of('/');
    if (program.empty() || slash == std::string::npos) return std::string();
    // A program folder of /usr/bin gives /usr/share/horizon-demo/Demo.
    std::string demo = program.substr(0, slash) + "/share/horizon-demo/Demo";
    struct stat info {};
    return stat((demo + "/standard.shd").c_str(), &info) == 0 && S_ISREG(info.st_mode) ? demo : std::string();
  }();
  return folder;
}
