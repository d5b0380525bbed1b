// Compiled and assembled programs drawn through the real device and read
// back: named constants, instruction results and sampler units. Colours are
// compared per channel within 2 of 255.
#include <cmath>

#include "support/device_fixture.h"
#include "support/lit_vertex_layout.h"
#include "platform/d3dx9/d3dx9.h"

namespace {

// A channel halfway between two bytes may go either way: 0.5 * 255 is 127.5, which the device can
// store as 127 or 128. Comparisons of computed colours allow for that, while untouched clear
// pixels and point-sampled texels are compared with tolerance 0.
constexpr int kTolerance = 2;
constexpr D3DCOLOR kClearColor = 0xFF102030;

struct QuadVertex {  // D3DFVF_XYZ | D3DFVF_TEX1
  float x, y, z, u, v;
};

// Clamps to 0..1 before scaling, as a render target does on write. Without the clamp, a value
// above 1 or below 0 would set bits outside its byte, and colorOf would mix them into neighbouring
// channels. For example, 0.425 becomes 108 and 1.6 becomes 255.
DWORD byteOf(float value) {
  value = value < 0 ? 0 : value > 1 ? 1 : value;
  return static_cast<DWORD>(std::lround(value * 255.0f));
}

// Packs in the D3DCOLOR order, alpha in the top byte and blue in the lowest, although the
// parameters come as r, g, b, a: colorOf(1, 0, 0, 1) is 0xFFFF0000.
D3DCOLOR colorOf(float r, float g, float b, float a) {
  return byteOf(a) << 24 | byteOf(r) << 16 | byteOf(g) << 8 | byteOf(b);
}

class ShaderRenderTest : public DeviceTest {
 protected:
  // Gives up the objects created from the device before the base teardown runs. Programs and
  // tables may be null when a test used assembly or stopped early.
  void TearDown() override {
    if (vertexProgram != nullptr) vertexProgram->Release();
    if (pixelProgram != nullptr) pixelProgram->Release();
    for (ID3DXConstantTable* t : {vertexConstants, pixelConstants}) {
      if (t != nullptr) t->Release();
    }
    // No null check is needed here, because bind refuses a null texture before storing it.
    for (IDirect3DBaseTexture9* t : textures) t->Release();
    DeviceTest::TearDown();
  }

  // Compiles or assembles, then creates the device program; the code and
  // message buffers are released here.
  LPD3DXBUFFER build(const std::string& text, const char* profile, ID3DXConstantTable** table) {
    // A null profile selects the assembler, which has no constant table to give, so *table is then
    // left as the caller set it. The caller owns the returned code buffer and must release it; the
    // message buffer is released below.
    LPD3DXBUFFER code = nullptr;
    LPD3DXBUFFER errors = nullptr;
    HRESULT hr = profile == nullptr
                     ? D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                          D3DXSHADER_DEBUG, &code, &errors)
                     : D3DXCompileShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, "main",
                                         profile, D3DXSHADER_DEBUG, &code, &errors, table);
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // After a failure the code pointer may be null, so each caller checks it before use.
    EXPECT_EQ(hr, S_OK) << text
                        << (errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (errors != nullptr) errors->Release();
    return code;
  }

