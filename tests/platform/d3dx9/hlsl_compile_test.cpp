/*
 * Most tests hand HLSL text and a profile to the shared compile helper, then check the HRESULT,
 * the error text, the constant table and the GLSL left in a CompileOutcome. Successful programs
 * often go on to reflectGlsl, and the locations, bindings and offsets it reports are compared with
 * the constant table, so that both views of one program agree on where a constant lives. Failing
 * programs are judged by a fragment of their message, which leaves the rest of the wording free to
 * change. The last tests feed in text that is too deep, unbalanced or fatal to the front end, and
 * check that the calling process survives it.
 */
#include <gtest/gtest.h>

#include <set>

#include "support/glsl_reflection.h"
#include "lighting_shaders.h"
#include "shader_test_support.h"

namespace {

using d3dx9_test::compile;
using d3dx9_test::CompileOutcome;
using d3dx9_test::reflectGlsl;

// Reduces a reflected interface to its location numbers, so that a test does not depend on the
// names the GLSL gives its inputs and outputs.
std::set<int> locations(const std::map<int, std::string>& m) {
  std::set<int> out;
  for (const auto& [location, name] : m) out.insert(location);
  return out;
}

// Looks a global up by name. A name the table lacks records a test failure and returns a zeroed
// description, whose Name is null, so callers must compare it with EXPECT_STREQ or not read it at
// all. The checks are EXPECT because gtest's ASSERT macros need a function that returns void.
D3DXCONSTANT_DESC describe(ID3DXConstantTable* table, const char* name) {
  D3DXCONSTANT_DESC desc{};
  // The count goes in as the room available, here one description, and comes back as the number
  // written.
  UINT count = 1;
  D3DXHANDLE handle = table->GetConstantByName(nullptr, name);
  EXPECT_NE(handle, nullptr) << name;
  if (handle != nullptr) {
    EXPECT_EQ(table->GetConstantDesc(handle, &desc, &count), S_OK);
  }
  return desc;
}

// Every float constant of the table sits at 16 bytes per register in the
// stage's register block.
void expectOffsetsMatchTable(ID3DXConstantTable* table, const d3dx9_test::GlslInterface& glsl,
                             const std::string& block) {
  // A failed ASSERT in this helper ends only the helper, and the calling test runs on with the
  // failure recorded.
  D3DXCONSTANTTABLE_DESC tableDesc{};
  ASSERT_EQ(table->GetDesc(&tableDesc), S_OK);
  for (UINT i = 0; i < tableDesc.Constants; ++i) {
    D3DXCONSTANT_DESC desc{};
    UINT count = 1;
    ASSERT_EQ(table->GetConstantDesc(table->GetConstant(nullptr, i), &desc, &count), S_OK);
    // Samplers have bindings and no place in the register block, so looking them up in
    // memberOffsets would fail.
    if (desc.RegisterSet != D3DXRS_FLOAT4) continue;
    auto it = glsl.memberOffsets.find(block + "." + desc.Name);
    ASSERT_NE(it, glsl.memberOffsets.end()) << desc.Name;
    // Register 2 must sit at byte 32 and register 19 at byte 304. For an array or a matrix only
    // the start is compared.
    EXPECT_EQ(it->second, static_cast<int>(16 * desc.RegisterIndex)) << desc.Name;
  }
}

TEST(HlslCompile, VertexProgramFollowsTheDeviceContract) {
  CompileOutcome out;
  compile(d3dx9_test::kLightingVertexProgram, "vs_3_0", out);
  ASSERT_EQ(out.hr, S_OK) << out.errors;
  EXPECT_EQ(out.stage, shader_blob::kStageVertex);
  // Fatal, because expectOffsetsMatchTable dereferences the table further down.
  ASSERT_NE(out.table, nullptr);

  // The flag is true for the vertex programs in these tests and false for the pixel programs.
  d3dx9_test::GlslInterface glsl = reflectGlsl(out.glsl, true);
  ASSERT_TRUE(glsl.compiled) << glsl.log << out.glsl;
  // POSITION, NORMAL and TEXCOORD0..2 at their attribute locations.
  EXPECT_EQ(locations(glsl.inputs), (std::set<int>{0, 1, 8, 9, 10}));
  // TEXCOORD0..3 at varying locations 0..3; POSITION is gl_Position.
  EXPECT_EQ(locations(glsl.outputs), (std::set<int>{0, 1, 2, 3}));
  // at() throws when the reflection has no such block, so a missing block fails the test just as a
  // wrong binding does.
  EXPECT_EQ(glsl.blockBindings.at("hd_VertexGlobals"), shader_blob::kVertexConstantBinding);
  EXPECT_EQ(glsl.blockBindings.at("hd_DeviceState"), shader_blob::kDeviceStateBinding);
  expectOffsetsMatchTable(out.table, glsl, "hd_VertexGlobals");
  // Only the final statement is compared. A translator change that appends anything after this
  // line fails here, even if the line itself is still in the program.
  EXPECT_EQ(d3dx9_test::lastStatementOfMain(out.glsl), shader_blob::kPixelCentreLine);
}

TEST(HlslCompile, PixelProgramFollowsTheDeviceContract) {
  CompileOutcome out;
  compile(d3dx9_test::kLightingPixelProgram, "ps_3_0", out);
  ASSERT_EQ(out.hr, S_OK) << out.errors;
  EXPECT_EQ(out.stage, shader_blob::kStagePixel);

  d3dx9_test::GlslInterface glsl = reflectGlsl(out.glsl, false);
  ASSERT_TRUE(glsl.compiled) << glsl.log << out.glsl;
  // The same set as the vertex program's outputs above, since the two stages meet by location
  // number. Changing one side means changing the other.
  EXPECT_EQ(locations(glsl.inputs), (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(locations(glsl.outputs), (std::set<int>{0}));
  EXPECT_EQ(glsl.blockBindings.at("hd_PixelGlobals"), shader_blob::kPixelConstantBinding);
  // Only the vertex stage carries the device state block; count() is used because at() would throw
  // on the absence that is wanted here.
  EXPECT_EQ(glsl.blockBindings.count("hd_DeviceState"), 0u);
  const std::map<std::string, int> units = {
      {"Base", 0}, {"Bump", 1}, {"HorizonLookup", 2}, {"HorizonMap", 3}, {"DistanceCube", 4}};
  // The whole map is compared, so an additional sampler fails as well as a missing or moved one.
  EXPECT_EQ(glsl.samplerBindings, units);
  expectOffsetsMatchTable(out.table, glsl, "hd_PixelGlobals");
}

// One source per stage has to translate under each listed profile. Only the result code is
// checked, and EXPECT lets the loop go on, so a single run names every profile that fails.
TEST(HlslCompile, ProgramsOfEveryProfileCompile) {
  for (const char* profile : {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0"}) {
    CompileOutcome out;
    compile(d3dx9_test::kLightingVertexProgram, profile, out);
    EXPECT_EQ(out.hr, S_OK) << profile << out.errors;
  }
  for (const char* profile : {"ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"}) {
    CompileOutcome out;
    compile(d3dx9_test::kLightingPixelProgram, profile, out);
    EXPECT_EQ(out.hr, S_OK) << profile << out.errors;
  }
}

TEST(HlslCompile, ConstantTableGivesRegistersInDeclarationOrder) {
  // Each global is read by main and each array at its last element, so the expected register
  // counts cover whole variables. The test says nothing about globals that go unused.
  const char* source = R"(
    float time;
    float3 lightPos;
    float4x4 view_proj_matrix;
    float4 colors[3];
    row_major float4x4 rowMatrix;
    float4x3 tallMatrix;
    float3x3 rotation;
    float2x4 wideMatrices[2];
    float4 main(float4 p : POSITION) : POSITION {
      float4 r = mul(view_proj_matrix, p) + mul(rowMatrix, p) + colors[2] * time;
      r.xyz += lightPos + mul(tallMatrix, p.xyz).xyz + mul(rotation, p.xyz);
      r.xy += mul(wideMatrices[1], p).xy;
      return r;
    })";
  CompileOutcome out;
  compile(source, "vs_3_0", out);
  ASSERT_EQ(out.hr, S_OK) << out.errors;

  struct Expected {
    const char* name;
    D3DXREGISTER_SET set;
    UINT index, count;
    D3DXPARAMETER_CLASS cls;
    D3DXPARAMETER_TYPE type;
    UINT rows, columns, elements;
  };
  // Each variable starts where the one before it ended: view_proj_matrix takes 2 to 5, so colors
  // starts at 6, and its three elements put rowMatrix at 9. A column-major matrix takes one
  // register per column, so float4x3 needs 3 and float2x4 needs 4, which two elements double to 8.
  // The row_major matrix takes one per row and differs in its class.
  const Expected expected[] = {
      {"time", D3DXRS_FLOAT4, 0, 1, D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 1},
      {"lightPos", D3DXRS_FLOAT4, 1, 1, D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3, 1},
      {"view_proj_matrix", D3DXRS_FLOAT4, 2, 4, D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 1},
      {"colors", D3DXRS_FLOAT4, 6, 3, D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 3},
      {"rowMatrix", D3DXRS_FLOAT4, 9, 4, D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 1},
      {"tallMatrix", D3DXRS_FLOAT4, 13, 3, D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 3, 1},
      {"rotation", D3DXRS_FLOAT4, 16, 3, D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 3, 3, 1},
      {"wideMatrices", D3DXRS_FLOAT4, 19, 8, D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 2, 4, 2},
  };
  for (const Expected& e : expected) {
    D3DXCONSTANT_DESC d = describe(out.table, e.name);
    // Checked first because a missing constant comes back with a null Name, which EXPECT_STREQ
    // reports as a mismatch without reading through it.
    EXPECT_STREQ(d.Name, e.name);
    EXPECT_EQ(d.RegisterSet, e.set) << e.name;
    EXPECT_EQ(d.RegisterIndex, e.index) << e.name;
    EXPECT_EQ(d.RegisterCount, e.count) << e.name;
    EXPECT_EQ(d.Class, e.cls) << e.name;
    EXPECT_EQ(d.Type, e.type) << e.name;
    EXPECT_EQ(d.Rows, e.rows) << e.name;
    EXPECT_EQ(d.Columns, e.columns) << e.name;
    EXPECT_EQ(d.Elements, e.elements) << e.name;
  }
  EXPECT_EQ(out.table->GetConstantByName(nullptr, "missing"), nullptr);
  // Lookup is case-sensitive: the table holds "time", and "TIME" must not find it.
  EXPECT_EQ(out.table->GetConstantByName(nullptr, "TIME"), nullptr);

  d3dx9_test::GlslInterface glsl = reflectGlsl(out.glsl, true);
  ASSERT_TRUE(glsl.compiled) << glsl.log << out.glsl;
  // Beyond the register numbers, the GLSL block must place the matrices and arrays at the same
  // registers, or values written by register would land in another variable.
  expectOffsetsMatchTable(out.table, glsl, "hd_VertexGlobals");
}

TEST(HlslCompile, SamplersKeepTheirRegisterOrTakeTheLowestFreeUnit) {
  // Explicit registers are claimed first, although plain is declared before volume. With s0 and s7
  // taken, plain gets unit 1 and cube gets unit 2.
  const char* source = R"(
    sampler2D plain;
    sampler3D volume : register(s0);
    samplerCUBE cube;
    sampler2D last : register(s7);
    float4 main(float4 t : TEXCOORD0) : COLOR {
      return tex2D(plain, t.xy) + tex3D(volume, t.xyz) + texCUBE(cube, t.xyz) + tex2D(last, t.xy);
    })";
  CompileOutcome out;
  compile(source, "ps_2_0", out);
  ASSERT_EQ(out.hr, S_OK) << out.errors;
  d3dx9_test::GlslInterface glsl = reflectGlsl(out.glsl, false);
  ASSERT_TRUE(glsl.compiled) << glsl.log << out.glsl;
  struct Expected {
    const char* name;
    UINT unit;
    D3DXPARAMETER_TYPE type;
  };
  const Expected expected[] = {{"volume", 0, D3DXPT_SAMPLER3D},
                               {"last", 7, D3DXPT_SAMPLER2D},
                               {"plain", 1, D3DXPT_SAMPLER2D},
                               {"cube", 2, D3DXPT_SAMPLERCUBE}};
  for (const Expected& e : expected) {
    D3DXCONSTANT_DESC d = describe(out.table, e.name);
    EXPECT_EQ(d.RegisterSet, D3DXRS_SAMPLER) << e.name;
    EXPECT_EQ(d.RegisterIndex, e.unit) << e.name;
    EXPECT_EQ(d.Type, e.type) << e.name;
    // The register index, GetSamplerIndex and the binding in the GLSL must all give the same unit,
    // because a caller may bind its texture by any of the first two while the program samples by
    // the third.
    EXPECT_EQ(out.table->GetSamplerIndex(out.table->GetConstantByName(nullptr, e.name)), e.unit);
    EXPECT_EQ(glsl.samplerBindings.at(e.name), static_cast<int>(e.unit)) << e.name;
  }
}

TEST(HlslCompile, ExplicitConstantRegistersAreKeptAndOthersFillTheGaps) {
  // The explicit variables hold c0 and c2 to c5. That leaves c1 for first, and second moves on to
  // c6. If the register named in the comment counted, second would land at c9 instead.
  const char* source = R"(
    float4 first;
    float4x4 m : register(c2);
    float second;   // a comment naming register(c9) changes nothing
    float3 tint : register(c0);
    float4 main(float4 p : POSITION) : POSITION { return mul(m, p) + first + second + tint.xyzz; })";
  CompileOutcome out;
  compile(source, "vs_2_0", out);
  ASSERT_EQ(out.hr, S_OK) << out.errors;
  const std::pair<const char*, UINT> expected[] = {{"first", 1}, {"m", 2}, {"second", 6}, {"tint", 0}};
  for (const auto& [name, reg] : expected) EXPECT_EQ(describe(out.table, name).RegisterIndex, reg) << name;
  d3dx9_test::GlslInterface glsl = reflectGlsl(out.glsl, true);
  ASSERT_TRUE(glsl.compiled) << glsl.log << out.glsl;
  expectOffsetsMatchTable(out.table, glsl, "hd_VertexGlobals");

  // The matrix covers c0 to c3, so v at c3 shares its last register. Overlap is an error and not a
  // silent move, and the message names the variable and its register.
  CompileOutcome overlapping;
  compile(
      "float4x4 m : register(c0);\nfloat4 v : register(c3);\n"
      "float4 main(float4 p : POSITION) : POSITION { return mul(m, p) + v; }",
      "vs_2_0", overlapping);
  EXPECT_TRUE(FAILED(overlapping.hr));
  EXPECT_NE(overlapping.errors.find("'v' at register c3 overlaps"), std::string::npos) << overlapping.errors;
}

// smooth, flat and sample are keywords in GLSL and input is reserved there, yet all four are
// ordinary names in the HLSL. The constant table must still answer to the HLSL names, and the GLSL
// must still compile.
TEST(HlslCompile, NamesThatAreGlslKeywordsStillWork) {
  CompileOutcome out;
  compile(
      "float smooth;\nfloat3 flat : register(c4);\nsampler2D sample;\n"
      "float4 main(float2 input : TEXCOORD0) : COLOR {\n"
      "  return tex2D(sample, input) * smooth + flat.xyzz; }",
      "ps_2_0", out);
  ASSERT_EQ(out.hr, S_OK) << out.errors;
  EXPECT_EQ(describe(out.table, "smooth").RegisterIndex, 0u);
  EXPECT_EQ(describe(out.table, "flat").RegisterIndex, 4u);
  EXPECT_EQ(describe(out.table, "sample").RegisterSet, D3DXRS_SAMPLER);
  d3dx9_test::GlslInterface glsl = reflectGlsl(out.glsl, false);
  ASSERT_TRUE(glsl.compiled) << glsl.log << out.glsl;
  // expectOffsetsMatchTable finds members by their table name, which GLSL would not accept for
  // these two, so only the offsets are compared: smooth at c0 gives 0 and flat at c4 gives 64.
  std::set<int> offsets;
  for (const auto& [name, offset] : glsl.memberOffsets) offsets.insert(offset);
  EXPECT_EQ(offsets, (std::set<int>{0, 64}));
}

TEST(HlslCompile, MacrosAndRowMajorPackingAreHonoured) {
  const char* source = R"(
    float4x4 m;
    float4 main(float4 p : POSITION) : POSITION { return mul(m, p) * SCALE; })";
  // The pair of null pointers ends the list; a D3DXMACRO array carries no count.
  const D3DXMACRO defines[] = {{"SCALE", "2.0"}, {nullptr, nullptr}};
  CompileOutcome columnMajor;
  // With no packing flag the matrix is column-major. The debug flag is passed as well and must not
  // disturb that.
  compile(source, "vs_2_0", columnMajor, D3DXSHADER_DEBUG, defines);
  ASSERT_EQ(columnMajor.hr, S_OK) << columnMajor.errors;
  EXPECT_EQ(describe(columnMajor.table, "m").Class, D3DXPC_MATRIX_COLUMNS);

