/*
 * Checks Mesh::load and Mesh::save against small binary files that the tests build word by word.
 * The shared sample has three parts with different index layouts, and its vertex and index blocks
 * are runs of counting bytes, so a block read from a wrong offset shows at once. A test writes its
 * file to a path of its own, loads it and removes it again. Damaged or contradictory files must be
 * refused without adding a part, and two counting subclasses follow how parts are created and
 * destroyed.
 */
#include "demo/mesh.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "support/file_bytes.h"

namespace {

// An attribute record is five 32-bit words, 20 bytes. The offset counts bytes within one vertex:
// in part 0 the position takes bytes 0 to 11, the normal 12 to 23 and the texcoord 24 to 31, which
// fills the 32-byte vertex.
void addAttribute(FileBytes& f, int semantic, int dataType, int components, int offset, int usage) {
  f.u32(semantic).u32(dataType).u32(components).u32(offset).u32(usage);
}

// Three parts: 16-bit indices, no indices, 32-bit indices.
FileBytes threePartFile() {
  FileBytes f;
  // Two words open the file: one whose value load does not check, then the part count. Each part
  // starts with six words in this order: vertex count, index count, vertex size, index size,
  // primitive type, attribute count. Its attributes, vertices and indices follow without gaps.
  f.u32(0xDEADBEEF).u32(3);
  // part 0: position, normal, texcoord; 3 vertices of 32 bytes; 6 16-bit indices
  f.u32(3).u32(6).u32(32).u32(2).u32(0).u32(3);
  addAttribute(f, SEMANTIC_POSITION, DATA_FLOATS, 3, 0, 0);
  addAttribute(f, SEMANTIC_NORMAL, DATA_FLOATS, 3, 12, 0);
  addAttribute(f, SEMANTIC_TEXCOORD, DATA_FLOATS, 2, 24, 0);
  f.fill(96, 1).fill(12, 200);
  // part 1: one colour attribute, 4 vertices of 4 bytes, no indices
  f.u32(4).u32(0).u32(4).u32(2).u32(0).u32(1);
  addAttribute(f, SEMANTIC_COLOR, DATA_UBYTE4, 4, 0, 1);
  f.fill(16, 100);
  // part 2: 2 vertices of 12 bytes, 6 32-bit indices, primitive type 1
  f.u32(2).u32(6).u32(12).u32(4).u32(1).u32(1);
  addAttribute(f, SEMANTIC_POSITION, DATA_FLOATS, 3, 0, 0);
  f.fill(24, 50).fill(24, 150);
  return f;
}

// Expects bytes that count up from the first value, as fill writes them. The cast makes the
// expected value wrap from 255 to 0, so a long run stays comparable.
bool bytesAre(const unsigned char* block, std::size_t count, unsigned char first) {
  for (std::size_t i = 0; i < count; i++) {
    if (block[i] != static_cast<unsigned char>(first + i)) return false;
  }
  return true;
}

TEST(MeshTest, ReadsEveryFieldOfEachPartLayout) {
  std::string path = testFilePath(".tmdl");
  threePartFile().write(path);
  Mesh mesh;
  ASSERT_TRUE(mesh.load(path.c_str()));
  // Removed before the field checks, so an ASSERT that ends the test early there leaves no file
  // behind.
  std::remove(path.c_str());
  ASSERT_EQ(mesh.parts.getCount(), 3u);

  const MeshPart& p0 = *mesh.parts[0];
  EXPECT_EQ(p0.vertexCount, 3u);
  EXPECT_EQ(p0.indexCount, 6u);
  EXPECT_EQ(p0.vertexSize, 32u);
  EXPECT_EQ(p0.indexSize, 2u);
  EXPECT_EQ(p0.primitiveType, 0u);
  ASSERT_EQ(p0.attributes.getCount(), 3u);
  EXPECT_EQ(p0.attributes[1].semantic, SEMANTIC_NORMAL);
  EXPECT_EQ(p0.attributes[1].componentCount, 3);
  EXPECT_EQ(p0.attributes[1].offset, 12);
  EXPECT_EQ(p0.attributes[2].semantic, SEMANTIC_TEXCOORD);
  EXPECT_EQ(p0.attributes[2].componentCount, 2);
  EXPECT_EQ(p0.attributes[2].offset, 24);
  EXPECT_TRUE(bytesAre(p0.vertices, 96, 1));
  EXPECT_TRUE(bytesAre(p0.indices, 12, 200));

  // No index block: the next record starts right after the vertices.
  const MeshPart& p1 = *mesh.parts[1];
  EXPECT_EQ(p1.indexCount, 0u);
  EXPECT_EQ(p1.indices, nullptr);
  EXPECT_EQ(p1.attributes[0].dataType, DATA_UBYTE4);
  EXPECT_EQ(p1.attributes[0].usageIndex, 1);
  EXPECT_TRUE(bytesAre(p1.vertices, 16, 100));

  const MeshPart& p2 = *mesh.parts[2];
  EXPECT_EQ(p2.indexSize, 4u);
  EXPECT_EQ(p2.primitiveType, 1u);
  EXPECT_TRUE(bytesAre(p2.vertices, 24, 50));
  EXPECT_TRUE(bytesAre(p2.indices, 24, 150));
}

TEST(MeshTest, EmptyFileOfZeroPartsLoads) {
  std::string path = testFilePath(".tmdl");
  FileBytes().u32(0).u32(0).write(path);
  Mesh mesh;
  EXPECT_TRUE(mesh.load(path.c_str()));
  EXPECT_EQ(mesh.parts.getCount(), 0u);
  std::remove(path.c_str());
}

TEST(MeshTest, LoadAppendsAndAMissingFileKeepsTheParts) {
  std::string path = testFilePath(".tmdl");
  threePartFile().write(path);
  Mesh mesh;
  ASSERT_TRUE(mesh.load(path.c_str()));
  ASSERT_TRUE(mesh.load(path.c_str()));
  EXPECT_EQ(mesh.parts.getCount(), 6u);
  std::remove(path.c_str());
  EXPECT_FALSE(mesh.load(path.c_str()));
  EXPECT_EQ(mesh.parts.getCount(), 6u);
}

TEST(MeshTest, EveryTruncationIsRefusedAndLeavesTheMeshAsItWas) {
  std::string good = testFilePath(".good.tmdl");
  std::string cut = testFilePath(".cut.tmdl");
  FileBytes file = threePartFile();
  file.write(good);
  Mesh mesh;
  ASSERT_TRUE(mesh.load(good.c_str()));
  // The sample is 352 bytes long, and every shorter length is tried. A cut at 200 bytes still
  // holds the header and the whole of part 0 (8 + 192), so a loader that appended parts while
  // reading would leave four parts here instead of three.
  for (std::size_t length = 0; length < file.bytes.size(); length++) {
    file.write(cut, length);
    EXPECT_FALSE(mesh.load(cut.c_str())) << "length " << length;
    ASSERT_EQ(mesh.parts.getCount(), 3u) << "length " << length;
  }
  std::remove(good.c_str());
  std::remove(cut.c_str());
}

TEST(MeshTest, InconsistentCountsAreRefused) {
  struct Case {
    const char* what;
    std::uint32_t vertexCount, indexCount, vertexSize, indexSize, attributeCount;
  };
  // Each file is 96 bytes: 32 of header words and 64 zero bytes. The two overflow rows have
  // products of 2^32 and 2^33, which become 0 in 32 bits and would pass for empty blocks that fit.
  // With index size 3 the 4 vertex bytes and 9 index bytes do fit, so the size itself must be the
  // reason to refuse.
  const Case cases[] = {
      {"vertices beyond the file", 1000, 0, 32, 2, 0},
      {"indices beyond the file", 1, 1000, 4, 4, 0},
      {"attributes beyond the file", 1, 0, 4, 2, 0x7FFFFFFF},
      {"vertex bytes overflow 32 bits", 0x10000, 0, 0x10000, 2, 0},
      {"index bytes overflow 32 bits", 1, 0x80000000, 4, 4, 0},
      {"index size 3", 1, 3, 4, 3, 0},
      {"index size 0 with indices", 1, 3, 4, 0, 0},
  };
  std::string path = testFilePath(".tmdl");
  for (const Case& c : cases) {
    FileBytes f;
    f.u32(0).u32(1).u32(c.vertexCount).u32(c.indexCount).u32(c.vertexSize).u32(c.indexSize);
    f.u32(0).u32(c.attributeCount).fill(64, 0);
    f.write(path);
    Mesh mesh;
    EXPECT_FALSE(mesh.load(path.c_str())) << c.what;
    EXPECT_EQ(mesh.parts.getCount(), 0u) << c.what;
  }
  std::remove(path.c_str());
}

TEST(MeshTest, PartWithoutIndicesMayCarryAnyIndexSize) {
  std::string path = testFilePath(".tmdl");
  FileBytes f;
  // The index size is 0 here, which is refused as soon as there are indices to read. With an index
  // count of 0 it has no effect, and the 8 vertex bytes end the file.
  f.u32(0).u32(1).u32(2).u32(0).u32(4).u32(0).u32(0).u32(0).fill(8, 9);
  f.write(path);
  Mesh mesh;
  ASSERT_TRUE(mesh.load(path.c_str()));
  EXPECT_TRUE(bytesAre(mesh.parts[0]->vertices, 8, 9));
  std::remove(path.c_str());
}

// Records its number when it is destroyed. The vector belongs to the test and must outlive the
// part.
struct CountingPart : MeshPart {
  CountingPart(std::vector<int>* deletions, int number) : log(deletions), id(number) {}
  ~CountingPart() override { log->push_back(id); }
  std::vector<int>* log;
  int id;
};

// Overrides the factory that load calls for each part, numbering the parts from 0 in order of
// creation. Each part gets its own copy of the log pointer, so it can still record its end after
// the members of this class are gone.
struct CountingMesh : Mesh {
  explicit CountingMesh(std::vector<int>* deletions) : log(deletions) {}
  MeshPart* createPart() override { return new CountingPart(log, created++); }
  std::vector<int>* log;
  int created = 0;
};

TEST(MeshTest, LoadMakesPartsOfTheMeshsKindAndDestroysThemInOrder) {
  std::string path = testFilePath(".tmdl");
  threePartFile().write(path);
  std::vector<int> destroyed;
  Mesh* mesh = new CountingMesh(&destroyed);
  ASSERT_TRUE(mesh->load(path.c_str()));
  std::remove(path.c_str());
  EXPECT_EQ(static_cast<CountingMesh*>(mesh)->created, 3);
  EXPECT_NE(dynamic_cast<CountingPart*>(mesh->parts[2]), nullptr);
  delete mesh;
  EXPECT_EQ(destroyed, (std::vector<int>{0, 1, 2}));
}

TEST(MeshTest, SaveWritesTheFormatTheReaderReads) {
  std::string in = testFilePath(".in.tmdl");
  std::string out = testFilePath(".out.tmdl");
  FileBytes file = threePartFile();
  file.write(in);
  Mesh mesh;
  ASSERT_TRUE(mesh.load(in.c_str()));
  ASSERT_TRUE(mesh.save(out.c_str()));

  std::FILE* f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // One byte more than expected, so that fread returns a larger count if save wrote anything
  // beyond the sample's length.
  std::vector<unsigned char> written(file.bytes.size() + 1);
  std::size_t n = std::fread(written.data(), 1, written.size(), f);
  std::fclose(f);
  ASSERT_EQ(n, file.bytes.size());
  // Identical except the header word, which writers set to the format version.
  EXPECT_EQ(std::memcmp(written.data() + 4, file.bytes.data() + 4, n - 4), 0);
  EXPECT_EQ(written[0], 1);
  std::remove(in.c_str());
  std::remove(out.c_str());
}

TEST(MeshTest, SaveToAnUnwritablePathFails) {
  Mesh mesh;
  EXPECT_FALSE(mesh.save("no-such-directory/castle.tmdl"));
}

}  // namespace
