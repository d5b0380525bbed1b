// The scene's mesh in memory: parts of vertices in a self-described layout
// plus optional indices, read from the binary model file (".tmdl").
//
// File layout (little-endian, no padding): a header word (ignored), the part
// count, then per part: vertexCount, indexCount, vertexSize, indexSize,
// primitiveType, attributeCount (uint32 each), attributeCount 20-byte
// VertexAttribute records, vertexCount * vertexSize vertex bytes, and when
// indexCount > 0, indexCount * indexSize index bytes.
//
// The reader refuses a file whose counts need more bytes than it holds, whose
// byte counts overflow, or whose index size is not 2 or 4 in a part that has
// indices; a refused load leaves the mesh with the parts it had before.
#pragma once

#include <cstdint>
#include <cstdio>

#include "render/vertex_attribute.h"
#include "util/growable_array.h"

class MeshPart {
 public:
  MeshPart() = default;
  MeshPart(const MeshPart&) = delete;
  MeshPart& operator=(const MeshPart&) = delete;
  virtual ~MeshPart();

  // Reads one part record from the current position of file. False when the
  // record is damaged or its blocks need more bytes than the file has left;
  // the part then holds no data.
  bool read(std::FILE* file);
  // Writes the part as one record; false on a write error.
  bool write(std::FILE* file) const;
  // Frees the vertex and index blocks and forgets them.
  void freeData();

  unsigned char* vertices = nullptr;  // malloc'd, owned
  unsigned char* indices = nullptr;   // malloc'd, owned; null without indices
  std::uint32_t vertexCount = 0;
  std::uint32_t indexCount = 0;
  std::uint32_t vertexSize = 0;
  std::uint32_t indexSize = 0;
  GrowableArray<VertexAttribute> attributes;
  std::uint32_t primitiveType = 0;  // 0: triangle list
};

class Mesh {
 public:
  Mesh() = default;
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  // Destroys every part, in order, through its own destructor.
  virtual ~Mesh();
  // A new, empty part of the kind this mesh holds.
  virtual MeshPart* createPart();

  // Appends the parts of a model file. False when the file cannot be opened
  // or is damaged; the mesh then keeps exactly the parts it had.
  bool load(const char* path);
  // The same from the current position of an open file.
  bool read(std::FILE* file);
  // Writes the mesh as a model file; false (and no file left behind) on error.
  bool save(const char* path) const;

  GrowableArray<MeshPart*> parts;  // owned
};
