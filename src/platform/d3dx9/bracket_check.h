// A check of the HLSL text's brackets before the front end sees it.
//
// glslang's HLSL grammar (Debian 12's version) dereferences a null pointer
// on some texts with an unclosed bracket, e.g. an array parameter
// "float3 p[ : POSITION)". A text whose (), [] and {} do not pair up and
// nest can never compile, so it is refused here with a message instead.
// Brackets inside comments and string literals do not count. (Depth is
// bounded separately, by checkHlslNesting.)
#pragma once

#include <string>

namespace d3dx9 {

// True when every bracket pairs up; otherwise false with a message naming
// the line of the first bracket out of place, appended to errors.
bool bracketsBalance(const std::string& source, std::string& errors);

}  // namespace d3dx9