  // Can be called repeatedly within a test: the previous program and table are released first.
  // Compiled text gets the profile D3DX reports for this device, so a test that needs a particular
  // profile has to call build itself.
  void useVertexProgram(const std::string& text, bool assembly) {
    if (vertexProgram != nullptr) vertexProgram->Release();
    if (vertexConstants != nullptr) vertexConstants->Release();
    // Cleared before the build, because the ASSERT below may return early and TearDown would
    // otherwise release the old pointers a second time.
    vertexProgram = nullptr;
    vertexConstants = nullptr;
    LPD3DXBUFFER code = build(text, assembly ? nullptr : D3DXGetVertexShaderProfile(device), &vertexConstants);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &vertexProgram),
              D3D_OK);
    // The device program keeps its own copy of the byte code, so the buffer can go as soon as the
    // program is created.
    code->Release();
    ASSERT_NE(vertexProgram, nullptr);
    device->SetVertexShader(vertexProgram);
  }

  // Mirrors useVertexProgram for the pixel stage, with the same ownership rules. After an
  // assembled program pixelConstants stays null, so constants can be set by name only after a
  // compiled one.
  void usePixelProgram(const std::string& text, bool assembly) {
    if (pixelProgram != nullptr) pixelProgram->Release();
    if (pixelConstants != nullptr) pixelConstants->Release();
    pixelProgram = nullptr;
    pixelConstants = nullptr;
    LPD3DXBUFFER code = build(text, assembly ? nullptr : D3DXGetPixelShaderProfile(device), &pixelConstants);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &pixelProgram),
              D3D_OK);
    code->Release();
    ASSERT_NE(pixelProgram, nullptr);
    device->SetPixelShader(pixelProgram);
  }

  // A rectangle in the program's input space, texture coordinates (0, 0)
  // at (x1, y1) to (1, 1) at (x2, y2).
  void drawQuad(float x1, float y1, float x2, float y2) {
    // The fan runs counter-clockwise when x2 > x1 and y2 > y1, the reverse of the quad in the
    // pixel centre test, so the two can only both appear with culling off. Depth 0.5 lies inside
    // the 0..1 range and in front of the 1.0 that drawFrame clears to.
    const QuadVertex quad[4] = {
        {x1, y1, 0.5f, 0, 0}, {x2, y1, 0.5f, 1, 0}, {x2, y2, 0.5f, 1, 1}, {x1, y2, 0.5f, 0, 1}};
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(QuadVertex)), D3D_OK);
  }

  // Clears, draws one quad and reads the result back. A failed ASSERT in drawQuad returns from
  // drawQuad alone, so EndScene is still reached and the scene is closed.
  std::vector<DWORD> drawFrame(float x1, float y1, float x2, float y2) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
    device->BeginScene();
    drawQuad(x1, y1, x2, y2);
    device->EndScene();
    return readBackBuffer();
  }

  // Textures of 1 level, point sampled and clamped on their unit.
  void bind(DWORD unit, IDirect3DBaseTexture9* texture) {
    ASSERT_NE(texture, nullptr);
    textures.push_back(texture);
    device->SetTexture(unit, texture);
    device->SetSamplerState(unit, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(unit, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(unit, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetSamplerState(unit, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(unit, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetSamplerState(unit, D3DSAMP_ADDRESSW, D3DTADDRESS_CLAMP);
  }

  // Expects size * size texels, row after row from the top. The caller owns the returned texture,
  // normally by passing it straight to bind, and gets null when creation fails.
  IDirect3DTexture9* texture2D(UINT size, const std::vector<D3DCOLOR>& texels) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    if (t == nullptr) return nullptr;
    D3DLOCKED_RECT locked;
    EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < size; ++y) {
      // Copied one row at a time because Pitch may be larger than the size * 4 bytes of a row.
      // With size 2, row 1 starts at texels[2] and is written at pBits + Pitch.
      std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &texels[y * size], size * 4);
    }
    t->UnlockRect(0);
    return t;
  }

  // The array follows D3DCUBEMAP_FACES: +X, -X, +Y, -Y, +Z, -Z. Each face is a single texel, so a
  // lookup's result depends only on which face its direction selects.
  IDirect3DCubeTexture9* cube(const D3DCOLOR (&faces)[6]) {
    IDirect3DCubeTexture9* t = nullptr;
    EXPECT_EQ(device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    if (t == nullptr) return nullptr;
    for (int f = 0; f < 6; ++f) {
      D3DLOCKED_RECT locked;
      EXPECT_EQ(t->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &locked, nullptr, 0), D3D_OK);
      std::memcpy(locked.pBits, &faces[f], 4);
      t->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0);
    }
    return t;
  }

  // One texel wide and high, two slices deep. With point sampling, w = 0.25 reads the front slice
  // and w = 0.75 the back one.
  IDirect3DVolumeTexture9* volume(D3DCOLOR front, D3DCOLOR back) {
    IDirect3DVolumeTexture9* t = nullptr;
    EXPECT_EQ(device->CreateVolumeTexture(1, 1, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    if (t == nullptr) return nullptr;
    D3DLOCKED_BOX locked;
    EXPECT_EQ(t->LockBox(0, &locked, nullptr, 0), D3D_OK);
    std::memcpy(locked.pBits, &front, 4);
    // The second slice starts SlicePitch bytes in; that distance is the driver's choice and need
    // not be 4.
    std::memcpy(static_cast<BYTE*>(locked.pBits) + locked.SlicePitch, &back, 4);
    t->UnlockBox(0);
    return t;
  }

  // Each pointer here holds one reference of its own, apart from any the device takes while the
  // object is set.
  IDirect3DVertexShader9* vertexProgram = nullptr;
  IDirect3DPixelShader9* pixelProgram = nullptr;
  ID3DXConstantTable* vertexConstants = nullptr;
  ID3DXConstantTable* pixelConstants = nullptr;
  // One owned reference for each bind call, kept until TearDown.
  std::vector<IDirect3DBaseTexture9*> textures;
};

TEST_F(ShaderRenderTest, HlslConstantsSetByNameReachThePrograms) {
  useVertexProgram(R"(
    float4x4 view_proj_matrix;
    float4 main(float4 pos : POSITION, float2 uv : TEXCOORD0, out float2 oUv : TEXCOORD0) : POSITION {
      oUv = uv;
      return mul(view_proj_matrix, pos);
    })",
                   false);
  usePixelProgram(R"(
    float brightness;
    float3 tint;
    float4 main(float2 uv : TEXCOORD0) : COLOR { return float4(tint * brightness, 1); })",
                  false);

  // Stored row after row and applied to column vectors: x moves right by
  // 1 (the fourth column) and y halves.
  D3DXMATRIX m(1, 0, 0, 1, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  // SetMatrix keeps rows and columns as written and does any reordering the compiled register
  // layout needs. The corner (-1, -1, 0.5, 1) becomes (0, -0.5, 0.5, 1); a transposed upload would
  // put the 1 into w instead of moving x.
  ASSERT_EQ(vertexConstants->SetMatrix(device, vertexConstants->GetConstantByName(nullptr, "view_proj_matrix"),
                                       &m),
            S_OK);
  // SetVector takes four floats whatever the constant's size. The float uses x and the float3 uses
  // xyz, so the pixel is 0.8 * (1, 0.5, 0.25) = (0.8, 0.4, 0.2).
  const D3DXVECTOR4 brightness(0.8f, 0.8f, 0.8f, 0.8f);
  const D3DXVECTOR4 tint(1.0f, 0.5f, 0.25f, 1.0f);
  ASSERT_EQ(pixelConstants->SetVector(device, pixelConstants->GetConstantByName(nullptr, "brightness"),
                                      &brightness),
            S_OK);
  ASSERT_EQ(pixelConstants->SetVector(device, pixelConstants->GetConstantByName(nullptr, "tint"), &tint), S_OK);

  // The object-space quad x in [-1, 0], y in [-1, 1] lands on the right
  // half, rows 8 to 23.
  std::vector<DWORD> pixels = drawFrame(-1, -1, 0, 1);
  const D3DCOLOR lit = colorOf(0.8f, 0.4f, 0.2f, 1);
  // The lit points are the middle and two spots near opposite corners; the clear ones lie left of,
  // above and below the rectangle. A wrong shift or scale therefore changes at least one of them.
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 24, 16), lit, kTolerance));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 17, 9), lit, kTolerance));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 30, 22), lit, kTolerance));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 8, 16), kClearColor, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 24, 4), kClearColor, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 24, 27), kClearColor, 0));
}

