// Bounds on how deeply an HLSL program nests, checked before the front
// end parses it: glslang parses and walks expressions recursively, so a
// damaged or hostile file with thousands of nested brackets, prefix
// operators or chained operators would overflow the stack instead of
// failing.
#pragma once

#include <string>
#include <vector>

namespace d3dx9 {

constexpr int kMaxHlslNesting = 64;
constexpr int kMaxHlslOperatorsPerStatement = 1024;

// Identifiers and numbers, one- and two-character punctuation.
std::vector<std::string> hlslTokens(const std::string& text);

// Comments removed; their line breaks kept.
std::string hlslWithoutComments(const std::string& text);

// False, with a message, when brackets nest deeper than kMaxHlslNesting,
// or a statement (up to ';', '{' or '}') holds more than
// kMaxHlslOperatorsPerStatement operators and casts.
bool checkHlslNesting(const std::string& source, std::string& errors);

}  // namespace d3dx9
