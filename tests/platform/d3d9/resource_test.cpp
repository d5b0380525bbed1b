// Vertex input from buffers and declarations, draws that would read past
// their buffers, and object lifetimes.
#include <functional>

#include "support/device_fixture.h"

namespace {

// Creates buffers, declarations, textures and shaders through the device, then judges them by
// return codes, by pixels read back and by the count of live objects. BufferTest leaves a complete
// indexed mesh bound on a black target after SetUp, so its tests vary just the draw arguments, the
// buffer contents or one binding. The other tests start from the plain device fixture and make
// what they need. They cover lifetimes after the device is gone, ownership between two devices,
// declaration types, null output pointers and the text a refused call leaves.
struct MeshVertex {  // position, normal, texture coordinate, as the castle model
  float position[3];
  float normal[3];
  float uv[2];
};

// The byte offsets must follow MeshVertex: three floats put the normal at 12, six put the
// coordinate at 24, and eight give the 32-byte stride. The end marker counts as an element, which
// makes four entries in all.
const D3DVERTEXELEMENT9 kMeshElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// Bindings made in SetUp stay current on the device, so a test can draw at once. GoogleTest builds
// a new fixture object for each test, so an index overwritten or a stream unbound in one test does
// not reach the next.
class BufferTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone. Without this check the
    // code below would go on with a device that may not exist.
    if (HasFatalFailure()) return;
    // Two clip-space quads: the left half (vertices 0-3) and the right
    // half (4-7); uv picks the colour in a 2x1 texture.
    MeshVertex vertices[8] = {
        {{-1, 1, 0}, {0, 0, 1}, {0.25f, 0.5f}}, {{0, 1, 0}, {0, 0, 1}, {0.25f, 0.5f}},
        {{0, -1, 0}, {0, 0, 1}, {0.25f, 0.5f}}, {{-1, -1, 0}, {0, 0, 1}, {0.25f, 0.5f}},
        {{0, 1, 0}, {0, 0, 1}, {0.75f, 0.5f}},  {{1, 1, 0}, {0, 0, 1}, {0.75f, 0.5f}},
        {{1, -1, 0}, {0, 0, 1}, {0.75f, 0.5f}}, {{0, -1, 0}, {0, 0, 1}, {0.75f, 0.5f}},
    };
    // Eight vertices of 32 bytes make a 256-byte buffer, the limit that the refused draws and the
    // refused lock are measured against.
    ASSERT_EQ(device->CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vertexBuffer,
                                         nullptr),
              D3D_OK);
    void* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    ASSERT_EQ(vertexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices, sizeof vertices);
    ASSERT_EQ(vertexBuffer->Unlock(), D3D_OK);
    // Each quad is two triangles sharing a diagonal. The second quad's indices are 4 to 7, not 0
    // to 3, so start index 6 with base vertex 0 draws the right half.
    WORD indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    ASSERT_EQ(device->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                        &indexBuffer, nullptr),
              D3D_OK);
    ASSERT_EQ(indexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, indices, sizeof indices);
    ASSERT_EQ(indexBuffer->Unlock(), D3D_OK);
    ASSERT_EQ(device->CreateVertexDeclaration(kMeshElements, &declaration), D3D_OK);

    // With two texels across, u = 0.25 and u = 0.75 fall on the texel centres. Point sampling
    // therefore gives one pure colour per quad: red on the left, blue on the right.
    ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<DWORD*>(locked.pBits)[0] = 0xFFFF0000;
    static_cast<DWORD*>(locked.pBits)[1] = 0xFF0000FF;
    texture->UnlockRect(0);

    // The clear at the end of SetUp covers the colour target but not depth. With the depth test
    // off, old depth values cannot reject a quad, and a later draw replaces an earlier one at the
    // same place.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    useTexturePointSampled(texture);
    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, vertexBuffer, 0, sizeof(MeshVertex));
    device->SetIndices(indexBuffer);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  }
  // GoogleTest calls TearDown even when SetUp failed fatally, so the device and any of the four
  // objects may still be null here. The bindings are cleared while the device exists, before the
  // test's own references are dropped.
  void TearDown() override {
    if (device) {
      device->SetTexture(0, nullptr);
      device->SetStreamSource(0, nullptr, 0, 0);
      device->SetIndices(nullptr);
      device->SetVertexDeclaration(nullptr);
    }
    // The list converts four different interface pointers to IUnknown so that one loop can release
    // them. This happens before the base TearDown runs.
    for (IUnknown* object : std::initializer_list<IUnknown*>{vertexBuffer, indexBuffer, declaration, texture})
      if (object) object->Release();
    DeviceTest::TearDown();
  }

  // These start as null so that TearDown can tell which objects SetUp managed to create. Each one
  // holds the reference its create call returned.
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  IDirect3DIndexBuffer9* indexBuffer = nullptr;
  IDirect3DVertexDeclaration9* declaration = nullptr;
  IDirect3DTexture9* texture = nullptr;
};

