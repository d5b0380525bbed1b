// The shader files on the real device: they build and link there, the
// distance writer stores what the lit readers decode, and the lit programs
// respond to the light, the distance cube and the horizon data as the frame
// passes intend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "precompute/lookup_cube.h"
#include "framework/error_log.h"
#include "image/image_buffer.h"
#include "image/volume_buffer.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/windows.h"
#include "render/d3d9_backend.h"
#include "render/device_setup.h"
#include "support/lit_vertex_layout.h"
#include "util/math3d.h"

namespace {

constexpr int kSize = 64;  // back buffer

// The mesh vertex layout of the model file.
struct LitVertex {
  float x, y, z, nx, ny, nz, u, v, tx, ty, tz, bx, by, bz;
};
static_assert(sizeof(LitVertex) == kLitVertexSize);

LRESULT CALLBACK testProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

std::string loggedErrors() {
  char* text = getErrorLogText();
  std::string copy = text ? text : "";
  std::free(text);
  return copy;
}

std::string shaderPath(const char* name) { return std::string(HD_DEMO_DIR) + "/" + name; }

ImageBuffer* filledImage(int size, int format, unsigned char value) {
  int bytes = size * size * (format == FORMAT_I8 ? 1 : format == FORMAT_RGB8 ? 3 : 4);
  auto* block = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
  std::memset(block, value, size_t(bytes));
  auto* image = new ImageBuffer;
  image->setPixels(block, size, size, format, true, false);
  return image;
}

class ShaderRender : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA windowClass{};
      windowClass.lpfnWndProc = testProcedure;
      windowClass.lpszClassName = "ShaderRender";
      registered = RegisterClassA(&windowClass) != 0;
    }
    window_ = CreateWindowExA(0, "ShaderRender", "shaders", WS_POPUP, 0, 0, kSize, kSize, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    direct3D_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3D_, nullptr);
    RECT client{0, 0, kSize, kSize};
    D3DPRESENT_PARAMETERS pp = makePresentParameters(FramebufferFormat(), client, false, 0);
    ASSERT_EQ(direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
              D3D_OK);
    D3DCAPS9 caps;
    ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
    backend_ = new D3D9Backend(caps, device_);
    const std::vector<D3DVERTEXELEMENT9> elements = litVertexDeclaration();
    ASSERT_EQ(device_->CreateVertexDeclaration(elements.data(), &declaration_), D3D_OK);
  }

  void TearDown() override {
    if (declaration_) declaration_->Release();
    if (backend_) {
      backend_->releaseAll();
      delete backend_;
    }
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (direct3D_) direct3D_->Release();
    if (window_) DestroyWindow(window_);
  }

  ShaderHandle load(const char* name) {
    ShaderHandle handle = backend_->loadShader(shaderPath(name).c_str());
    EXPECT_GE(handle, 0) << name << ": " << loggedErrors();
    return handle;
  }

  // Clears all six faces of a cube render target to one colour.
  void clearCube(TextureHandle cube, TextureHandle depth, D3DCOLOR colour) {
    for (int face = 0; face < 6; ++face) {
      backend_->setRenderTarget(cube, depth, face);
      device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    }
    backend_->resetRenderTarget();
  }

  std::vector<DWORD> readSurface(IDirect3DSurface9* surface) {
    D3DSURFACE_DESC desc;
    EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                   &copy, nullptr),
              D3D_OK);
    std::vector<DWORD> pixels(size_t(desc.Width) * desc.Height);
    if (!copy) return pixels;
    EXPECT_EQ(device_->GetRenderTargetData(surface, copy), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&pixels[size_t(y) * desc.Width], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                  desc.Width * 4);
    copy->UnlockRect();
    copy->Release();
    return pixels;
  }

  // A floor quad at y = 0 from -500 to 500 in x and z, its texture running
  // along +x (u) and +z (v) as the model's floor does.
  void drawFloor() {
    const float e = 500.0f, s = 1.0f / 512.0f;
    LitVertex quad[4] = {{-e, 0, -e, 0, 1, 0, -e * s, -e * s, 1, 0, 0, 0, 0, 1},
                         {-e, 0, e, 0, 1, 0, -e * s, e * s, 1, 0, 0, 0, 0, 1},
                         {e, 0, e, 0, 1, 0, e * s, e * s, 1, 0, 0, 0, 0, 1},
                         {e, 0, -e, 0, 1, 0, e * s, -e * s, 1, 0, 0, 0, 0, 1}};
    device_->SetVertexDeclaration(declaration_);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(LitVertex)), D3D_OK);
  }

  HWND window_ = nullptr;
  IDirect3D9* direct3D_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DVertexDeclaration9* declaration_ = nullptr;
  D3D9Backend* backend_ = nullptr;
};