TEST_F(ShaderRenderTest, AssemblyVertexProgramsFeedThePixelStage) {
  struct Case {
    const char* vertexProgram;
    D3DCOLOR expected;
  };
  // Registers c0 to c3 hold the identity, c4 and c5 the two colours set below. The second program
  // loads a0.x with 2 from c8, so c[a0.x + 3] reads c5; c8 is clear of the uploaded range. The
  // third scales c4 by its own y: 0.2 * 0.4 = 0.08 for red.
  const Case cases[] = {
      {"vs.1.1\ndcl_position v0\nm4x4 oPos, v0, c0\nmov oD0, c4\n", colorOf(0.2f, 0.4f, 0.6f, 0.8f)},
      {"vs_2_0\ndcl_position v0\ndef c8, 2, 0, 0, 0\nmova a0.x, c8.x\n"
       "m4x4 oPos, v0, c0\nmov oD0, c[a0.x + 3]\n",
       colorOf(0.9f, 0.1f, 0.3f, 1.0f)},
      {"vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_color0 o1\n"
       "dp4 o0.x, v0, c0\ndp4 o0.y, v0, c1\ndp4 o0.z, v0, c2\ndp4 o0.w, v0, c3\n"
       "mul o1, c4, c4.y\n",
       colorOf(0.08f, 0.16f, 0.24f, 0.32f)},
  };
  // Being symmetric, the identity gives the same position whether registers are taken as rows or
  // columns.
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float colors[8] = {0.2f, 0.4f, 0.6f, 0.8f, 0.9f, 0.1f, 0.3f, 1.0f};
  for (const Case& c : cases) {
    useVertexProgram(c.vertexProgram, true);
    // rfind from position 0 is a starts-with test. Direct3D 9 requires a 3.0 vertex program to be
    // paired with a 3.0 pixel program, so that case gets its own; the older models pass oD0 to v0
    // of a ps.1.1 program.
    usePixelProgram(std::string(c.vertexProgram).rfind("vs_3_0", 0) == 0 ? "ps_3_0\ndcl_color0 v0\nmov oC0, v0\n"
                                                                         : "ps.1.1\nmov r0, v0\n",
                    true);
    // Constants belong to the device, not to the program, and are set again for each case before
    // drawing.
    device->SetVertexShaderConstantF(0, identity, 4);
    device->SetVertexShaderConstantF(4, colors, 2);
    std::vector<DWORD> pixels = drawFrame(-1, -1, 1, 1);
    EXPECT_TRUE(colorNear(at(pixels, kWidth, 16, 16), c.expected, kTolerance)) << c.vertexProgram;
    EXPECT_TRUE(colorNear(at(pixels, kWidth, 0, 31), c.expected, kTolerance)) << c.vertexProgram;
  }
}