  // Same text and same macros, so the changed class can only come from the packing flag.
  CompileOutcome rowMajor;
  compile(source, "vs_2_0", rowMajor, D3DXSHADER_PACKMATRIX_ROWMAJOR, defines);
  ASSERT_EQ(rowMajor.hr, S_OK) << rowMajor.errors;
  EXPECT_EQ(describe(rowMajor.table, "m").Class, D3DXPC_MATRIX_ROWS);

  // Without the define, SCALE is an undeclared name. This failure shows that the two compiles
  // above succeeded because of the macro list.
  CompileOutcome undefinedMacro;
  compile(source, "vs_2_0", undefinedMacro);
  EXPECT_TRUE(FAILED(undefinedMacro.hr));
  EXPECT_NE(undefinedMacro.errors.find("SCALE"), std::string::npos) << undefinedMacro.errors;
}

TEST(HlslCompile, FailuresReturnTheirMessageText) {
  struct Case {
    const char* profile;
    const char* source;
    const char* messagePart;  // expected somewhere in the error text
  };
  // The first two cases share a program and check the position and the name apart: the unknown
  // name stands on the second line, hence "0:2". Profile names are matched with their case, so
  // "PS_2_0" is refused while "ps_2_0" is accepted. Other cases cover an entry point that is
  // missing, a vertex program without a POSITION output, and semantics or types that are not
  // supported.
  const Case cases[] = {
      {"ps_2_0", "float4 main() : COLOR {\n  return undefined_thing;\n}", "0:2"},
      {"ps_2_0", "float4 main() : COLOR {\n  return undefined_thing;\n}", "undefined_thing"},
      {"ps_2_0", "float4 main( : COLOR { return 1; }", "ERROR"},
      {"ps_2_0", "int count;\nfloat4 main() : COLOR { return count; }", "count"},
      {"ps_2_0", "float4 entry() : COLOR { return 1; }", "main"},
      {"vs_2_0", "float4 main(float4 p : POSITION) : TEXCOORD0 { return p; }", "POSITION"},
      {"vs_2_0",
       "void main(float4 p : POSITION, out float4 o : POSITION, out float4 n : NORMAL)"
       " { o = p; n = p; }",
       "NORMAL0"},
      {"vs_2_0", "float4 main(float4 p : BLENDINDICES) : POSITION { return p; }", "BLENDINDICES"},
      {"vs_3_0", "sampler2D s;\nfloat4 main(float4 p : POSITION) : POSITION { return tex2Dlod(s, p); }",
       "vertex texture samplers are not supported"},
      {"ps_9_9", "float4 main() : COLOR { return 1; }", "ps_9_9"},
      {"PS_2_0", "float4 main() : COLOR { return 1; }", "PS_2_0"},
  };
  for (const Case& c : cases) {
    CompileOutcome out;
    compile(c.source, c.profile, out);
    EXPECT_TRUE(FAILED(out.hr)) << c.source;
    // A failure leaves nothing usable behind: the program text is empty and the table null,
    // whatever stage the compile had reached.
    EXPECT_TRUE(out.glsl.empty());
    EXPECT_EQ(out.table, nullptr);
    EXPECT_NE(out.errors.find(c.messagePart), std::string::npos)
        << "expected '" << c.messagePart << "' in: " << out.errors;
  }
}