// Every program the run tree holds, the passes' and the views' alike.
TEST_F(ShaderRender, EveryShaderFileBuildsAndLinksOnTheDevice) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(HD_DEMO_DIR)) {
    if (entry.path().extension() == ".shd") names.push_back(entry.path().filename().string());
  }
  EXPECT_GE(names.size(), 13u) << "the passes' nine programs and the four data views'";
  for (const std::string& name : names) load(name.c_str());
}

// The distance pass stores |p - light| * scale in three channels; decoding
// them as the lit programs do gives the distance back to a fraction of a
// world unit, across a whole cube face.
TEST_F(ShaderRender, DistanceCubeHoldsScaledDistances) {
  const int size = 32;
  ShaderHandle shader = load("distance.shd");
  ASSERT_GE(shader, 0);
  TextureHandle cube = backend_->addCubeRenderTarget(size, FORMAT_RGBA8, false);
  TextureHandle depth = backend_->addRenderTarget(size, size, FORMAT_D16, false);
  ASSERT_GE(cube, 0);
  ASSERT_GE(depth, 0);
  const Vector3 light{10, 20, 30};
  const float scale = 0.0003f, wall = 1000.0f;
  backend_->pendingShader = shader;
  backend_->apply();
  backend_->setShaderConstant3f("lightPos", light);
  backend_->setShaderConstant1f("scale", scale);
  backend_->setRenderTarget(cube, depth, 0);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Matrix4 view = cubemapViewMatrix(0);
  view.translate(-light);
  backend_->setShaderConstant4x4f("view_proj_matrix", perspectiveMatrix(1.5707964f, 1, 1, 3000) * view);
  // A wall across the +x face, wall units beyond the light.
  const float x = light.x + wall, e = 3000.0f;
  LitVertex quad[4] = {{x, -e, -e, -1, 0, 0, 0, 0, 0, 0, 1, 0, -1, 0},
                       {x, e, -e, -1, 0, 0, 0, 0, 0, 0, 1, 0, -1, 0},
                       {x, e, e, -1, 0, 0, 0, 0, 0, 0, 1, 0, -1, 0},
                       {x, -e, e, -1, 0, 0, 0, 0, 0, 0, 1, 0, -1, 0}};
  device_->SetVertexDeclaration(declaration_);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(LitVertex)), D3D_OK);
  backend_->resetRenderTarget();

  auto* texture = static_cast<IDirect3DCubeTexture9*>(backend_->findTexture(cube)->texture);
  IDirect3DSurface9* face = nullptr;
  ASSERT_EQ(texture->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 0, &face), D3D_OK);
  std::vector<DWORD> pixels = readSurface(face);
  face->Release();
  const double half = size * 0.5;
  for (int i = 0; i < size; ++i) {
    for (int j = 0; j < size; ++j) {
      DWORD p = pixels[size_t(i) * size + j];
      double stored = ((p >> 16) & 255) / 255.0 + ((p >> 8) & 255) / 65025.0 + (p & 255) / 16581375.0;
      // Direct3D 9 puts pixel centres on integer coordinates, so texel
      // (column j, row i) of the +x face is drawn for the direction
      // (half, half - i, half - j).
      double dy = half - i, dz = half - j;
      double expected = wall * std::sqrt(half * half + dy * dy + dz * dz) / half * scale;
      ASSERT_NEAR(stored, expected, 0.5 * scale) << "row " << i << " column " << j;
    }
  }
}

