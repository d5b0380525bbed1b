// Where the baker's outputs go, and why one of them could not be written.
#pragma once

#include <string>

// Makes the folder and its missing parents, as mkdir -p does. False with
// the reason when it cannot be made or exists as something else.
bool makeOutputFolder(const std::string& folder, std::string& reason);

// "cannot write PATH: REASON" for a write of path that failed with the
// errno value error; a missing folder is named as such.
std::string writeFailure(const std::string& path, int error);
