// Programs from shader blobs with the constant register files, mixed with
// the fixed-function stages, and Direct3D's pixel centres and edges.
#include "support/device_fixture.h"

namespace {

// Draws with small GLSL programs packed into blobs and checks the pixels they leave. The vertex
// program moves a clip-space quad by register 0 and passes register 1 on as its colour; the pixel
// programs return a constant or a texel. Setting either stage to null hands it back to the
// fixed-function pipeline, so one set of helpers covers all the mixtures. Constants must be set
// before the draw that uses them. The last test checks which blobs are accepted at all.
const char* kClipSpaceVertexShader = R"(#version 450
layout(std140, binding = 0) uniform hd_VertexConstants { vec4 c[256]; };
layout(std140, binding = 2) uniform hd_DeviceState { vec4 hd_PixelOffset; };
layout(location = 0) in vec4 inPosition;
layout(location = 8) in vec4 inTexCoord0;
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec4 outTexCoord0;
layout(location = 8) out vec4 outColor0;
void main() {
  gl_Position = vec4(inPosition.xy + c[0].xy, inPosition.z, 1.0);
  outTexCoord0 = inTexCoord0;
  outColor0 = c[1];
  gl_Position.xyz += hd_PixelOffset.xyz * gl_Position.w;
}
)";

// The colour comes from register 2 and nothing else, so a value written to the wrong register
// shows up as a wrong colour.
const char* kConstantPixelShader = R"(#version 450
layout(std140, binding = 1) uniform hd_PixelConstants { vec4 c[224]; };
layout(location = 0) out vec4 outColor;
void main() { outColor = c[2]; }
)";

// Input location 0 is where the vertex program writes its texture coordinate; the two numbers have
// to stay equal.
const char* kTexturePixelShader = R"(#version 450
layout(binding = 0) uniform sampler2D s0;
layout(location = 0) in vec4 inTexCoord0;
layout(location = 0) out vec4 outColor;
void main() { outColor = texture(s0, inTexCoord0.xy); }
)";

// There is no colour in this vertex, so any colour a program draw shows has come from a constant
// or a texture.
struct ClipVertex {  // D3DFVF_XYZ | D3DFVF_TEX1
  float x, y, z, u, v;
};

// The target is split into four vertical strips 8 pixels wide. Three draws fill one strip each
// with a different pairing of stages, and the second strip stays black as the control.
TEST_F(DeviceTest, ShaderStagesReadTheirConstantRegistersAndMixWithFixedFunction) {
  IDirect3DVertexShader9* vs = vertexShader(kClipSpaceVertexShader);
  IDirect3DPixelShader9* ps = pixelShader(kConstantPixelShader);
  ASSERT_NE(vs, nullptr);
  ASSERT_NE(ps, nullptr);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  useVertexColor();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);

  // The left quarter of clip space, moved right by half the width: the
  // third quarter of the target.
  ClipVertex quad[4] = {{-1, 1, 0, 0, 0}, {-0.5f, 1, 0, 1, 0}, {-0.5f, -1, 0, 1, 1}, {-1, -1, 0, 0, 1}};
  // The quad spans x from -1 to -0.5. Adding 1.0 gives 0 to 0.5, which is pixels 16 to 23 of 32.
  const float offset[4] = {1.0f, 0, 0, 0};
  const float vertexColor[4] = {0, 0, 1, 1};
  // The pixel colour is red and the vertex colour blue, so the result tells which stage produced
  // it.
  const float pixelColor[4] = {1, 0, 0, 1};
  ASSERT_EQ(device->SetVertexShaderConstantF(0, offset, 1), D3D_OK);
  ASSERT_EQ(device->SetVertexShaderConstantF(1, vertexColor, 1), D3D_OK);
  ASSERT_EQ(device->SetPixelShaderConstantF(2, pixelColor, 1), D3D_OK);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
  // Both programs: the pixel program's colour in the third quarter.
  device->SetVertexShader(vs);
  device->SetPixelShader(ps);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ClipVertex)), D3D_OK);
  // Vertex program with fixed-function pixels: its colour output, moved
  // into the last quarter.
  const float further[4] = {1.5f, 0, 0, 0};
  // An offset of 1.5 puts the quad at 0.5 to 1, pixels 24 to 31. Register 1 is not set again and
  // has to keep its blue.
  device->SetVertexShaderConstantF(0, further, 1);
  device->SetPixelShader(nullptr);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ClipVertex)), D3D_OK);
  // Fixed-function vertices with the pixel program: the first quarter.
  device->SetVertexShader(nullptr);
  device->SetPixelShader(ps);
  const float green[4] = {0, 1, 0, 1};
  // This overwrites the register that gave the third strip its red. That strip must stay red, so a
  // draw has to use the constants as they were when it was issued.
  device->SetPixelShaderConstantF(2, green, 1);
  // The rectangle's own colour is white, so green can come only from the pixel program.
  drawRect(0, 0, 8, 32, 0xFFFFFFFF);
  device->SetPixelShader(nullptr);

  std::vector<DWORD> pixels = readBackBuffer();
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 4, 16), 0xFF00FF00, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 12, 16), 0xFF000000, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 20, 16), 0xFFFF0000, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 28, 16), 0xFF0000FF, 0));

  // Two registers are eight floats: read[0] is x of register 0, last set to 1.5, and read[6] is z
  // of register 1, the blue.
  float read[8];
  ASSERT_EQ(device->GetVertexShaderConstantF(0, read, 2), D3D_OK);
  EXPECT_EQ(read[0], 1.5f);
  EXPECT_EQ(read[6], 1.0f);
  // Two registers from 255 would end at 256, one past the vertex file's last. The pixel file ends
  // at 223, so even one register at 224 is too many.
  EXPECT_EQ(device->SetVertexShaderConstantF(255, read, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetPixelShaderConstantF(224, read, 1), D3DERR_INVALIDCALL);
  vs->Release();
  ps->Release();
}

