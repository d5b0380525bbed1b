/*
 * Checks how shader text is cut at its section markers and how assembly programs are told from the
 * high-level dialect. Both tests walk a table of cases and attach the case's name or text to each
 * failure, so a new rule is covered by adding a row.
 */
#include "render/shader_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SplitCase {
  const char* name;
  const char* file;
  const char* vertex;  // null: no vertex program expected
  const char* pixel;
};

// A section runs to the next marker of the other kind or to the end of the text, whichever order
// the two come in. Only the first marker of a kind counts: in "[Vertex shader]a[Vertex shader]b"
// the second stays in the vertex text. An empty section is "", which differs from null for a
// missing one.
const SplitCase kSplitCases[] = {
    {"both in order", "ignored[Vertex shader]V[Fragment shader]P", "V", "P"},
    {"vertex only", "[Vertex shader]\nvoid main() {}\n", "\nvoid main() {}\n", nullptr},
    {"pixel only", "x[Fragment shader]P", nullptr, "P"},
    {"no markers", "just text", nullptr, nullptr},
    {"reversed order", "[Fragment shader]P[Vertex shader]V", "V", "P"},
    {"empty sections", "[Vertex shader][Fragment shader]", "", ""},
    {"second occurrence is text", "[Vertex shader]a[Vertex shader]b[Fragment shader]c", "a[Vertex shader]b",
     "c"},
    {"case matters", "[vertex shader]v[Fragment Shader]p", nullptr, nullptr},
};

TEST(ShaderFile, SplitsIntoVertexAndPixelSections) {
  for (const SplitCase& c : kSplitCases) {
    // A writable copy for each case, which stays alive until the section pointers have been
    // compared.
    std::string text = c.file;
    ShaderSections sections = splitShaderSections(text.data());
    if (c.vertex == nullptr) {
      EXPECT_EQ(sections.vertexText, nullptr) << c.name;
    } else {
      ASSERT_NE(sections.vertexText, nullptr) << c.name;
      EXPECT_STREQ(sections.vertexText, c.vertex) << c.name;
    }
    if (c.pixel == nullptr) {
      EXPECT_EQ(sections.pixelText, nullptr) << c.name;
    } else {
      ASSERT_NE(sections.pixelText, nullptr) << c.name;
      EXPECT_STREQ(sections.pixelText, c.pixel) << c.name;
    }
  }
}

TEST(ShaderFile, DialectIsChosenByVersionTokenAnywhereInTheText) {
  struct Case {
    const char* text;
    bool pixel;
    bool assembly;
  };
  // The token must match both the program kind and a version: "vs.2.0" counts for a vertex
  // program, even inside a comment, but not for a pixel program, and "ps.3.0" does not count at
  // all.
  const Case cases[] = {
      {"vs.1.1\nmov oPos, v0", false, true},
      {"vs.2.0\nmov oPos, v0", false, true},
      {"float4 main() : POSITION { return 0; } // vs.2.0 style", false, true},
      {"vs_2_0 is a profile name, not a token", false, false},
      {"float4 main(float4 p : POSITION) : POSITION { return p; }", false, false},
      {"ps.1.4\nmov r0, c0", true, true},
      {"ps.2.0\nmov oC0, c0", true, true},
      {"vs.2.0 in a pixel program", true, false},
      {"ps.2.0 in a vertex program", false, false},
      {"ps.3.0", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isAssemblyProgram(c.text, c.pixel), c.assembly) << c.text;
  }
}

}  // namespace
