/*
 * Tests each candidate's path with access for execute permission and takes "." and "name/.." steps
 * out of the one it returns.
 */
#include "util/helper_program.h"

#include <unistd.h>

#include <filesystem>

#include "util/program_folder.h"

std::string helperProgram(const std::string& name, const std::string& builtPath) {
  const std::filesystem::path folder = programFolder();
  if (!folder.empty()) {
    for (const std::filesystem::path& candidate : {folder / name, folder / HD_HELPERS_FROM_BIN / name}) {
      if (access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal().string();
    }
  }
  return builtPath;
}