// The lit programs on a flat grey floor under a point light. Each case sets
// the light, the distance cube's contents and the horizon data, and expects
// the floor's centre either fully lit (brighter than ambient by a margin,
// and matching the plain program) or left at ambient.
enum CubeContent {
  kNothing,    // cleared to white: nothing between the light and the floor
  kOccluder,   // cleared to black: a surface right at the light
  kJustShort,  // the floor's own distance less what eight-bit filtering may lose
};

struct LitCase {
  const char* label;
  const char* shader;
  Vector3 light;
  CubeContent cube;
  int horizonSlice;  // the one horizon slice that rises to the zenith, -1 none
  bool expectLit;
};

void PrintTo(const LitCase& c, std::ostream* os) { *os << c.label; }

class LitPrograms : public ShaderRender, public ::testing::WithParamInterface<LitCase> {};

TEST_P(LitPrograms, LightShadowAndSelfShadow) {
  const LitCase& c = GetParam();
  ShaderHandle shader = load(c.shader);
  ASSERT_GE(shader, 0);
  const bool selfShadow = std::strstr(c.shader, "elfShadow") != nullptr;
  TextureHandle base = backend_->addTexture(filledImage(4, FORMAT_RGB8, 200), 0);
  TextureHandle normals = backend_->addTexture(filledImage(16, FORMAT_I8, 128),
                                               TEX_NORMALMAP | TEX_HEIGHT_IN_ALPHA);
  TextureHandle cube = backend_->addCubeRenderTarget(16, FORMAT_RGBA8, false);
  TextureHandle depth = backend_->addRenderTarget(16, 16, FORMAT_D16, false);
  ASSERT_GE(base, 0);
  ASSERT_GE(normals, 0);
  ASSERT_GE(cube, 0);
  D3DCOLOR cubeColour = c.cube == kNothing ? 0xFFFFFFFF : 0x00000000;
  if (c.cube == kJustShort) {
    // The centre pixel shows the floor's origin; store its distance less
    // 0.4 of a step of the first channel, in the distance pass's encoding.
    double d = std::sqrt(c.light.x * c.light.x + c.light.y * c.light.y + c.light.z * c.light.z) * 0.0003 -
               0.4 / 255.0;
    int r = int(d * 255.0), g = int((d * 255.0 - r) * 255.0), b = int(((d * 255.0 - r) * 255.0 - g) * 255.0);
    cubeColour = D3DCOLOR((255u << 24) | (unsigned(r) << 16) | (unsigned(g) << 8) | unsigned(b));
  }
  clearCube(cube, depth, cubeColour);
  TextureHandle lookup = -1, horizon = -1;
  if (selfShadow) {
    ImageBuffer* faces[6];
    for (ImageBuffer*& f : faces) f = new ImageBuffer;
    computeHorizonLookupFaces(faces, 64, 1);
    lookup = backend_->addCubemap(faces);
    auto* volume = new VolumeBuffer;
    auto* bytes = static_cast<unsigned char*>(std::calloc(4 * 4 * 16, 1));
    if (c.horizonSlice >= 0) {
      std::memset(bytes + c.horizonSlice * 16, 255, 16);
    }
    volume->setPixels(bytes, 4, 4, 16, FORMAT_I8, true, false);
    horizon = backend_->addVolumeTexture(volume, TEX_KEEP_MIPMAPS);
    ASSERT_GE(lookup, 0);
    ASSERT_GE(horizon, 0);
  }

  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  backend_->pendingTexture[0] = base;
  backend_->pendingTexture[1] = normals;
  if (selfShadow) {
    backend_->pendingTexture[2] = lookup;
    backend_->pendingTexture[3] = horizon;
    backend_->pendingTexture[4] = cube;
  } else {
    backend_->pendingTexture[2] = cube;
  }
  backend_->pendingShader = shader;
  backend_->apply();
  // Looking down at the floor's centre from above and behind.
  const Vector3 eye{0, 300, -300};
  Matrix4 view = rotateZXY(-0.7853982f, 0, 0);
  view.translate(-eye);
  backend_->setShaderConstant4x4f("view_proj_matrix", perspectiveMatrix(1.5f, 1, 1, 10000) * view);
  backend_->setShaderConstant3f("lightPos", c.light);
  backend_->setShaderConstant3f("camPos", eye);
  backend_->setShaderConstant1f("scale", 0.0003f);
  backend_->setShaderConstant1f("texWorldSize", 512);
  backend_->setShaderConstant1f("ambient", 0.14f);
  backend_->setShaderConstant1f("bias", 0.022f);
  drawFloor();

  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
  std::vector<DWORD> pixels = readSurface(back);
  back->Release();
  DWORD centre = pixels[size_t(kSize / 2) * kSize + kSize / 2];
  int red = (centre >> 16) & 255, green = (centre >> 8) & 255, blue = centre & 255;
  EXPECT_NEAR(red, green, 2) << "grey stays grey";
  EXPECT_NEAR(red, blue, 2) << "grey stays grey";
  const int ambient = int(200 * 0.14f);
  if (c.expectLit) {
    EXPECT_GT(red, ambient + 30) << "lit";
  } else {
    EXPECT_NEAR(red, ambient, 3) << "ambient only";
  }
}

