/*
 * Lets a callback fill a ".partial" file beside the target and renames it over the target only
 * when the callback reports success.
 */
#include "tools/common/file_output.h"

#include <cerrno>
#include <cstdio>

bool writeThroughTemporary(const std::string& path,
                           const std::function<bool(const char* temporaryPath)>& write) {
  std::string temporary = path + ".partial";
  bool ok = write(temporary.c_str()) && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    // errno stays the write's or the rename's, for the caller's message.
    const int reason = errno;
    std::remove(temporary.c_str());
    errno = reason;
  }
  return ok;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  return writeThroughTemporary(path, [&](const char* temporary) {
    std::FILE* file = std::fopen(temporary, "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Close even after a short write, and count a failed close as failure, since buffered bytes
    // may reach the disk only then.
    return (std::fclose(file) == 0) && ok;
  });
}