// The entry point is the function of that name and no other; a missing one
// fails with its name even beside a function called main.
TEST(HlslCompile, TheNamedEntryPointIsCompiledOrItsAbsenceIsAnError) {
  // The colours differ so that the GLSL text reveals which function was compiled.
  const std::string source =
      "float4 main() : COLOR { return float4(1, 0, 0, 1); }\n"
      "float4 shade() : COLOR { return float4(0, 0.5, 0, 1); }\n";
  struct Case {
    const char* entry;
    bool compiles;
    const char* found;  // in the program when it compiles, else in the errors
    const char* other;  // the other function's colour, never in the program
  } cases[] = {
      {"shade", true, "0.5", "1.0, 0.0, 0.0, 1.0"},
      {"main", true, "1.0, 0.0, 0.0, 1.0", "0.5"},
      {"absent", false, "'absent'", ""},
  };
  for (const Case& c : cases) {
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    CompileOutcome out;
    // Called directly in order to pass the entry name. The last argument is null because this test
    // has no use for the constant table.
    out.hr = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr, c.entry,
                               "ps_2_0", 0, &code, &errors, nullptr);
    // No using-declaration names this function; it is found through the namespace of its
    // CompileOutcome argument.
    takeBuffers(code, errors, out);
    EXPECT_EQ(SUCCEEDED(out.hr), c.compiles) << c.entry << ": " << out.errors;
    const std::string& text = c.compiles ? out.glsl : out.errors;
    EXPECT_NE(text.find(c.found), std::string::npos) << c.entry << ": " << text;
    // The absent case has an empty string in other, and find("") matches at position 0, so the
    // check below would fail for it.
    if (c.compiles) {
      EXPECT_EQ(out.glsl.find(c.other), std::string::npos) << c.entry << ":\n" << out.glsl;
    }
  }
}

