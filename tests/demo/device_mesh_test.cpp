// DeviceMesh and DeviceMeshPart against a recording device: buffer sizes
// and contents, declarations, draw calls and refused buffers.
#include "demo/device_mesh.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/file_bytes.h"
#include "support/recording_device.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A part of vertexCount vertices of vertexSize bytes and indexCount
// indices of indexSize bytes, with recognisable bytes.
DeviceMeshPart* makePart(uint32_t vertexCount, uint32_t vertexSize, uint32_t indexCount, uint32_t indexSize) {
  // The part is allocated with new and its arrays with malloc. A part that is added to no mesh has
  // to be deleted by the test itself.
  auto* part = new DeviceMeshPart;
  part->vertexCount = vertexCount;
  part->vertexSize = vertexSize;
  part->indexCount = indexCount;
  part->indexSize = indexSize;
  part->vertices = static_cast<unsigned char*>(std::malloc(vertexCount * vertexSize));
  // The two arrays get different patterns, so mixed-up uploads show in a comparison: byte 100 is
  // 100 here, but 300 - 256 = 44 among the indices.
  for (uint32_t i = 0; i < vertexCount * vertexSize; i++) part->vertices[i] = static_cast<unsigned char>(i);
  if (indexCount > 0) {
    part->indices = static_cast<unsigned char*>(std::malloc(indexCount * indexSize));
    for (uint32_t i = 0; i < indexCount * indexSize; i++) part->indices[i] = static_cast<unsigned char>(3 * i);
  }
  // A position of three floats at offset 0 takes 12 bytes, the smallest vertexSize the tests use.
  part->attributes.add({SEMANTIC_POSITION, DATA_FLOATS, 3, 0, 0});
  return part;
}

class DeviceMeshTest : public testing::Test {
 protected:
  // Serves as the leak check for each test: once the mesh has let go of its buffers, the device
  // must have no live object left.
  void TearDown() override {
    mesh.releaseBuffers();
    EXPECT_TRUE(device.liveObjects().empty());
  }
  // The device is declared before the mesh and is therefore destroyed after it, so it outlives the
  // objects the mesh got from it.
  RecordingDevice device;
  DeviceMesh mesh;
};

TEST_F(DeviceMeshTest, IndexedPartUploadsBothBuffersAndDrawsItsTriangles) {
  // The expected numbers follow from these: 120 * 32 = 3840 vertex bytes, 300 * 2 = 600 index
  // bytes and 300 / 3 = 100 triangles. The device numbers its objects in order of creation across
  // all kinds, hence vb1, ib2, decl3.
  DeviceMeshPart* part = makePart(120, 32, 300, 2);
  mesh.parts.add(part);
  ASSERT_TRUE(mesh.uploadBuffers(&device));
  EXPECT_THAT(device.take(),
              ElementsAre(call("CreateVertexBuffer", 3840, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, "vb1"),
                          call("Lock", "vb1", 0, 0, 0), call("Unlock", "vb1"),
                          call("CreateIndexBuffer", 600, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                               "ib2"),
                          call("Lock", "ib2", 0, 0, 0), call("Unlock", "ib2"),
                          call("CreateVertexDeclaration", "decl3")));
  D3DVERTEXBUFFER_DESC vertexDesc;
  part->vertexBuffer->GetDesc(&vertexDesc);
  EXPECT_EQ(vertexDesc.Size, 3840u);
  void* data;
  part->vertexBuffer->Lock(0, 0, &data, 0);
  EXPECT_EQ(0, std::memcmp(data, part->vertices, 3840));
  part->indexBuffer->Lock(0, 0, &data, 0);
  EXPECT_EQ(0, std::memcmp(data, part->indices, 600));
  EXPECT_NE(part->vertices, nullptr);  // the CPU copy stays
  // Drops the calls this test made itself, so the next check sees only those of draw.
  device.take();

  mesh.draw(&device);
  EXPECT_THAT(device.take(), ElementsAre(call("SetVertexDeclaration", "decl3"), call("SetIndices", "ib2"),
                                         call("SetStreamSource", 0, "vb1", 0, 32),
                                         call("DrawIndexedPrimitive", D3DPT_TRIANGLELIST, 0, 0, 120, 0, 100)));
}