TEST_F(BufferTest, IndexedAndPlainDrawsReadTheBuffersThroughTheDeclaration) {
  // Start index 6 and two triangles read indices 6 to 11, which are 4, 5, 6, 4, 6, 7. That is the
  // right quad alone, so the pixel at x = 8 must still be black while x = 24 is blue.
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 6, 2), D3D_OK);
  std::vector<DWORD> pixels = readBackBuffer();
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 8, 16), 0xFF000000, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 24, 16), 0xFF0000FF, 0));
  // The base vertex moves the right half's indices onto the left half.
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -4, 4, 4, 6, 2), D3D_OK);
  // A fan of two triangles needs four vertices. Starting at 4 it reads 4 to 7 and ends exactly at
  // the buffer's last vertex, so a bounds check that is one too strict would refuse it.
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 4, 2), D3D_OK);
  pixels = readBackBuffer();
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 8, 16), 0xFFFF0000, 0));

  UINT count = 0;
  // A null array asks for the count alone; the second call then copies that many elements.
  ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
  ASSERT_EQ(count, 4u);
  D3DVERTEXELEMENT9 elements[4];
  ASSERT_EQ(declaration->GetDeclaration(elements, &count), D3D_OK);
  // Comparing raw memory works because D3DVERTEXELEMENT9 is two WORDs and four BYTEs, with no
  // padding between them.
  EXPECT_EQ(std::memcmp(elements, kMeshElements, sizeof elements), 0);
}

// Each refused draw breaks one limit by a known amount. The first would need vertices 6, 7 and 8,
// and the last one in the buffer is 7.
TEST_F(BufferTest, DrawsThatWouldReadPastTheirBuffersAreRefused) {
  // 8 vertices of 32 bytes, 12 indices.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 1), D3DERR_INVALIDCALL);
  // Two triangles from start index 9 need indices 9 to 14, but the buffer ends at 11.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 9, 2), D3DERR_INVALIDCALL);
  // The indices fit here, but the highest one, 7, plus base vertex 1 gives vertex 8, one past the
  // end.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 8, 6, 2), D3DERR_INVALIDCALL);
  // The opposite end: index 0 plus base vertex -1 lies before the first vertex.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 8, 0, 2), D3DERR_INVALIDCALL);
  void* data = nullptr;
  // Locks the first two bytes, which is one 16-bit index, and leaves the other eleven as they
  // were.
  ASSERT_EQ(indexBuffer->Lock(0, 2, &data, 0), D3D_OK);
  static_cast<WORD*>(data)[0] = 40000;
  ASSERT_EQ(indexBuffer->Unlock(), D3D_OK);
  // The arguments still claim vertices 0 to 7, so this can be refused only by looking at the index
  // values themselves, including one changed after the buffer was first filled.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 1), D3DERR_INVALIDCALL);
  // Bytes 200 to 299 would run past the 256 the buffer has.
  EXPECT_EQ(vertexBuffer->Lock(200, 100, &data, 0), D3DERR_INVALIDCALL);
  device->SetStreamSource(0, nullptr, 0, 0);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  // An end marker is required, and so are types the device can feed.
  D3DVERTEXELEMENT9 unterminated[MAXD3DDECLLENGTH + 1];
  // The array is one entry longer than the longest declaration allowed and holds no end marker, so
  // a search for the marker has to stop at the limit.
  for (auto& e : unterminated) e = kMeshElements[0];
  IDirect3DVertexDeclaration9* bad = nullptr;
  EXPECT_EQ(device->CreateVertexDeclaration(unterminated, &bad), D3DERR_INVALIDCALL);
  D3DVERTEXELEMENT9 packed[] = {{0, 0, D3DDECLTYPE_UDEC3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  EXPECT_EQ(device->CreateVertexDeclaration(packed, &bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(bad, nullptr);
  // The target was cleared in SetUp, so black here shows that none of the refused draws reached
  // this pixel in the left half.
  std::vector<DWORD> pixels = readBackBuffer();
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 8, 16), 0xFF000000, 0));
}

TEST_F(DeviceTest, ObjectsOutlivingTheirDeviceLoseOnlyTheirOpenGLObjects) {
  IDirect3DTexture9* texture = nullptr;
  // Zero levels asks for the full chain, 4x4, 2x2 and 1x1. Level 1 is therefore the surface whose
  // width is checked as 2 further down.
  ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
  // A level surface shares its texture's reference count.
  EXPECT_EQ(texture->Release(), 1u);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  // By now the test reaches the texture through its level surface alone. Binding it to a stage
  // checks that the device, when it goes, drops its binding without taking the texture along.
  device->SetTexture(3, texture);
  int alive = d3d9LiveObjectCount();
  releaseDevice();
  // The device goes with its back buffer and depth buffer; the texture
  // stays, held by its level surface.
  EXPECT_EQ(d3d9LiveObjectCount(), alive - 3);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
  void* data = nullptr;
  // The lock still succeeds after the device is gone, so the buffer's contents have to be
  // reachable without it. The unlock is the step that needs the device.
  EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
  EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL) << "nowhere to upload to";
  // Zero here means the surface held the last shared reference, so the texture goes with it.
  EXPECT_EQ(level->Release(), 0u);
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(DeviceTest, FvfCodesGiveDirect3DsVertexLayout) {
  struct Case {
    DWORD fvf;
    UINT elements;  // end marker included
  } cases[] = {
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 4},
      {D3DFVF_XYZ, 2},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1), 6},
  };
  for (const Case& c : cases) EXPECT_EQ(device->SetFVF(c.fvf), D3D_OK) << c.fvf;
  EXPECT_EQ(device->SetFVF(D3DFVF_XYZ | 0xF00), D3DERR_INVALIDCALL);
  // A text vertex (position, colour, texture coordinate) is 24 bytes: the
  // colour at offset 12 and the coordinate at 16 land where drawn.
  struct TextVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
  };
  static_assert(sizeof(TextVertex) == 24);
  useVertexColor();
  // With an identity projection the corners at -1 and 1 reach the edges of the viewport, so the
  // fan covers the whole target.
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  device->SetTransform(D3DTS_PROJECTION, &identity);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  // Red, green and blue all differ (10, E0, 30), so a colour read from a wrong offset or with
  // swapped channels would not match.
  TextVertex fan[4] = {{-1, 1, 0, 0xFF10E030, 0, 0},
                       {1, 1, 0, 0xFF10E030, 0, 0},
                       {1, -1, 0, 0xFF10E030, 0, 0},
                       {-1, -1, 0, 0xFF10E030, 0, 0}};
  // The loop above left another layout current, so the one that matches TextVertex has to be set
  // again before drawing.
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(TextVertex)), D3D_OK);
  std::vector<DWORD> pixels = readBackBuffer();
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 16, 16), 0xFF10E030, 0));
  // A stride shorter than the layout is refused.
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, 12), D3DERR_INVALIDCALL);
}

}  // namespace

