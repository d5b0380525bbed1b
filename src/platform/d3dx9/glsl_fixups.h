// Text edits on the GLSL that SPIRV-Cross writes, for what the contract
// needs beyond its declarations: stage inputs and outputs that are copied
// through vec4 varyings or built-ins, the device-state block and the
// pixel-centre line at the end of every vertex program.
#pragma once

#include <string>
#include <vector>

namespace d3dx9 {

struct GlslFixups {
  // Interface variables that become private globals of the same name and
  // type (their in/out declarations lose their qualifiers).
  std::vector<std::string> privatized;
  // Declarations placed after the #version line.
  std::vector<std::string> declarations;
  // Statements that the new main runs before and after the original one.
  std::vector<std::string> before;
  std::vector<std::string> after;
};

// Renames the original main to hd_main and appends a main that runs
// before, hd_main and after. False (with a message) when the text lacks an
// expected declaration.
bool applyGlslFixups(std::string& glsl, const GlslFixups& fixups, std::string& errors);

// Rewrites the members of the uniform block blockName with explicit byte
// offsets (offsets[i] for the i-th member as declared) and in increasing
// offset order, as GLSL requires; registers bound out of declaration order
// need it.
bool placeBlockMembers(std::string& glsl, const std::string& blockName, const std::vector<unsigned>& offsets,
                       std::string& errors);

// "vec4(x, 0.0, 1.0)" style widening of a float..vec4 expression to vec4,
// with Direct3D's defaults 0 for y and z and 1 for w.
std::string widenToVec4(const std::string& expr, int components);

// The first components of a vec4 expression: "v.xy", or v itself for 4.
std::string narrowVec4(const std::string& expr, int components);

// "float", "vec2", "vec3" or "vec4".
std::string floatTypeName(int components);

}  // namespace d3dx9
