/*
 * Joins test name, process id and suffix, so that parallel processes get different names.
 */
#include "support/file_bytes.h"

#include <gtest/gtest.h>
#include <unistd.h>

std::string testFilePath(const char* suffix) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name()
                                     : std::string("test");
  // Parameterised test names contain slashes, which would otherwise act as folder separators.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name + "." + std::to_string(getpid()) + suffix;
}