TEST_F(ShaderRenderTest, AssemblyInstructionsComputeDirect3DResults) {
  // Operands shared by the cases. The ps.1.x cases read only c0 and c1, whose values stay within
  // the -1..1 that those versions allow for constants. c5 to c7 are consecutive because m3x3 takes
  // its three rows from the named register and the two after it.
  const char* const header =
      "def c0, 0.5, 0.25, 1, 0\n"
      "def c1, 0.2, 0.4, 0.6, 0.8\n"
      "def c2, 4, 0.0625, 2, -0.5\n"
      "def c3, 3, 0, 4, 5\n"
      "def c4, 1.5, 0.125, 0, 0\n"
      "def c5, 1, 0, 0, 0\n"
      "def c6, 0, 0, 1, 0\n"
      "def c7, 0, 1, 0, 0\n";
  struct Case {
    const char* version;
    const char* body;  // leaves its result in r0
    // The value as stored in the render target, after clamping: adding c0 and c1 gives 1.6 in
    // blue, listed as 1.
    float r, g, b, a;
  };
  const float log2of15 = std::log2(1.5f);
  const float expOfHalf = std::exp2(-0.5f);
  // Some results worth tracing: lrp gives 0.25 * 0.2 + 0.75 * 0.5 = 0.425 in red. frc of -0.5 is
  // 0.5, since it subtracts the floor. nrm divides w too, by the length of xyz: 5 / 5 = 1. cmp
  // picks its second operand where the first is at least 0, cnd where it is above 0.5. c1_bx2 is 2
  // * (c1 - 0.5), so red is -0.6 + 0.5, clamped to 0.
  const Case cases[] = {
      {"ps_2_0", "mov r0, c1", 0.2f, 0.4f, 0.6f, 0.8f},
      {"ps_2_0", "add r0, c0, c1", 0.7f, 0.65f, 1, 0.8f},
      {"ps_2_0", "sub r0, c0.z, c1", 0.8f, 0.6f, 0.4f, 0.2f},
      {"ps_2_0", "mul r0, c0, c1", 0.1f, 0.1f, 0.6f, 0},
      {"ps_2_0", "mad r0, c0, c1, c1", 0.3f, 0.5f, 1, 0.8f},
      {"ps_2_0", "dp3 r0, c0, c1", 0.8f, 0.8f, 0.8f, 0.8f},
      {"ps_2_0", "dp4 r0, c0, c0.y", 0.4375f, 0.4375f, 0.4375f, 0.4375f},
      {"ps_2_0", "rcp r0, c2.x", 0.25f, 0.25f, 0.25f, 0.25f},
      {"ps_2_0", "rsq r0, c2.x", 0.5f, 0.5f, 0.5f, 0.5f},
      {"ps_2_0", "min r0, c0, c1", 0.2f, 0.25f, 0.6f, 0},
      {"ps_2_0", "max r0, c0, c1", 0.5f, 0.4f, 1, 0.8f},
      {"ps_2_0", "lrp r0, c0.y, c1, c0", 0.425f, 0.2875f, 0.9f, 0.2f},
      {"ps_2_0", "frc r0, c2", 0, 0.0625f, 0, 0.5f},
      {"ps_2_0", "cmp r0, c2.w, c0, c1", 0.2f, 0.4f, 0.6f, 0.8f},
      {"ps_2_0", "cmp r0, c1, c0, c1", 0.5f, 0.25f, 1, 0},
      {"ps_2_0", "pow r0, c0.x, c2.z", 0.25f, 0.25f, 0.25f, 0.25f},
      {"ps_2_0", "abs r0, c2.w", 0.5f, 0.5f, 0.5f, 0.5f},
      {"ps_2_0", "nrm r0, c3", 0.6f, 0, 0.8f, 1},
      {"ps_2_0", "exp r0, c2.w", expOfHalf, expOfHalf, expOfHalf, expOfHalf},
      {"ps_2_0", "log r0, c4.x", log2of15, log2of15, log2of15, log2of15},
      {"ps_2_0", "m3x3 r0.xyz, c1, c5\nmov r0.w, c0.z", 0.2f, 0.6f, 0.4f, 1},
      {"ps_2_0", "dp2add r0, c0, c1, c4.y", 0.325f, 0.325f, 0.325f, 0.325f},
      {"ps_2_0", "mov r0, c1.wzyx", 0.8f, 0.6f, 0.4f, 0.2f},
      {"ps_2_0", "mov r0, c0\nmov r0.yw, c1", 0.5f, 0.4f, 1, 0.8f},
      {"ps_2_0", "mul r0, -c2.w, c1", 0.1f, 0.2f, 0.3f, 0.4f},
      {"ps_2_0", "mov_sat r0, -c1\nadd r0.x, r0, c4.y", 0.125f, 0, 0, 0},
      {"ps.1.4", "mov_x2 r0, c0.y", 0.5f, 0.5f, 0.5f, 0.5f},
      {"ps.1.4", "add r0, c1_bx2, c0.x", 0, 0.3f, 0.7f, 1},
      {"ps.1.4", "mov_d2 r0, 1-c1", 0.4f, 0.3f, 0.2f, 0.1f},
      {"ps.1.4", "cnd r0, c1, c0, c1", 0.2f, 0.4f, 1, 0},
      {"ps.1.1", "mov r0, c0\nsub r0, r0, c1_bias", 0.8f, 0.35f, 0.9f, 0},
  };
  // Set once for the whole loop; only the pixel program changes between cases.
  useVertexProgram("vs.1.1\ndcl_position v0\nmov oPos, v0\n", true);
  for (const Case& c : cases) {
    // The version must be the first line, so the shared constants follow it. Character 3 is the
    // major version: "ps.1.4" has '1' there and returns r0 as its colour, while ps_2_0 must copy
    // r0 to oC0.
    const std::string program = std::string(c.version) + "\n" + header + c.body + "\n" +
                                (c.version[3] == '1' ? "" : "mov oC0, r0\n");
    usePixelProgram(program, true);
    std::vector<DWORD> pixels = drawFrame(-1, -1, 1, 1);
    EXPECT_TRUE(colorNear(at(pixels, kWidth, 16, 16), colorOf(c.r, c.g, c.b, c.a), kTolerance))
        << c.version << ": " << c.body;
  }
}