const LitCase kLitCases[] = {
    {"standard_overhead", "standard.shd", {0, 200, 0}, kNothing, -1, true},
    {"standard_occluded", "standard.shd", {0, 200, 0}, kOccluder, -1, false},
    {"standard_stored_just_short", "standard.shd", {0, 200, 0}, kJustShort, -1, true},
    {"standard_from_below", "standard.shd", {0, -200, 0}, kNothing, -1, false},
    {"standard_out_of_reach", "standard.shd", {0, 3500, 0}, kNothing, -1, false},
    {"offset_overhead", "offset.shd", {0, 200, 0}, kNothing, -1, true},
    {"offset_occluded", "offset.shd", {0, 200, 0}, kOccluder, -1, false},
    {"selfShadow_no_horizon", "selfShadow.shd", {0, 200, 0}, kNothing, -1, true},
    {"selfShadow_occluded", "selfShadow.shd", {0, 200, 0}, kOccluder, -1, false},
    {"selfShadow_stored_just_short", "selfShadow.shd", {0, 200, 0}, kJustShort, -1, true},
    // A low light along +x (tangent +u, slice 0) is blocked by a horizon
    // in slice 0 and not by one in the opposite slice 8, and so on round
    // the compass: +z is tangent +v (slice 4), -z slice 12.
    {"selfShadow_east_blocked", "selfShadow.shd", {400, 100, 0}, kNothing, 0, false},
    {"selfShadow_east_open", "selfShadow.shd", {400, 100, 0}, kNothing, 8, true},
    {"selfShadow_west_blocked", "selfShadow.shd", {-400, 100, 0}, kNothing, 8, false},
    {"selfShadow_north_blocked", "selfShadow.shd", {0, 100, 400}, kNothing, 4, false},
    {"selfShadow_north_open", "selfShadow.shd", {0, 100, 400}, kNothing, 12, true},
    {"selfShadow_south_blocked", "selfShadow.shd", {0, 100, -400}, kNothing, 12, false},
    {"offsetSelfShadow_east_blocked", "offsetSelfShadow.shd", {400, 100, 0}, kNothing, 0, false},
    {"offsetSelfShadow_north_open", "offsetSelfShadow.shd", {0, 100, 400}, kNothing, 12, true},
};

INSTANTIATE_TEST_SUITE_P(Floor, LitPrograms, ::testing::ValuesIn(kLitCases),
                         [](const ::testing::TestParamInfo<LitCase>& tested) {
                           return std::string(tested.param.label);
                         });

}  // namespace
