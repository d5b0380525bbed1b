/*
 * Measures how deeply a program nests with a flat scan instead of a parse, so the check itself
 * uses no more stack for deeper input. The source loses its comments, is cut into tokens, and is
 * then walked once with two counters, one for open brackets and one for operators in the current
 * statement. The first counter to pass its limit ends the scan with a message.
 */
#include "platform/d3dx9/hlsl_source_limits.h"

#include <cctype>
#include <vector>

namespace d3dx9 {
namespace {

// The cast matters: passing a negative char to the cctype functions is undefined behaviour.
bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

bool isIdentifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// Names and numbers run on through dots, so v.xy and 1.5 are one token each. No token is empty,
// which checkHlslNesting relies on when it reads a first character.
std::vector<std::string> hlslTokens(const std::string& text) {
  static const char* const pairs[] = {"++", "--", "==", "!=", "<=", ">=", "&&", "||",
                                      "+=", "-=", "*=", "/=", "%=", "<<", ">>"};
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (isIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      std::size_t start = i++;
      while (i < text.size() && (isIdentifierPart(text[i]) || text[i] == '.')) ++i;
      out.push_back(text.substr(start, i - start));
    } else {
      // Two characters are the longest match, so a <<= 2 yields a, <<, = and 2, which counts as
      // two operators.
      std::string token(1, c);
      if (i + 1 < text.size()) {
        for (const char* pair : pairs) {
          if (c == pair[0] && text[i + 1] == pair[1]) token = pair;
        }
      }
      i += token.size();
      out.push_back(token);
    }
  }
  return out;
}

namespace {

// Operators that make the expression tree one level deeper.
bool isOperator(const std::string& t) {
  // Commas count too: a flat brace list of 1026 values has 1025 of them and goes over the limit of
  // 1024.
  static const char* const operators[] = {"-", "+",  "*",  "/",  "%",  "!",  "~", "++", "--", "==", "!=",
                                          "<", ">",  "<=", ">=", "&&", "||", "&", "|",  "^",  "<<", ">>",
                                          "=", "+=", "-=", "*=", "/=", "%=", "?", ",",  "."};
  for (const char* op : operators) {
    if (t == op) return true;
  }
  return false;
}

}  // namespace

std::string hlslWithoutComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      // The inner loop stops on the line break and the outer ++i then skips it, so it is written
      // here.
      out += '\n';
    } else if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      std::size_t end = text.find("*/", i + 2);
      std::size_t stop = end == std::string::npos ? text.size() : end + 2;
      for (std::size_t k = i; k < stop; ++k) {
        if (text[k] == '\n') out += '\n';
      }
      out += ' ';
      i = stop - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool checkHlslNesting(const std::string& source, std::string& errors) {
  const std::vector<std::string> t = hlslTokens(hlslWithoutComments(source));
  int depth = 0;
  int operators = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // A name in parentheses, such as (x), looks the same as a cast here and is counted as well.
    const std::string& token = t[i];
    // A cast "(type)" deepens the tree like a prefix operator.
    const bool cast = token == "(" && i + 2 < t.size() && isIdentifierStart(t[i + 1][0]) && t[i + 2] == ")";
    if (isOperator(token) || cast) {
      if (++operators > kMaxHlslOperatorsPerStatement) {
        errors += "error: a statement with more than " + std::to_string(kMaxHlslOperatorsPerStatement) +
                  " operators\n";
        return false;
      }
    }
    if (token == "(" || token == "[" || token == "{") {
      // Level 64 passes and level 65 is refused; the three kinds of bracket share this one
      // counter.
      if (++depth > kMaxHlslNesting) {
        errors += "error: brackets nested deeper than " + std::to_string(kMaxHlslNesting) + " levels\n";
        return false;
      }
    } else if (token == ")" || token == "]" || token == "}") {
      --depth;
    }
    if (token == ";" || token == "{" || token == "}") operators = 0;
  }
  return true;
}

}  // namespace d3dx9