// exp and log give the full-precision scalar in every component in every
// vertex model; expp and logp keep their split forms. The pixel stage maps
// texture coordinate values from -2..2 onto 0..1.
TEST_F(ShaderRenderTest, VertexExpAndLogAreFullPrecisionAndTheirPartialFormsAreSplit) {
  struct Case {
    const char* instruction;
    float x, y, z, w;
  };
  const float exp = std::exp2(-0.25f), log = std::log2(1.5f);
  // For -0.25, expp gives 2 to the floor (0.5), the fraction (0.75), the full result and 1. For
  // 1.5, logp gives the exponent (0), the mantissa (1.5), the full result and 1.
  const Case cases[] = {
      {"exp oT0, c0.x", exp, exp, exp, exp},
      {"log oT0, c0.y", log, log, log, log},
      {"expp oT0, c0.x", 0.5f, 0.75f, exp, 1},
      {"logp oT0, c0.y", 0, 1.5f, log, 1},
  };
  usePixelProgram("ps_2_0\ndcl t0\ndef c0, 0.25, 0.5, 0, 0\nmad r0, t0, c0.x, c0.y\nmov oC0, r0\n", true);
  // Must stay the same mapping as the mad in the pixel program above. One step of 1/255 on screen
  // stands for 4/255 in the register, so the tolerance is four times as coarse in terms of the
  // instruction's result.
  auto shown = [](float v) { return v * 0.25f + 0.5f; };
  for (const char* version : {"vs.1.1", "vs_2_0"}) {
    for (const Case& c : cases) {
      useVertexProgram(std::string(version) + "\ndcl_position v0\ndef c0, -0.25, 1.5, 0, 0\nmov oPos, v0\n" +
                           c.instruction + "\n",
                       true);
      std::vector<DWORD> pixels = drawFrame(-1, -1, 1, 1);
      EXPECT_TRUE(colorNear(at(pixels, kWidth, 16, 16), colorOf(shown(c.x), shown(c.y), shown(c.z), shown(c.w)),
                            kTolerance))
          << version << ": " << c.instruction;
    }
  }
}