TEST_F(DeviceMeshTest, IndexSizeChoosesTheIndexFormat) {
  // Six indices take 24 bytes at size 4 and 12 at size 2. The first part uses up the numbers 1 to
  // 3, so the second part's index buffer is ib5.
  mesh.parts.add(makePart(3, 12, 6, 4));
  mesh.parts.add(makePart(3, 12, 6, 2));
  ASSERT_TRUE(mesh.uploadBuffers(&device));
  EXPECT_THAT(
      device.callsTo("CreateIndexBuffer"),
      ElementsAre(call("CreateIndexBuffer", 24, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_MANAGED, "ib2"),
                  call("CreateIndexBuffer", 12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, "ib5")));
}

TEST_F(DeviceMeshTest, UnindexedPartsDrawWholeTrianglesOnlyAndOtherTypesNothing) {
  struct Case {
    uint32_t vertices;
    uint32_t primitiveType;
    unsigned triangles;
  };
  // Ten vertices make three triangles with one vertex left over, and two make none. Primitive type
  // 1 gives none even with nine vertices.
  for (Case c : {Case{9, 0, 3}, Case{10, 0, 3}, Case{2, 0, 0}, Case{9, 1, 0}}) {
    DeviceMeshPart* part = makePart(c.vertices, 12, 0, 2);
    part->primitiveType = c.primitiveType;
    ASSERT_TRUE(part->uploadBuffers(&device));
    EXPECT_EQ(part->indexBuffer, nullptr);
    EXPECT_TRUE(device.callsTo("CreateIndexBuffer").empty());
    device.take();
    part->draw(&device);
    std::vector<std::string> calls = device.take();
    // The draw call is issued even for zero triangles, and no SetIndices appears among the three
    // calls.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], call("SetStreamSource", 0, part->vertexBuffer, 0, 12));
    EXPECT_EQ(calls[2], call("DrawPrimitive", D3DPT_TRIANGLELIST, 0, c.triangles)) << c.vertices;
    // This part belongs to no mesh, so TearDown would not release its buffers.
    part->releaseBuffers();
    delete part;
  }
}

