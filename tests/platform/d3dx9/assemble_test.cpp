/*
 * Runs shader assembly text through the assembler and checks what comes out, from the version
 * token to the finished GLSL. Each program goes through assemble(), which fills a CompileOutcome
 * with a result code, errors, stage and GLSL; on success reflectGlsl() compiles that GLSL and
 * lists its interface. Two tests then hold the locations and bindings against the numbers the
 * device uses, and the last two cover faulty sources. The tests share no state, so their order
 * doesn't matter.
 */
#include <gtest/gtest.h>

#include <set>

#include "support/glsl_reflection.h"
#include "platform/d3dx9/shader_profile.h"
#include "shader_test_support.h"

namespace {

using d3dx9_test::assemble;
using d3dx9_test::CompileOutcome;
using d3dx9_test::reflectGlsl;

// Keeps only the location numbers, so a comparison doesn't depend on the names the translator
// gives its variables.
std::set<int> locations(const std::map<int, std::string>& m) {
  std::set<int> out;
  for (const auto& [location, name] : m) out.insert(location);
  return out;
}

// The separator must be the same in both places, letter case is ignored, and an x as minor version
// is read as 0. A well-formed token still fails if its stage has no such version: 1.4 exists for
// pixel shaders but not for vertex shaders.
TEST(AssemblyVersion, AcceptsBothSpellingsAndNoMixture) {
  struct Case {
    const char* token;
    bool valid;
    DWORD stage;
    int major, minor;
  };
  const Case cases[] = {
      {"vs.1.1", true, shader_blob::kStageVertex, 1, 1},
      {"vs_1_1", true, shader_blob::kStageVertex, 1, 1},
      {"vs.2.0", true, shader_blob::kStageVertex, 2, 0},
      {"VS_2_0", true, shader_blob::kStageVertex, 2, 0},
      {"vs.2.x", true, shader_blob::kStageVertex, 2, 0},
      {"vs_3_0", true, shader_blob::kStageVertex, 3, 0},
      {"ps.1.4", true, shader_blob::kStagePixel, 1, 4},
      {"ps_2_x", true, shader_blob::kStagePixel, 2, 0},
      {"ps.3.0", true, shader_blob::kStagePixel, 3, 0},
      {"vs.2_0", false, 0, 0, 0},
      {"vs.1.4", false, 0, 0, 0},
      {"ps.2.a", false, 0, 0, 0},
      {"gs_4_0", false, 0, 0, 0},
      {"vs", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    d3dx9::ShaderProfile profile;
    ASSERT_EQ(d3dx9::parseAssemblyVersion(c.token, profile), c.valid) << c.token;
    // A rejected token leaves nothing to compare; the zeros in those rows are only fillers.
    if (!c.valid) continue;
    EXPECT_EQ(profile.stage, c.stage) << c.token;
    EXPECT_EQ(profile.major, c.major) << c.token;
    EXPECT_EQ(profile.minor, c.minor) << c.token;
  }
}

TEST(Assemble, EverySpellingAndVersionGivesValidGlsl) {
  struct Case {
    const char* source;
    DWORD stage;
  };
  // The programs differ in how they name their results. The ps.1.x ones leave the colour in r0,
  // later pixel versions write oC0, and vs_3_0 declares its o registers by usage where earlier
  // vertex versions have fixed names such as oPos and oT0. m4x4 with c0 reads the four registers
  // c0 to c3.
  const Case cases[] = {
      {"vs.1.1\ndcl_position v0\nm4x4 oPos, v0, c0\nmov oD0, c4\n", shader_blob::kStageVertex},
      {"vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c0\n", shader_blob::kStageVertex},
      {"vs.2.0\ndcl_position v0\ndcl_texcoord0 v1\nmova a0.x, c8.x\n"
       "m4x4 oPos, v0, c0\nmov oT0, c[a0.x + 4]\n",
       shader_blob::kStageVertex},
      {"vs_2_0\ndcl_position v0\nmov oPos, v0\nexp r0, v0.x\nlog r1, v0.y\nmov oT3, r0\n",
       shader_blob::kStageVertex},
      {"vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_texcoord2 o1\nmov o0, v0\nmov o1, v0\n",
       shader_blob::kStageVertex},
      {"ps.1.1\ntex t0\nmul r0, t0, v0\n", shader_blob::kStagePixel},
      {"ps.1.4\ntexld r1, t2\ntexcrd r2.xyz, t0\nmad r0, r1, r2_bx2, c0\n", shader_blob::kStagePixel},
      {"ps.2.0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n", shader_blob::kStagePixel},
      {"ps_2_0\ndcl t0\ndcl_cube s3\ntexldp r0, t0, s3\nmov_sat oC0, r0\n", shader_blob::kStagePixel},
      {"ps_3_0\ndcl_texcoord0 v0\ndcl_volume s1\ntexldl r0, v0, s1\ncmp oC0, v0, r0, c0\n",
       shader_blob::kStagePixel},
  };
  for (const Case& c : cases) {
    CompileOutcome out;
    assemble(c.source, out);
    // Stops here on failure, since a failed assembly leaves no GLSL to compile.
    ASSERT_EQ(out.hr, S_OK) << c.source << out.errors;
    EXPECT_EQ(out.stage, c.stage) << c.source;
    // The second argument tells the reflection which stage to compile for. A translation that
    // assembles but isn't valid GLSL is caught only by this step.
    d3dx9_test::GlslInterface glsl = reflectGlsl(out.glsl, c.stage == shader_blob::kStageVertex);
    EXPECT_TRUE(glsl.compiled) << c.source << glsl.log << out.glsl;
  }
}

TEST(Assemble, VertexProgramFollowsTheDeviceContract) {
  // The source uses both comment forms, // and ;, so the assembler has to skip each of them to
  // succeed.
  const char* source = R"(vs.2.0
    // transform, pass colour and two coordinate sets
    dcl_position v0
    dcl_normal v1
    dcl_texcoord0 v2
    dcl_color0 v3
    def c10, 0.5, 0.25, 1, 0
    m4x4 oPos, v0, c0
    mul oT0, v2, c10
    dp3 oT1.x, v1, c4   ; a scalar into one component
    mov oD0, v3
  )";
  CompileOutcome out;
  assemble(source, out);
  ASSERT_EQ(out.hr, S_OK) << out.errors;
  d3dx9_test::GlslInterface glsl = reflectGlsl(out.glsl, true);
  ASSERT_TRUE(glsl.compiled) << glsl.log << out.glsl;
  // Locations don't simply follow the register numbers: v0 to v3 take 0, 1, 2 and 8, with no 3
  // among them. The order inside the braces means nothing in a set.
  EXPECT_EQ(locations(glsl.inputs), (std::set<int>{0, 1, 8, 2}));
  // oT0, oT1 and oD0 take these three places and oPos takes none. The pixel test expects its
  // inputs under the same numbering, which is what lets the two stages link.
  EXPECT_EQ(locations(glsl.outputs), (std::set<int>{0, 1, 8}));
  // at() throws if the block is missing, so an absent block fails the test instead of comparing a
  // default value.
  EXPECT_EQ(glsl.blockBindings.at("hd_VertexRegisters"), shader_blob::kVertexConstantBinding);
  EXPECT_EQ(glsl.blockBindings.at("hd_DeviceState"), shader_blob::kDeviceStateBinding);
  // This line has to come last, so that no translated instruction runs after it.
  EXPECT_EQ(d3dx9_test::lastStatementOfMain(out.glsl), shader_blob::kPixelCentreLine);
}

TEST(Assemble, PixelProgramFollowsTheDeviceContract) {
  const char* source = R"(ps_2_0
    dcl t0.xy
    dcl t3
    dcl v0
    dcl_2d s0
    dcl_cube s2
    dcl_volume s4
    texld r0, t0, s0
    texld r1, t3, s2
    texld r2, t3, s4
    mad r0, r0, r1, r2
    add r0, r0, c7
    mul oC0, r0, v0
  )";
  CompileOutcome out;
  assemble(source, out);
  ASSERT_EQ(out.hr, S_OK) << out.errors;
  EXPECT_EQ(out.stage, shader_blob::kStagePixel);
  d3dx9_test::GlslInterface glsl = reflectGlsl(out.glsl, false);
  ASSERT_TRUE(glsl.compiled) << glsl.log << out.glsl;
  // t0, t3 and v0: a coordinate set keeps its own number even when the sets between are unused,
  // and the colour follows at 8, where the vertex side puts oD0.
  EXPECT_EQ(locations(glsl.inputs), (std::set<int>{0, 3, 8}));
  EXPECT_EQ(locations(glsl.outputs), (std::set<int>{0}));
  EXPECT_EQ(glsl.blockBindings.at("hd_PixelRegisters"), shader_blob::kPixelConstantBinding);
  // Samplers keep their register number as texture unit, so the gaps at 1 and 3 stay open.
  // Comparing the whole map also fails on an extra sampler.
  const std::map<std::string, int> units = {{"hd_s0", 0}, {"hd_s2", 2}, {"hd_s4", 4}};
  EXPECT_EQ(glsl.samplerBindings, units);
}