// Inputs whose expression trees would be deeper than the front end's
// recursion can take fail with a message instead.
TEST(HlslCompile, RefusesProgramsNestedTooDeeply) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string head = "float4 main(float4 x : TEXCOORD0) : COLOR { return ";
  struct Case {
    std::string source;
    const char* messagePart;
  };
  // Brackets, unary signs, binary chains and casts each build a deep tree in their own way. The
  // macro case is short as written but not once expanded: A holds 8 operands, B 64 and C 512, so
  // C+C+C has 1536 operands and 1535 operators. A limit applied to the unexpanded text would let
  // it through.
  const Case cases[] = {
      {head + repeat("(", 100000) + "x" + repeat(")", 100000) + "; }", "brackets nested deeper"},
      {head + repeat("-", 100000) + "x; }", "more than 1024 operators"},
      {head + repeat("x+", 200000) + "x; }", "more than 1024 operators"},
      {head + repeat("(float4)", 50000) + "x; }", "more than 1024 operators"},
      {"#define A x+x+x+x+x+x+x+x\n#define B A+A+A+A+A+A+A+A\n#define C B+B+B+B+B+B+B+B\n" + head + "C+C+C; }",
       "more than 1024 operators"},
  };
  for (const Case& c : cases) {
    CompileOutcome out;
    compile(c.source, "ps_3_0", out);
    EXPECT_TRUE(FAILED(out.hr));
    // The printed error is cut to 200 characters, since the programs run to hundreds of thousands
    // and a message may quote them.
    EXPECT_NE(out.errors.find(c.messagePart), std::string::npos) << out.errors.substr(0, 200);
  }
  // Deep but ordinary programs still compile.
  CompileOutcome ordinary;
  // Sixty nested brackets and 400 operators, two for each "x*x+", stay under the limit of 1024.
  // This guards against a limit tightened so far that real shaders are refused.
  compile(head + repeat("(", 60) + repeat("x*x+", 200) + "x" + repeat(")", 60) + "; }", "ps_3_0", ordinary);
  EXPECT_EQ(ordinary.hr, S_OK) << ordinary.errors.substr(0, 200);
}