TEST_F(DeviceTest, PixelCentresAndEdgesFollowDirect3D) {
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  useVertexColor();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  // Edges through pixel centres: the top and left rows are inside, the
  // bottom and right ones outside.
  ScreenVertex square[4] = {{2, 2, 0, 1, 0xFFFF0000, 0, 0},
                            {6, 2, 0, 1, 0xFFFF0000, 0, 0},
                            {6, 6, 0, 1, 0xFFFF0000, 0, 0},
                            {2, 6, 0, 1, 0xFFFF0000, 0, 0}};
  device->SetFVF(kScreenFvf);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, square, sizeof(ScreenVertex)), D3D_OK);

  // A 4x1 grey ramp, filtered linearly: clip space -1..1 with texture
  // coordinates 0..1 on a 4-pixel viewport samples between texels, as
  // Direct3D 9 does, while a screen rectangle with its half-pixel edges
  // hits the texel centres exactly.
  IDirect3DTexture9* ramp = nullptr;
  // One byte per texel and a single row, so four bytes fill the level without using the pitch.
  ASSERT_EQ(device->CreateTexture(4, 1, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &ramp, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(ramp->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const BYTE levels[4] = {0x00, 0x40, 0x80, 0xC0};
  std::memcpy(locked.pBits, levels, 4);
  ramp->UnlockRect(0);
  useTexturePointSampled(ramp);
  // These follow useTexturePointSampled on purpose: called later, it would put the point filter
  // back.
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // The first pixel of the strip samples at u = 0, half a texel outside the first centre. Clamping
  // keeps it at 0x00, while wrapping would mix in 0xC0 and give 0x60.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  drawRect(8, 10, 12, 11, 0xFFFFFFFF);

  IDirect3DVertexShader9* vs = vertexShader(kClipSpaceVertexShader);
  IDirect3DPixelShader9* ps = pixelShader(kTexturePixelShader);
  const float zero[4] = {0, 0, 0, 0};
  device->SetVertexShaderConstantF(0, zero, 1);
  device->SetVertexShader(vs);
  device->SetPixelShader(ps);
  // The viewport is four pixels wide and one high, so the full clip-space quad lands on row 12,
  // two rows below the rectangle it is compared with.
  D3DVIEWPORT9 strip{8, 12, 4, 1, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&strip), D3D_OK);
  ClipVertex quad[4] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {1, -1, 0, 1, 1}, {-1, -1, 0, 0, 1}};
  device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ClipVertex)), D3D_OK);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);

  std::vector<DWORD> pixels = readBackBuffer();
  // The range takes in the square and a border around it, but stops before x = 8, where the ramps
  // begin.
  for (int y = 1; y < 8; ++y)
    for (int x = 1; x < 8; ++x) {
      bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
      EXPECT_EQ(at(pixels, kWidth, x, y), inside ? 0xFFFF0000u : 0xFF000000u) << x << ", " << y;
    }
  for (int i = 0; i < 4; ++i) {
    BYTE exact = levels[i];
    // Pixel i samples at u = i/4, midway between texels i-1 and i. For i = 2 that is (0x40 + 0x80)
    // / 2 = 0x60.
    BYTE between = static_cast<BYTE>(i == 0 ? 0x00 : (levels[i - 1] + levels[i]) / 2);
    EXPECT_TRUE(colorNear(at(pixels, kWidth, 8 + i, 10), D3DCOLOR_XRGB(exact, exact, exact), 1)) << i;
    EXPECT_TRUE(colorNear(at(pixels, kWidth, 8 + i, 12), D3DCOLOR_XRGB(between, between, between), 2)) << i;
  }
  device->SetTexture(0, nullptr);
  vs->Release();
  ps->Release();
  ramp->Release();
}

TEST_F(DeviceTest, ShadersComeOnlyFromWellFormedBlobsOfTheirStage) {
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  // This same blob is accepted as a pixel shader further down, so its refusal here is about the
  // stage, not its contents.
  std::vector<DWORD> pixelBlob = shader_blob::encode(shader_blob::kStagePixel, kConstantPixelShader);
  EXPECT_EQ(device->CreateVertexShader(pixelBlob.data(), &vs), D3DERR_INVALIDCALL);
  EXPECT_EQ(vs, nullptr);
  // The stage is right and the text is packed like the others; the undeclared name makes the GLSL
  // itself fail to compile.
  std::vector<DWORD> broken = shader_blob::encode(shader_blob::kStagePixel,
                                                  "#version 450\nvoid main() { nonsense; }\n");
  EXPECT_EQ(device->CreatePixelShader(broken.data(), &ps), D3DERR_INVALIDCALL);
  EXPECT_EQ(ps, nullptr);
  DWORD notABlob[4] = {1, 2, 3, 4};
  EXPECT_EQ(device->CreatePixelShader(notABlob, &ps), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreatePixelShader(nullptr, &ps), D3DERR_INVALIDCALL);

  ASSERT_EQ(device->CreatePixelShader(pixelBlob.data(), &ps), D3D_OK);
  UINT size = 0;
  // A null buffer asks for the size alone. It is in bytes, so the vector below divides it by four
  // to get DWORDs.
  ASSERT_EQ(ps->GetFunction(nullptr, &size), D3D_OK);
  EXPECT_EQ(size, pixelBlob.size() * sizeof(DWORD));
  std::vector<DWORD> copy(size / 4);
  ASSERT_EQ(ps->GetFunction(copy.data(), &size), D3D_OK);
  EXPECT_EQ(copy, pixelBlob);
  ps->Release();
}

}  // namespace
