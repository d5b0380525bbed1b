/*
 * Checks how values set through a constant table land in the shader registers of a device. HLSL is
 * compiled to get the table, a setter is called with a handle or a name, and the registers are
 * read back from a RegisterFileDevice, whose untouched registers read -7 and which counts writes.
 * This shows both the layout inside a constant and that nothing beyond it changes. The last test
 * is separate and covers the choice of profile names from the device's shader versions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "register_file_device.h"
#include "shader_test_support.h"

namespace {

using d3dx9_test::CompileOutcome;
using d3dx9_test::RegisterFileDevice;

// The tests rely on registers handed out in declaration order: scale is c0, lightPos c1,
// view_proj_matrix c2 to c5, rowMatrix c6 to c9, tallMatrix c10 to c12 and offsets c13 to c15.
// Adding or moving a global shifts these numbers. main uses each global, including the last
// element of offsets, so that none is dropped or shortened as unused.
const char* const kVertexGlobals = R"(
  float scale;
  float3 lightPos;
  float4x4 view_proj_matrix;
  row_major float4x4 rowMatrix;
  float4x3 tallMatrix;
  float2 offsets[3];
  float4 main(float4 p : POSITION) : POSITION {
    float4 r = mul(view_proj_matrix, p) + mul(rowMatrix, p) * scale;
    r.xyz += lightPos + mul(tallMatrix, p.xyz).xyz;
    r.xy += offsets[2];
    return r;
  })";

// Copies count registers of four floats each, starting at first, which relies on the registers
// lying next to each other in memory.
std::vector<float> registers(const RegisterFileDevice& device, UINT first, UINT count, bool pixel = false) {
  const float* base = pixel ? device.pixelRegister(first) : device.vertexRegister(first);
  return std::vector<float>(base, base + 4 * count);
}

// Counts 1 to 16 along the rows, so m[1][2] is 7 while m[2][1] is 10 and a transposed upload shows
// at once.
D3DXMATRIX countingMatrix() {
  D3DXMATRIX m;
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(i + 1);
  return m;
}

class ConstantTableTest : public ::testing::Test {
 protected:
  // Each test gets a fresh table and device, so registers start at -7 and writes at 0. A failed
  // compile ends here and the test body doesn't run, as it would have no table to use.
  void SetUp() override {
    d3dx9_test::compile(kVertexGlobals, "vs_3_0", out);
    ASSERT_EQ(out.hr, S_OK) << out.errors;
  }
  // The null parent looks the name up among the top-level constants.
  D3DXHANDLE handle(const char* name) { return out.table->GetConstantByName(nullptr, name); }

  CompileOutcome out;
  RegisterFileDevice device;
};

TEST_F(ConstantTableTest, VectorsFillTheirComponentsOfOneRegister) {
  const D3DXVECTOR4 v(1, 2, 3, 4);
  ASSERT_EQ(out.table->SetVector(&device, handle("scale"), &v), S_OK);
  ASSERT_EQ(out.table->SetVector(&device, handle("lightPos"), &v), S_OK);
  // The unused components become 0 instead of staying -7: the whole register is written, with the
  // vector cut to the size of the constant.
  EXPECT_EQ(registers(device, 0, 1), (std::vector<float>{1, 0, 0, 0}));
  EXPECT_EQ(registers(device, 1, 1), (std::vector<float>{1, 2, 3, 0}));
  // Registers beyond the constant are untouched.
  EXPECT_EQ(registers(device, 2, 1), (std::vector<float>{-7, -7, -7, -7}));

  ASSERT_EQ(out.table->SetFloat(&device, handle("scale"), 0.5f), S_OK);
  EXPECT_EQ(registers(device, 0, 1), (std::vector<float>{0.5f, 0, 0, 0}));
  // A name works where a handle is expected.
  ASSERT_EQ(out.table->SetFloat(&device, "scale", 0.25f), S_OK);
  EXPECT_EQ(registers(device, 0, 1), (std::vector<float>{0.25f, 0, 0, 0}));
}

TEST_F(ConstantTableTest, MatricesFollowTheirDeclaredPacking) {
  const D3DXMATRIX m = countingMatrix();
  // Column-major (HLSL's default): one register per column.
  ASSERT_EQ(out.table->SetMatrix(&device, handle("view_proj_matrix"), &m), S_OK);
  // The first register holds column 0 of the counting matrix, 1, 5, 9, 13.
  EXPECT_EQ(registers(device, 2, 4),
            (std::vector<float>{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
  // row_major: one register per row.
  ASSERT_EQ(out.table->SetMatrix(&device, handle("rowMatrix"), &m), S_OK);
  EXPECT_EQ(registers(device, 6, 4),
            (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  // float4x3: the top-left 4 rows x 3 columns, three column registers.
  ASSERT_EQ(out.table->SetMatrix(&device, handle("tallMatrix"), &m), S_OK);
  // The fourth column, 4, 8, 12, 16, is dropped; writing it would overwrite offsets[0] in c13.
  EXPECT_EQ(registers(device, 10, 3), (std::vector<float>{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}));
  EXPECT_EQ(registers(device, 13, 1), (std::vector<float>{-7, -7, -7, -7}));

  ASSERT_EQ(out.table->SetMatrixTranspose(&device, handle("view_proj_matrix"), &m), S_OK);
  // The columns of the transposed matrix are the rows of m, so the registers match those of the
  // row_major case.
  EXPECT_EQ(registers(device, 2, 4),
            (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(ConstantTableTest, ArraysTakeOneRegisterPerElementAndStopAtTheirEnd) {
  const float values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(out.table->SetFloatArray(&device, handle("offsets"), values, 10), S_OK);
  // The source is read tightly, two floats per float2, so three elements use up 1 to 6. The
  // surplus 7 to 10 is ignored without an error, and c16 behind the array keeps its -7.
  EXPECT_EQ(registers(device, 13, 4), (std::vector<float>{1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0, -7, -7, -7, -7}));
  const D3DXVECTOR4 vectors[2] = {{9, 8, 7, 6}, {5, 4, 3, 2}};
  ASSERT_EQ(out.table->SetVectorArray(&device, handle("offsets"), vectors, 2), S_OK);
  // Here each element takes a whole vector and keeps its x and y. Only two are passed, so the
  // third register still holds 5, 6 from the call before.
  EXPECT_EQ(registers(device, 13, 3), (std::vector<float>{9, 8, 0, 0, 5, 4, 0, 0, 5, 6, 0, 0}));
}

TEST_F(ConstantTableTest, MisusedHandlesFailWithoutWriting) {
  const D3DXVECTOR4 v(1, 2, 3, 4);
  const D3DXMATRIX m = countingMatrix();
  // In turn: a vector for a matrix, a matrix for a vector, an unknown name, a null handle and a
  // null device.
  EXPECT_TRUE(FAILED(out.table->SetVector(&device, handle("view_proj_matrix"), &v)));
  EXPECT_TRUE(FAILED(out.table->SetMatrix(&device, handle("lightPos"), &m)));
  EXPECT_TRUE(FAILED(out.table->SetVector(&device, "missing", &v)));
  EXPECT_TRUE(FAILED(out.table->SetVector(&device, nullptr, &v)));
  EXPECT_TRUE(FAILED(out.table->SetVector(nullptr, handle("lightPos"), &v)));
  // The counter also catches a write that happens to leave the values unchanged.
  EXPECT_EQ(device.writes, 0);
}

TEST(ConstantTable, PixelTablesWriteThePixelRegisters) {
  CompileOutcome out;
  d3dx9_test::compile(
      "float ambient;\nfloat3 tint;\nsampler2D tex;\n"
      "float4 main(float2 t : TEXCOORD0) : COLOR {\n"
      "  return float4(tint, ambient) * tex2D(tex, t); }",
      "ps_2_0", out);
  ASSERT_EQ(out.hr, S_OK) << out.errors;
  RegisterFileDevice device;
  const D3DXVECTOR4 v(0.25f, 0.5f, 0.75f, 1);
  ASSERT_EQ(out.table->SetVector(&device, out.table->GetConstantByName(nullptr, "tint"), &v), S_OK);
  // ambient comes first and takes c0, so tint is c1.
  EXPECT_EQ(registers(device, 1, 1, true), (std::vector<float>{0.25f, 0.5f, 0.75f, 0}));
  EXPECT_EQ(registers(device, 1, 1, false), (std::vector<float>{-7, -7, -7, -7}));
  // A sampler takes no float values.
  EXPECT_TRUE(FAILED(out.table->SetVector(&device, out.table->GetConstantByName(nullptr, "tex"), &v)));
  // Just the write for tint; the refused sampler call added none.
  EXPECT_EQ(device.writes, 1);
}

TEST(ShaderProfiles, FollowTheDeviceShaderVersions) {
  struct Case {
    DWORD vs, ps;
    const char* vertexProfile;
    const char* pixelProfile;
  };
  // The two stages are looked up separately, so vs_1_1 can go with ps_1_4. Version 0 gives a null
  // profile.
  const Case cases[] = {
      {D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), "vs_3_0", "ps_3_0"},
      {D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), "vs_2_0", "ps_2_0"},
      {D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 4), "vs_1_1", "ps_1_4"},
      {0, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    RegisterFileDevice device;
    device.vertexShaderVersion = c.vs;
    device.pixelShaderVersion = c.ps;
    const char* vs = D3DXGetVertexShaderProfile(&device);
    const char* ps = D3DXGetPixelShaderProfile(&device);
    // EXPECT_STREQ accepts two null pointers as equal, which lets the last row share this check.
    EXPECT_STREQ(vs, c.vertexProfile);
    EXPECT_STREQ(ps, c.pixelProfile);
  }
  EXPECT_EQ(D3DXGetVertexShaderProfile(nullptr), nullptr);
  EXPECT_EQ(D3DXGetPixelShaderProfile(nullptr), nullptr);
}

}  // namespace
