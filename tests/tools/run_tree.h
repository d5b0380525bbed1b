// Paths of the files the build writes into the run tree.
#pragma once

#include <cctype>
#include <string>

inline std::string runTreeFile(const std::string& relative) { return std::string(HD_RUN_DIR) + "/" + relative; }

// A file or material name as a test name: letters and digits kept, anything
// else an underscore ("StoneWall_1-4" -> "StoneWall_1_4").
inline std::string testNameOf(std::string name) {
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}
