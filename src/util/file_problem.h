// Why a data file could not be loaded, in words for the user: where the
// program looked for it and what was wrong there.
#pragma once

#include <string>

// For a path as the program names it (relative to the working folder or
// absolute): "no such file", "unreadable (<reason>)", "a folder, not a
// file" or "not a valid <kind> file", then the absolute path looked at and
// the working folder, as
//   no such file (looked for /home/u/run/Demo/standard.shd; working folder /home/u/run/Demo)
// kind names the file type ("shader", "image"); null takes it from the
// file name's extension.
std::string describeFileProblem(const char* path, const char* kind = nullptr);
