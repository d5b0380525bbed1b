// Output files of the generators. Each is written beside its target under a
// temporary name and renamed into place, so an interrupted or failed run
// never leaves a truncated file that looks finished.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// write(temporaryPath) makes the file, which then replaces path. On any
// failure the temporary file is removed and the result is false, with errno
// as the failing write or rename left it.
bool writeThroughTemporary(const std::string& path, const std::function<bool(const char* temporaryPath)>& write);

// Writes bytes to path that way.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
