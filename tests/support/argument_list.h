// The argument or environment list that exec and posix_spawn take, made
// from strings: a pointer to each one's characters, then a null pointer.
// The strings must outlive the list.
#pragma once

#include <string>
#include <vector>

inline std::vector<char*> argumentList(std::vector<std::string>& words) {
  std::vector<char*> list;
  list.reserve(words.size() + 1);
  for (std::string& word : words) list.push_back(word.data());
  list.push_back(nullptr);
  return list;
}