TEST(Assemble, ErrorsNameTheirLine) {
  struct Case {
    const char* source;
    // Matched as a substring, so other messages may stand beside the expected one.
    const char* messagePart;
  };
  const Case cases[] = {
      {"vs.1.1\ndcl_position v0\nfrobnicate r0, v0\n", "line 3: error: unsupported instruction 'frobnicate'"},
      {"ps.2.0\n\n// comment\nif b0\n", "line 4: error: unsupported instruction 'if'"},
      {"vs.1.1\nmov oPos, v0\n", "line 2: error: v0 is used without a dcl"},
      {"ps_2_0\ndcl t0\ntexld r0, t0, s1\n", "line 3: error: s1 is used without a dcl"},
      {"vs.2.0\ndcl_position v0\nmov oPos.yx, v0\n", "line 3: error: bad write mask"},
      {"vs.2.0\ndcl_position v0\nmov oPos, q7\n", "line 3: error: unknown register 'q7'"},
      {"vs.2.0\ndcl_position v0\nadd oPos, v0\n", "line 3: error: 'add' takes 3 operands"},
      {"ps.2.0\ndef c0, 1.0, zero, 0, 1\n", "line 2: error: bad number 'zero'"},
      {"ps.2.0\ndef\n", "line 2: error: def needs a register and four numbers"},
      {"ps.2.0\nmov_foo r0, c0\n", "line 2: error: unknown instruction modifier"},
      {"vs.2.0\ndcl_blendindices v0\nmov oPos, v0\n", "line 2: error: vertex input usage BLENDINDICES0"},
      {"ps.2.0\nmov oC0, c300\n", "line 2: error: constant register c300 out of range"},
      {"vs.2.0\ndcl_position v0\nmov r0, v0\n", "the vertex program writes no position"},
      {"mov r0, c0\n", "line 1: error: expected a version token"},
      {"", "no version token"},
      {"ps.2.0 /* never closed\nmov oC0, c0\n", "unterminated"},
  };
  for (const Case& c : cases) {
    CompileOutcome out;
    assemble(c.source, out);
    EXPECT_TRUE(FAILED(out.hr)) << c.source;
    // A failed assembly must not hand out a partial translation.
    EXPECT_TRUE(out.glsl.empty()) << c.source;
    EXPECT_NE(out.errors.find(c.messagePart), std::string::npos)
        << "expected '" << c.messagePart << "' in: " << out.errors;
  }
}

TEST(Assemble, EveryFaultyLineIsReported) {
  CompileOutcome out;
  assemble("vs.2.0\ndcl_position v0\nbad1 r0\nm4x4 oPos, v0, c0\nbad2 r0\n", out);
  EXPECT_TRUE(FAILED(out.hr));
  EXPECT_NE(out.errors.find("line 3:"), std::string::npos) << out.errors;
  EXPECT_NE(out.errors.find("line 5:"), std::string::npos) << out.errors;
}

}  // namespace
