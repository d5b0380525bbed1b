// The process's working folder.
#pragma once

#include <string>

// Its absolute path, of any length the system allows; empty when it cannot
// be read (removed, or a parent unreadable).
std::string workingFolder();