// Below shader model 3.0 the vertex colours reach the pixel stage clamped to
// 0..1; 3.0 outputs are not clamped. The pixel stage shows v0 * 0.5 + (0,
// 0.5, 0, 0).
TEST_F(ShaderRenderTest, VertexColoursBelowModelThreeAreClamped) {
  // Both start from (2, -1, 0.5, 1.5). Clamped it is (1, 0, 0.5, 1), which shows as (0.5, 0.5,
  // 0.25, 0.5); unclamped, green is -0.5 + 0.5 = 0 and alpha 0.75. The halving keeps values up to
  // 2 visible, and the added 0.5 does the same for negative green.
  const D3DCOLOR clamped = colorOf(0.5f, 0.5f, 0.25f, 0.5f), unclamped = colorOf(1, 0, 0.25f, 0.75f);
  struct Case {
    const char* vertexProgram;
    const char* profile;  // null for assembly
    D3DCOLOR expected;
  } cases[] = {
      {"vs.1.1\ndcl_position v0\ndef c0, 2, -1, 0.5, 1.5\nmov oPos, v0\nmov oD0, c0\n", nullptr, clamped},
      {"vs_2_0\ndcl_position v0\ndef c0, 2, -1, 0.5, 1.5\nmov oPos, v0\nmov oD0, c0\n", nullptr, clamped},
      {"vs.1.1\ndcl_position v0\ndef c0, 0, 0, 0, 0\nmov oPos, v0\nrcp oD0, c0.x\n", nullptr,
       colorOf(0.5f, 1, 0.5f, 0.5f)},
      {"float4 main(float4 p : POSITION, out float4 c : COLOR0) : POSITION { c = float4(2, -1, 0.5, 1.5); "
       "return p; }",
       "vs_2_0", clamped},
      {"float4 main(float4 p : POSITION, out float4 c : COLOR0) : POSITION { c = float4(2, -1, 0.5, 1.5); "
       "return p; }",
       "vs_1_1", clamped},
      {"vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_color0 o1\ndef c0, 2, -1, 0.5, 1.5\nmov o0, v0\n"
       "mov o1, c0\n",
       nullptr, unclamped},
      {"float4 main(float4 p : POSITION, out float4 c : COLOR0) : POSITION { c = float4(2, -1, 0.5, 1.5); "
       "return p; }",
       "vs_3_0", unclamped},
  };
  for (const Case& c : cases) {
    // Compiled cases carry the model in the profile, assembled ones in the first line of their
    // text. Both pixel programs do the same arithmetic, so a difference in colour comes from the
    // vertex output.
    const bool modelThree = std::string(c.profile ? c.profile : c.vertexProgram).find("3_0") !=
                            std::string::npos;
    usePixelProgram(modelThree ? "ps_3_0\ndcl_color0 v0\ndef c0, 0.5, 0.5, 0.5, 0.5\ndef c1, 0, 0.5, 0, 0\n"
                                 "mad oC0, v0, c0, c1\n"
                               : "ps_2_0\ndcl v0\ndef c0, 0.5, 0.5, 0.5, 0.5\ndef c1, 0, 0.5, 0, 0\n"
                                 "mad r0, v0, c0, c1\nmov oC0, r0\n",
                    true);
    if (vertexProgram != nullptr) vertexProgram->Release();
    vertexProgram = nullptr;
    // Calls build directly because useVertexProgram would choose the device's own profile, and the
    // case depends on the one it names. No constants are set by name, so no table is requested.
    LPD3DXBUFFER code = build(c.vertexProgram, c.profile, nullptr);
    ASSERT_NE(code, nullptr) << c.vertexProgram;
    EXPECT_EQ(device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &vertexProgram),
              D3D_OK);
    code->Release();
    device->SetVertexShader(vertexProgram);
    std::vector<DWORD> pixels = drawFrame(-1, -1, 1, 1);
    EXPECT_TRUE(colorNear(at(pixels, kWidth, 16, 16), c.expected, kTolerance))
        << (c.profile ? c.profile : "") << " " << c.vertexProgram;
  }
}

