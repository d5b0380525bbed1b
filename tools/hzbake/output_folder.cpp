/*
 * Makes the output folder and words the messages for folders and files that cannot be written.
 */
#include "tools/hzbake/output_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool makeOutputFolder(const std::string& folder, std::string& reason) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return true;
  // symlink_status does not follow links, so a link to nowhere also counts as existing.
  if (fs::exists(fs::symlink_status(folder, error))) {
    reason = "cannot make the output folder " + folder + ": it exists and is not a folder";
    return false;
  }
  fs::create_directories(folder, error);
  if (error) {
    reason = "cannot make the output folder " + folder + ": " + error.message();
    return false;
  }
  return true;
}

std::string writeFailure(const std::string& path, int error) {
  std::string text = "cannot write " + path + ": ";
  if (error == ENOENT) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ignored;
    // ENOENT usually means a missing folder, which is more use to name; a bare file name has no
    // parent to check.
    if (!folder.empty() && !fs::is_directory(folder, ignored)) {
      return text + "no folder " + folder.string();
    }
  }
  return text + (error != 0 ? std::strerror(error) : "write failed");
}
