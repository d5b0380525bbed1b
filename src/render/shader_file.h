// The .shd shader file: one text holding a vertex and a pixel program.
//
// "[Vertex shader]" opens the vertex program and "[Fragment shader]" the
// pixel program; each program runs to the next marker or to the end of the
// text, in either order. Text before the first marker is ignored, a missing
// marker means no program of that kind, and only the first occurrence of a
// marker counts (matched exactly, case included).
#pragma once

struct ShaderSections {
  const char* vertexText = nullptr;  // null: no vertex program
  const char* pixelText = nullptr;   // null: no pixel program
};

// Splits a zero-terminated file text in place: the first character of each
// marker found becomes a zero, ending the section that runs into it.
ShaderSections splitShaderSections(char* text);

// Whether a program is shader assembly ("vs.1." / "vs.2." for vertex,
// "ps.1." / "ps.2." for pixel programs anywhere in its text) rather than
// the high-level language.
bool isAssemblyProgram(const char* text, bool pixelProgram);
