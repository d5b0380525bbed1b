// The shader files, the frame's seven and the data views': each program
// compiles with our HLSL compiler in the profiles the device reports, and
// declares the constants and samplers that the frame passes set, on the
// texture units they bind.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9.h"
#include "render/shader_file.h"

namespace {

struct Sampler {
  const char* name;
  UINT unit;
};

struct ShaderCase {
  const char* file;
  std::vector<const char*> vertexConstants;
  std::vector<const char*> pixelConstants;
  std::vector<Sampler> samplers;
};

// Names and units as the frame passes bind them: lit passes put the colour
// map on unit 0 and the normal map on unit 1, then the distance cube on unit
// 2, or the lookup cube, the horizon volume and the distance cube on 2 to 4.
const std::vector<ShaderCase>& shaderCases() {
  static const std::vector<const char*> litVertex = {"view_proj_matrix", "lightPos", "camPos"};
  static const std::vector<const char*> litPixel = {"scale", "texWorldSize", "ambient", "bias"};
  static const std::vector<ShaderCase> cases = {
      {"standard.shd", litVertex, litPixel, {{"baseMap", 0}, {"bumpMap", 1}, {"distanceMap", 2}}},
      {"offset.shd", litVertex, litPixel, {{"baseMap", 0}, {"bumpMap", 1}, {"distanceMap", 2}}},
      {"selfShadow.shd",
       litVertex,
       litPixel,
       {{"baseMap", 0}, {"bumpMap", 1}, {"horizonLookup", 2}, {"horizonMap", 3}, {"distanceMap", 4}}},
      {"offsetSelfShadow.shd",
       litVertex,
       litPixel,
       {{"baseMap", 0}, {"bumpMap", 1}, {"horizonLookup", 2}, {"horizonMap", 3}, {"distanceMap", 4}}},
      {"distance.shd", {"view_proj_matrix", "lightPos"}, {"scale"}, {}},
      {"zOnly.shd", {"view_proj_matrix"}, {}, {}},
      {"sky.shd", {"view_proj_matrix"}, {"time"}, {{"noiseMap", 0}}},
      // The data views' lit passes bind what the self-shadowing variant binds.
      {"viewHorizonSlice.shd", {"view_proj_matrix", "lightPos"}, {}, {{"horizonLookup", 2}, {"horizonMap", 3}}},
      {"viewLookup.shd", {"view_proj_matrix", "lightPos"}, {}, {{"horizonLookup", 2}}},
      {"viewNormals.shd", {"view_proj_matrix", "lightPos"}, {}, {{"bumpMap", 1}}},
      {"viewDistanceCube.shd", {"faceOut", "faceRight", "faceDown"}, {}, {{"distanceMap", 0}}},
  };
  return cases;
}

void PrintTo(const ShaderCase& c, std::ostream* os) { *os << c.file; }

std::string readShaderFile(const char* name) {
  std::ifstream in(std::string(HD_DEMO_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Compiled {
  bool ok = false;
  std::string errors;
  LPD3DXCONSTANTTABLE table = nullptr;
  ~Compiled() {
    if (table) table->Release();
  }
};

void compile(const char* text, const char* profile, Compiled& out) {
  LPD3DXBUFFER code = nullptr, errors = nullptr;
  HRESULT hr = D3DXCompileShader(text, UINT(std::strlen(text)), nullptr, nullptr, "main", profile,
                                 D3DXSHADER_DEBUG, &code, &errors, &out.table);
  out.ok = SUCCEEDED(hr) && code != nullptr;
  if (errors) out.errors = static_cast<const char*>(errors->GetBufferPointer());
  if (code) code->Release();
  if (errors) errors->Release();
}

class ShaderFileTest : public ::testing::TestWithParam<ShaderCase> {};

TEST_P(ShaderFileTest, CompilesAndDeclaresWhatThePassesSet) {
  const ShaderCase& c = GetParam();
  std::string text = readShaderFile(c.file);
  ASSERT_FALSE(text.empty()) << c.file << " is missing from the run tree";
  ShaderSections sections = splitShaderSections(text.data());
  ASSERT_NE(sections.vertexText, nullptr) << c.file;
  ASSERT_NE(sections.pixelText, nullptr) << c.file;
  // Both programs are in the high-level language, so they get constant tables.
  EXPECT_FALSE(isAssemblyProgram(sections.vertexText, false));
  EXPECT_FALSE(isAssemblyProgram(sections.pixelText, true));

  // The oldest profiles the demo accepts, and the ones our device reports.
  for (const char* profiles : {"vs_2_0 ps_2_0", "vs_3_0 ps_3_0"}) {
    std::string vs(profiles, 6), ps(profiles + 7, 6);
    Compiled vertex, pixel;
    compile(sections.vertexText, vs.c_str(), vertex);
    compile(sections.pixelText, ps.c_str(), pixel);
    ASSERT_TRUE(vertex.ok) << c.file << " " << vs << ":\n" << vertex.errors;
    ASSERT_TRUE(pixel.ok) << c.file << " " << ps << ":\n" << pixel.errors;
    for (const char* name : c.vertexConstants)
      EXPECT_NE(vertex.table->GetConstantByName(nullptr, name), nullptr) << c.file << " vertex " << name;
    for (const char* name : c.pixelConstants)
      EXPECT_NE(pixel.table->GetConstantByName(nullptr, name), nullptr) << c.file << " pixel " << name;
    for (const Sampler& s : c.samplers) {
      D3DXHANDLE h = pixel.table->GetConstantByName(nullptr, s.name);
      ASSERT_NE(h, nullptr) << c.file << " sampler " << s.name;
      EXPECT_EQ(pixel.table->GetSamplerIndex(h), s.unit) << c.file << " sampler " << s.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DemoShaders, ShaderFileTest, ::testing::ValuesIn(shaderCases()),
                         [](const ::testing::TestParamInfo<ShaderCase>& tested) {
                           std::string name = tested.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
