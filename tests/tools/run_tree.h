// Paths of the files the build writes into the run tree.
#pragma once

#include <string>

inline std::string runTreeFile(const std::string& relative) {
  return std::string(HD_RUN_DIR) + "/" + relative;
}
