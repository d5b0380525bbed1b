// Shader input and output semantics (POSITION, TEXCOORD3, COLOR1, ...) and
// the fixed locations the device and the compilers share for them.
#pragma once

#include <string>

namespace d3dx9 {

struct Semantic {
  std::string name;  // upper case, without the index: "TEXCOORD"
  int index = 0;
};

// "texcoord3" -> {"TEXCOORD", 3}; "SV_Target" -> {"COLOR", 0},
// "SV_Position" -> {"POSITION", 0}, "SV_Depth" -> {"DEPTH", 0}.
// False for an empty name or an index beyond 2 digits.
bool parseSemantic(const std::string& text, Semantic& out);

// Vertex attribute location of a vertex input, or -1 for a usage the
// device does not feed.
int vertexAttribLocation(const Semantic& semantic);

// Location of a value passed from the vertex to the pixel stage (TEXCOORD0..7,
// COLOR0..1), or -1.
int varyingLocation(const Semantic& semantic);

// A vertex colour output of a program below shader model 3.0 as the pixel
// stage receives it: each component clamped to 0..1, NaN as 0. Model 3.0
// outputs pass unclamped.
std::string clampedColorOutput(const std::string& vec4Value);

}  // namespace d3dx9
