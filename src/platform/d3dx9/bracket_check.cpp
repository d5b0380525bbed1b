#include "platform/d3dx9/bracket_check.h"

#include <vector>

#include "platform/d3dx9/hlsl_source_limits.h"

namespace d3dx9 {

namespace {

char closerOf(char opener) {
  switch (opener) {
    case '(':
      return ')';
    case '[':
      return ']';
    default:
      return '}';
  }
}

bool fail(std::string& errors, int line, const std::string& text) {
  // In the front end's own form, so both read alike.
  errors += "ERROR: 0:" + std::to_string(line) + ": " + text + "\n";
  return false;
}

}  // namespace

bool bracketsBalance(const std::string& source, std::string& errors) {
  struct Open {
    char bracket;
    int line;
  };
  std::vector<Open> open;
  // Comments go first; their line breaks stay, so lines keep their numbers.
  const std::string text = hlslWithoutComments(source);
  int line = 1;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c == '\n') {
      line++;
    } else if (c == '"') {
      // A string ends at its quote or, unclosed, at the end of its line.
      while (i + 1 < n && text[i + 1] != '"' && text[i + 1] != '\n') {
        if (text[i + 1] == '\\' && i + 2 < n && text[i + 2] != '\n') i++;
        i++;
      }
      if (i + 1 < n && text[i + 1] == '"') i++;
    } else if (c == '(' || c == '[' || c == '{') {
      open.push_back({c, line});
    } else if (c == ')' || c == ']' || c == '}') {
      if (open.empty()) return fail(errors, line, std::string("'") + c + "' closes nothing");
      if (closerOf(open.back().bracket) != c) {
        return fail(errors, line,
                    std::string("'") + c + "' where '" + closerOf(open.back().bracket) + "' closes the '" +
                        open.back().bracket + "' of line " + std::to_string(open.back().line));
      }
      open.pop_back();
    }
  }
  if (!open.empty()) {
    return fail(errors, open.back().line, std::string("'") + open.back().bracket + "' is never closed");
  }
  return true;
}

}  // namespace d3dx9