namespace {

TEST_F(DeviceTest, ObjectsOfOneDeviceAreRefusedByAnother) {
  IDirect3DDevice9* other = nullptr;
  D3DPRESENT_PARAMETERS pp = presentParameters(8, 8);
  ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                   D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &other),
            D3D_OK);
  // A render target in the default pool is valid both as a texture and as a target. When the other
  // device refuses it, its owner is the reason left.
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                  nullptr),
            D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  EXPECT_EQ(other->SetTexture(0, texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(other->SetRenderTarget(0, level), D3DERR_INVALIDCALL);
  EXPECT_EQ(other->SetStreamSource(0, buffer, 0, 16), D3DERR_INVALIDCALL);
  // The control case: the owning device takes the very texture that the other one refused. The
  // null that follows unbinds it again before it is released.
  EXPECT_EQ(device->SetTexture(0, texture), D3D_OK);
  EXPECT_EQ(device->SetTexture(0, nullptr), D3D_OK);
  // Each device draws on its own context, whichever was used last.
  EXPECT_EQ(other->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  // Clearing the second device to green first and this one to red second would show a clear that
  // landed on the wrong context, since the pixel read back must be red.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  std::vector<DWORD> pixels = readBackBuffer();
  EXPECT_TRUE(colorNear(pixels[0], 0xFFFF0000, 0));
  buffer->Release();
  level->Release();
  texture->Release();
  // Zero means nothing still holds the second device, the refused calls included.
  EXPECT_EQ(other->Release(), 0u);
}

}  // namespace

namespace {

TEST_F(DeviceTest, TheReportedDeclarationTypesAreExactlyThoseAccepted) {
  D3DCAPS9 caps;
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  const struct {
    D3DDECLTYPE type;
    DWORD cap;
  } types[] = {
      {D3DDECLTYPE_UBYTE4, D3DDTCAPS_UBYTE4},       {D3DDECLTYPE_UBYTE4N, D3DDTCAPS_UBYTE4N},
      {D3DDECLTYPE_SHORT2N, D3DDTCAPS_SHORT2N},     {D3DDECLTYPE_SHORT4N, D3DDTCAPS_SHORT4N},
      {D3DDECLTYPE_USHORT2N, D3DDTCAPS_USHORT2N},   {D3DDECLTYPE_USHORT4N, D3DDTCAPS_USHORT4N},
      {D3DDECLTYPE_UDEC3, D3DDTCAPS_UDEC3},         {D3DDECLTYPE_DEC3N, D3DDTCAPS_DEC3N},
      {D3DDECLTYPE_FLOAT16_2, D3DDTCAPS_FLOAT16_2}, {D3DDECLTYPE_FLOAT16_4, D3DDTCAPS_FLOAT16_4},
  };
  // Gathers the capability bits of all the types in the table, so that a reported bit outside it
  // can be found after the loop.
  DWORD every = 0;
  for (const auto& t : types) {
    every |= t.cap;
    // The plain float position keeps the declaration valid apart from the type under test, which
    // sits behind it at offset 12.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, static_cast<BYTE>(t.type), D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    HRESULT hr = device->CreateVertexDeclaration(elements, &declaration);
    // Comparing two truth values checks both directions: a reported type that is refused fails,
    // and so does an accepted type that is not reported.
    EXPECT_EQ(hr == D3D_OK, (caps.DeclTypes & t.cap) != 0) << "type " << int{t.type};
    if (declaration) declaration->Release();
  }
  // A device that reported nothing and refused every type would pass the loop, so at least one bit
  // is required.
  EXPECT_NE(caps.DeclTypes, 0u);
  EXPECT_EQ(caps.DeclTypes & ~every, 0u) << "bits of no type";
}

TEST_F(DeviceTest, CreateCallsWithoutAnOutputPointerCreateNothing) {
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      D3DDECL_END(),
  };
  // Both blobs hold complete small programs, which leaves the null output pointer as the reason
  // for refusal.
  std::vector<DWORD> vertexBlob =
      shader_blob::encode(shader_blob::kStageVertex, "#version 450\nvoid main() { gl_Position = vec4(0.0); }\n");
  std::vector<DWORD> pixelBlob =
      shader_blob::encode(shader_blob::kStagePixel,
                          "#version 450\nlayout(location = 0) out vec4 c;\nvoid main() { c = vec4(1.0); }\n");
  // The lambdas capture the device and the blobs by reference and run inside this test, while
  // those are still alive.
  const struct {
    const char* call;
    std::function<HRESULT()> create;
  } calls[] = {
      {"CreateTexture",
       [&] { return device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr); }},
      {"CreateCubeTexture",
       [&] { return device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr); }},
      {"CreateVolumeTexture",
       [&] {
         return device->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr);
       }},
      {"render target texture",
       [&] {
         return device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, nullptr,
                                      nullptr);
       }},
      {"CreateVertexBuffer",
       [&] { return device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, nullptr, nullptr); }},
      {"CreateIndexBuffer",
       [&] { return device->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, nullptr, nullptr); }},
      {"CreateDepthStencilSurface",
       [&] {
         return device->CreateDepthStencilSurface(4, 4, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, nullptr,
                                                  nullptr);
       }},
      {"CreateOffscreenPlainSurface",
       [&] {
         return device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, nullptr, nullptr);
       }},
      {"CreateVertexDeclaration", [&] { return device->CreateVertexDeclaration(elements, nullptr); }},
      {"CreateVertexShader", [&] { return device->CreateVertexShader(vertexBlob.data(), nullptr); }},
      {"CreatePixelShader", [&] { return device->CreatePixelShader(pixelBlob.data(), nullptr); }},
  };
  for (const auto& c : calls) {
    // The count is taken again before each call, so a leaked object is blamed on the call that
    // made it and does not upset the later ones.
    int alive = d3d9LiveObjectCount();
    EXPECT_EQ(c.create(), D3DERR_INVALIDCALL) << c.call;
    EXPECT_EQ(d3d9LiveObjectCount(), alive) << c.call << " made an object nobody holds";
  }
}

