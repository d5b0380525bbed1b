/*
 * Asks getcwd with a 4096-byte buffer, doubles it while the path does not fit, then trims the
 * padding.
 */
#include "util/working_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string workingFolder() {
  std::string folder(4096, '\0');
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::strlen(folder.c_str()));
  return folder;
}