TEST_F(ShaderRenderTest, TexkillDiscardsPixelsWithANegativeComponent) {
  useVertexProgram("vs.1.1\ndcl_position v0\nmov oPos, v0\n", true);
  // texkill takes a temporary or texture register, not a constant, hence the copy to r1. Had the
  // pixel survived it would be red, so finding the clear colour shows it was dropped.
  usePixelProgram("ps_2_0\ndef c0, 1, 1, -1, 1\ndef c1, 1, 0, 0, 1\nmov r1, c0\ntexkill r1\nmov oC0, c1\n",
                  true);
  EXPECT_TRUE(colorNear(at(drawFrame(-1, -1, 1, 1), kWidth, 16, 16), kClearColor, 0));
  // Zero is the boundary: it isn't negative, so the pixel is kept and comes out red.
  usePixelProgram("ps_2_0\ndef c0, 1, 1, 0, 1\ndef c1, 1, 0, 0, 1\nmov r1, c0\ntexkill r1\nmov oC0, c1\n", true);
  EXPECT_TRUE(colorNear(at(drawFrame(-1, -1, 1, 1), kWidth, 16, 16), 0xFFFF0000, 0));
}

TEST_F(ShaderRenderTest, PixelProgramSamples2DCubeAndVolumeTexturesOnUnitsZeroToFour) {
  useVertexProgram(R"(
    float4 main(float4 pos : POSITION, float2 uv : TEXCOORD0, out float2 oUv : TEXCOORD0) : POSITION {
      oUv = uv;
      return pos;
    })",
                   false);
  // Eight columns of four pixels, each showing one lookup.
  usePixelProgram(R"(
    sampler2D Base : register(s0);
    sampler2D Bump : register(s1);
    samplerCUBE Lookup : register(s2);
    sampler3D Horizon : register(s3);
    samplerCUBE Dist : register(s4);
    float4 main(float2 uv : TEXCOORD0) : COLOR {
      int column = (int)(uv.x * 8);
      if (column == 0) return tex2D(Base, float2(0.5, 0.5));
      if (column == 1) return tex2D(Bump, float2(0.25, 0.25));
      if (column == 2) return tex2D(Bump, float2(0.75, 0.75));
      if (column == 3) return texCUBE(Lookup, float3(1, 0, 0));
      if (column == 4) return texCUBE(Lookup, float3(0, -1, 0));
      if (column == 5) return tex3D(Horizon, float3(0.5, 0.5, 0.25));
      if (column == 6) return tex3D(Horizon, float3(0.5, 0.5, 0.75));
      return texCUBE(Dist, float3(0, 0, -1));
    })",
                  false);

  // Faces 0 and 3 are the ones looked up, by (1, 0, 0) and (0, -1, 0). The rest hold distinct
  // near-black values, so a wrong face fails and its colour tells which one was read.
  const D3DCOLOR lookupFaces[6] = {0xFF00FF00, 0xFF000001, 0xFF000002, 0xFFFF00FF, 0xFF000004, 0xFF000005};
  const D3DCOLOR distFaces[6] = {0xFF000010, 0xFF000011, 0xFF000012, 0xFF000013, 0xFF000014, 0xFF80FF80};
  bind(0, texture2D(1, {0xFFFF0000}));
  // Coordinates (0.25, 0.25) and (0.75, 0.75) hit the centres of the first and last texels; the
  // grey ones between would show up if x or y were mixed up.
  bind(1, texture2D(2, {0xFF0000FF, 0xFF111111, 0xFF222222, 0xFFFFFF00}));
  bind(2, cube(lookupFaces));
  bind(3, volume(0xFF00FFFF, 0xFF808080));
  bind(4, cube(distFaces));

  std::vector<DWORD> pixels = drawFrame(-1, -1, 1, 1);
  const D3DCOLOR expected[8] = {0xFFFF0000, 0xFF0000FF, 0xFFFFFF00, 0xFF00FF00,
                                0xFFFF00FF, 0xFF00FFFF, 0xFF808080, 0xFF80FF80};
  for (int column = 0; column < 8; ++column) {
    for (int y : {2, 29}) {
      // Samples the middle of each column: for column 1, x = 6 and uv.x * 8 is 1.5. Tolerance 0
      // works because point-sampled 8-bit values come back unchanged.
      EXPECT_TRUE(colorNear(at(pixels, kWidth, column * 4 + 2, y), expected[column], 0))
          << "column " << column << " row " << y;
    }
  }
}