// Every refused call leaves its name and the reason behind.
TEST_F(DeviceTest, RefusedCallsSayWhy) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  // Each text is a fragment that must appear somewhere in the message, so the wording around it
  // may change. The calls fail for different reasons: an index out of range, a null pointer, a
  // wrong order or nothing bound.
  const struct {
    std::function<HRESULT()> call;
    const char* text;
  } cases[] = {
      {[&] { return device->SetTexture(16, nullptr); }, "SetTexture: an index, level, stage"},
      {[&] { return device->GetViewport(nullptr); }, "GetViewport: a pointer it needs is null"},
      {[&] { return device->EndScene(); }, "EndScene: out of order"},
      {[&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); }, "no declaration, vertex buffer"},
      {[&] { return texture->UnlockRect(0); }, "locked twice, or unlocked without a lock"},
      {[&] { return device->SetRenderTarget(0, nullptr); }, "SetRenderTarget: a pointer it needs is null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), D3DERR_INVALIDCALL) << c.text;
    // The message is read straight after its own call, before the next case is refused.
    EXPECT_NE(std::string(d3d9LastInvalidCall()).find(c.text), std::string::npos)
        << "expected '" << c.text << "' in '" << d3d9LastInvalidCall() << "'";
  }
  texture->Release();
}

}  // namespace