// The front end crashes on some texts with an unclosed bracket (the first
// case, found by fuzzing); such texts are refused before it sees them, with
// the line of the bracket, and brackets in comments and strings do not count.
TEST(HlslCompile, UnpairedBracketsAreRefusedWithTheirLine) {
  struct Case {
    const char* source;
    const char* messagePart;  // null: the program compiles
  };
  const Case cases[] = {
      {"float4 main(float3 p[ : POSITION) : POSITION {\n  return 0;\n}",
       "0:1: ')' where ']' closes the '[' of line 1"},
      {"float4 main(float4 p : POSITION) : POSITION {\n  return (p];\n}", "0:2: ']'"},
      {"float4 main(float4 p : POSITION) : POSITION {\n  return p;\n}\n}", "0:4: '}'"},
      {"float4 main(float4 p : POSITION) : POSITION {\n  return p;\n", "0:1: '{'"},
      {"// ( [ {\nfloat4 main(float4 p : POSITION) : POSITION {\n  /* ] ) */ return p;\n}", nullptr},
  };
  for (const Case& c : cases) {
    CompileOutcome out;
    compile(c.source, "vs_2_0", out);
    if (c.messagePart == nullptr) {
      EXPECT_EQ(out.hr, S_OK) << c.source << "\n" << out.errors;
      // Leaves before the search below, which cannot take a null messagePart.
      continue;
    }
    EXPECT_TRUE(FAILED(out.hr)) << c.source;
    EXPECT_NE(out.errors.find(c.messagePart), std::string::npos)
        << "expected '" << c.messagePart << "' in: " << out.errors;
  }
}

