// The console's history lines of an application, oldest first, for tests
// that read what a command answered.
#pragma once

#include <string>
#include <vector>

#include "framework/application.h"

inline std::vector<std::string> consoleHistory(const Application& app) {
  std::vector<std::string> lines;
  for (const ConsoleLine* line = app.consoleLines.first; line != nullptr; line = line->next) {
    lines.push_back(line->text.getData());
  }
  return lines;
}