TEST_F(ShaderRenderTest, MeshVertexDeclarationFeedsEveryInputOfACompiledProgram) {
  // The mesh layout: position, normal, texture coordinates 0, tangent and
  // binormal as texture coordinates 1 and 2.
  const std::vector<D3DVERTEXELEMENT9> elements = litVertexDeclaration();
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(elements.data(), &declaration), D3D_OK);
  useVertexProgram(R"(
    struct VS_OUTPUT { float4 pos : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD5; };
    VS_OUTPUT main(float4 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0,
                   float3 tangent : TEXCOORD1, float3 binormal : TEXCOORD2) {
      VS_OUTPUT o;
      o.pos = pos;
      o.color = float4(normal.x, tangent.y, binormal.z, uv.x);
      o.uv = uv.yx;
      return o;
    })",
                   false);
  // The vertex program swaps uv, so uv.y here is the original 0.8 and alpha is 0.8 * 0.8 / 0.8 =
  // 0.8. Unswapped, uv.y would be 0.1 and alpha would drop to 0.1.
  usePixelProgram(R"(
    float4 main(float4 color : COLOR0, float2 uv : TEXCOORD5) : COLOR {
      return float4(color.rgb, color.a * uv.y / 0.8);
    })",
                  false);

  // Fourteen floats without padding, 56 bytes, in the order of the declaration; the draw call uses
  // this size as its stride.
  struct MeshVertex {
    float position[3], normal[3], uv[2], tangent[3], binormal[3];
  };
  MeshVertex quad[4];
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    // Each input supplies one channel: normal.x 0.2, tangent.y 0.4, binormal.z 0.6 and uv.x 0.8.
    // The other components of the three vectors are 0.9, so a swapped input or component shows
    // clearly.
    quad[i] = {{corners[i][0], corners[i][1], 0.5f},
               {0.2f, 0.9f, 0.9f},
               {0.8f, 0.1f},
               {0.9f, 0.4f, 0.9f},
               {0.9f, 0.9f, 0.6f}};
  }
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
  device->BeginScene();
  // Drawn by hand rather than through drawFrame, because its SetFVF call would replace this
  // declaration.
  ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(MeshVertex)), D3D_OK);
  device->EndScene();
  device->SetVertexDeclaration(nullptr);
  declaration->Release();
  std::vector<DWORD> pixels = readBackBuffer();
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 16, 16), colorOf(0.2f, 0.4f, 0.6f, 0.8f), kTolerance));
}

// Direct3D 9 puts pixel centres on integer coordinates: a quad moved half
// a pixel up and left maps texel centres onto pixel centres, so a linearly
// filtered stripe texture shows pure stripes, not their blend.
TEST_F(ShaderRenderTest, VertexProgramsKeepDirect3DPixelCentres) {
  std::vector<D3DCOLOR> stripes(kWidth * kWidth);
  // The parity of i equals the parity of the column as long as kWidth is even, which makes the
  // stripes vertical: even columns black, odd ones white.
  for (int i = 0; i < kWidth * kWidth; ++i) stripes[i] = (i % 2 == 0) ? 0xFF000000 : 0xFFFFFFFF;
  bind(0, texture2D(kWidth, stripes));
  // These must follow bind, which sets point filtering. Linear filtering turns a half-texel offset
  // into grey, where point sampling could hide it.
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  const char* const samplingProgram =
      "sampler2D s : register(s0);\n"
      "float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv); }";
  const char* const vertexPrograms[] = {
      "float4 main(float4 p : POSITION, float2 uv : TEXCOORD0, out float2 o : TEXCOORD0) : POSITION"
      " { o = uv; return p; }",
      "vs.1.1\ndcl_position v0\ndcl_texcoord0 v1\nmov oPos, v0\nmov oT0, v1\n",
  };
  // Clip space is 2 units wide over kWidth pixels, so a whole pixel is 2 / kWidth.
  const float half = 1.0f / kWidth;  // half a pixel in clip space
  for (const char* program : vertexPrograms) {
    // The assembled text starts with 'v' for its version and the compiled one with "float4", which
    // is enough to tell them apart.
    useVertexProgram(program, program[0] == 'v');
    usePixelProgram(samplingProgram, false);
    // Texture v runs downwards while clip-space y runs upwards.
    const QuadVertex quad[4] = {{-1 - half, 1 + half, 0.5f, 0, 0},
                                {1 - half, 1 + half, 0.5f, 1, 0},
                                {1 - half, -1 + half, 0.5f, 1, 1},
                                {-1 - half, -1 + half, 0.5f, 0, 1}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
    device->BeginScene();
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(QuadVertex)), D3D_OK);
    device->EndScene();
    std::vector<DWORD> pixels = readBackBuffer();
    // Even and odd columns at both edges and in the interior, so an offset that grows across the
    // screen is caught as well as a constant one.
    for (int x : {0, 1, 10, 17, 30, 31}) {
      EXPECT_TRUE(colorNear(at(pixels, kWidth, x, 12), x % 2 == 0 ? 0xFF000000 : 0xFFFFFFFF, kTolerance))
          << program << " at column " << x;
    }
  }
}

}  // namespace