// Texts that make the front end dereference null (found by fuzzing): a
// parameter's array size that is not one expression, and a global declared
// with a second name after a vector or matrix global. They parse in a child
// process, so the compile fails with a message and the program goes on.
TEST(HlslCompile, ProgramThatCrashesTheFrontEndFailsWithAMessage) {
  const char* crashers[] = {
      "float4 main(float4 b[2 3] : TEXCOORD0) : COLOR { return 0; }",
      "float2 m;\nfloat c m;\nfloat4 main() : COLOR { return 0; }",
  };
  for (const char* source : crashers) {
    // The second attempt follows a crash caused by the first, so it also shows that losing the
    // child process does not change the outcome of the next compile.
    for (int attempt = 0; attempt < 2; ++attempt) {
      CompileOutcome out;
      compile(source, "ps_3_0", out);
      EXPECT_TRUE(FAILED(out.hr)) << source;
      EXPECT_EQ(out.table, nullptr) << source;
      EXPECT_NE(out.errors.find("error"), std::string::npos) << source << ": " << out.errors;
    }
  }
  // A sound program must still compile afterwards, in the same test process that has just seen
  // four failures.
  CompileOutcome after;
  compile("float4 main() : COLOR { return 1; }", "ps_3_0", after);
  EXPECT_EQ(after.hr, S_OK) << after.errors;
}