TEST_F(DeviceMeshTest, DeclarationFollowsTheAttributes) {
  DeviceMeshPart* part = makePart(3, 64, 0, 2);
  // Removes the position that makePart added, so the declaration comes only from the list below.
  part->attributes.clear();
  part->attributes.add({SEMANTIC_POSITION, DATA_FLOATS, 3, 0, 0});
  part->attributes.add({SEMANTIC_NORMAL, DATA_FLOATS, 3, 12, 0});
  part->attributes.add({SEMANTIC_TEXCOORD, DATA_FLOATS, 2, 24, 0});
  part->attributes.add({SEMANTIC_TEXCOORD, DATA_FLOATS, 3, 32, 1});
  part->attributes.add({SEMANTIC_COLOR, DATA_UBYTE4, 4, 44, 0});
  // Type 7 falls back to FLOAT1 despite its count of 2. Offset 0x10030 keeps its low 16 bits,
  // 0x30, and index 0x102 its low 8 bits, 2.
  part->attributes.add({SEMANTIC_TEXCOORD, 7, 2, 0x10030, 0x102});  // unknown type; low bits only
  mesh.parts.add(part);
  ASSERT_TRUE(mesh.uploadBuffers(&device));
  D3DVERTEXELEMENT9 elements[8];
  UINT count = 0;
  // With a null array the call only reports the number of elements.
  part->vertexDeclaration->GetDeclaration(nullptr, &count);
  // Six attributes and the end marker.
  ASSERT_EQ(count, 7u);
  part->vertexDeclaration->GetDeclaration(elements, &count);
  const D3DVERTEXELEMENT9 expected[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
      {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
      {0, 32, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 1},
      {0, 44, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_COLOR, 0},
      {0, 0x30, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 2},
      {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
  };
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(elements[i].Stream, expected[i].Stream) << i;
    EXPECT_EQ(elements[i].Offset, expected[i].Offset) << i;
    EXPECT_EQ(elements[i].Type, expected[i].Type) << i;
    EXPECT_EQ(elements[i].Method, expected[i].Method) << i;
    EXPECT_EQ(elements[i].Usage, expected[i].Usage) << i;
    EXPECT_EQ(elements[i].UsageIndex, expected[i].UsageIndex) << i;
  }
}

TEST_F(DeviceMeshTest, RefusedPartIsReportedAndNotDrawnWhileOthersAre) {
  // Refuses each creation step in turn. The later the step, the more the part already holds: when
  // the declaration is refused, both buffers exist and have to be given back.
  for (const char* refused : {"CreateVertexBuffer", "CreateIndexBuffer", "CreateVertexDeclaration"}) {
    DeviceMesh local;
    local.parts.add(makePart(3, 12, 3, 2));
    local.parts.add(makePart(6, 12, 6, 2));
    device.refuse = {refused};
    EXPECT_FALSE(local.uploadBuffers(&device)) << refused;
    EXPECT_TRUE(device.liveObjects().empty()) << refused << ": a refused part keeps nothing";
    device.refuse.clear();
    // Only the second part is uploaded again, so the first stays without buffers and the mesh has
    // one part it can draw.
    ASSERT_TRUE(local.getPart(1)->uploadBuffers(&device));
    device.take();
    local.draw(&device);
    // Six indices make two triangles; a second call here would mean that the refused part was
    // drawn.
    EXPECT_THAT(device.callsTo("DrawIndexedPrimitive"),
                ElementsAre(call("DrawIndexedPrimitive", D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2)))
        << refused;
    local.releaseBuffers();
  }
  // Now creation succeeds but the buffer cannot be filled, which must count as a refusal too.
  device.refuseLocks = true;
  DeviceMesh locked;
  locked.parts.add(makePart(3, 12, 0, 2));
  EXPECT_FALSE(locked.uploadBuffers(&device));
  device.take();
  locked.draw(&device);
  // Not even a state-setting call may be made for such a part.
  EXPECT_THAT(device.take(), IsEmpty());
}

TEST_F(DeviceMeshTest, LoadedPartsAreDeviceParts) {
  Mesh source;
  // Saved through a plain Mesh and loaded through a DeviceMesh, so the part type checked below is
  // the loading mesh's choice.
  source.parts.add(makePart(3, 12, 3, 2));
  std::string path = testFilePath(".tmdl");
  ASSERT_TRUE(source.save(path.c_str()));
  ASSERT_TRUE(mesh.load(path.c_str()));
  // Deleted before the remaining checks, so a failure there leaves no file behind.
  std::remove(path.c_str());
  ASSERT_EQ(mesh.parts.getCount(), 1u);
  ASSERT_NE(dynamic_cast<DeviceMeshPart*>(mesh.parts[0]), nullptr);
  ASSERT_TRUE(mesh.uploadBuffers(&device));
  void* data;
  mesh.getPart(0)->vertexBuffer->Lock(0, 0, &data, 0);
  // Three vertices of 12 bytes each.
  EXPECT_EQ(0, std::memcmp(data, source.parts[0]->vertices, 36));
  mesh.releaseBuffers();
  // Uploading again after a release works from the vertices and indices kept in memory, without
  // reloading the file.
  mesh.uploadBuffers(&device);  // a new device gets the mesh again
  EXPECT_NE(mesh.getPart(0)->vertexBuffer, nullptr);
}

}  // namespace