TEST(HlslCompile, RefusesMissingArgumentsAndIncludeHandlers) {
  LPD3DXBUFFER code = nullptr;
  LPD3DXBUFFER errors = nullptr;
  const char* text = "float4 main() : COLOR { return 1; }";
  // The length leaves out the terminating zero. Taking 3 off it further down drops the closing ";
  // }", and the brace that stays open makes the program fail, unless the compiler reads on past
  // the length it was given.
  UINT length = static_cast<UINT>(std::strlen(text));
  EXPECT_TRUE(
      FAILED(D3DXCompileShader(nullptr, 0, nullptr, nullptr, "main", "ps_2_0", 0, &code, &errors, nullptr)));
  EXPECT_TRUE(
      FAILED(D3DXCompileShader(text, length, nullptr, nullptr, nullptr, "ps_2_0", 0, &code, &errors, nullptr)));
  // Address 8 is not a real object. The call has to refuse any include handler from the pointer
  // alone, since calling through this one would crash the test.
  EXPECT_TRUE(FAILED(D3DXCompileShader(text, length, nullptr, reinterpret_cast<LPD3DXINCLUDE>(8), "main",
                                       "ps_2_0", 0, &code, &errors, nullptr)));
  if (errors != nullptr) errors->Release();
  // None of the three refused calls may hand back a program, so there is nothing to release here.
  EXPECT_EQ(code, nullptr);
  // The length bounds the text: a cut program does not compile.
  EXPECT_TRUE(FAILED(
      D3DXCompileShader(text, length - 3, nullptr, nullptr, "main", "ps_2_0", 0, &code, nullptr, nullptr)));
  // The error buffer and the constant table are both optional outputs, and a null for each must
  // not stop a good compile.
  ASSERT_EQ(D3DXCompileShader(text, length, nullptr, nullptr, "main", "ps_2_0", 0, &code, nullptr, nullptr),
            S_OK);
  // The caller owns the returned buffer and gives up its reference here.
  code->Release();
}

}  // namespace
