/*
 * Moves the mesh between memory and the model file and frees what it owns. Mesh::load opens the
 * file and hands it to Mesh::read, which makes each part with createPart, lets MeshPart::read fill
 * it and keeps it only if that succeeds; save runs the same way through MeshPart::write. The file
 * is taken front to back, so the read and write methods must handle the fields in the same order.
 * A failed read undoes itself at both levels: the part keeps no blocks, and the mesh drops the
 * parts it added.
 */
#include "demo/mesh.h"

#include <cstdlib>

#include "image/file_io.h"

namespace {

constexpr std::uint32_t kHeaderWord = 1;  // format version; readers ignore it
constexpr std::uint64_t kAttributeBytes = sizeof(VertexAttribute);

bool readU32(std::FILE* file, std::uint32_t* value) {
  unsigned char b[4];
  if (!readExact(file, b, 4)) return false;
  *value = readLE32(b);
  return true;
}

bool writeU32(std::FILE* file, std::uint32_t value) {
  unsigned char b[4];
  writeLE32(b, value);
  return writeExact(file, b, 4);
}

// A block of exactly size bytes from the file, or null.
unsigned char* readBlock(std::FILE* file, std::uint64_t size) {
  // Asks for at least one byte, because malloc(0) may return null, which would look like a failure
  // for an empty block.
  auto* block = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
  if (block == nullptr) return nullptr;
  if (!readExact(file, block, size)) {
    std::free(block);
    return nullptr;
  }
  return block;
}

}  // namespace

MeshPart::~MeshPart() { freeData(); }

void MeshPart::freeData() {
  std::free(vertices);
  std::free(indices);
  vertices = nullptr;
  indices = nullptr;
}

bool MeshPart::read(std::FILE* file) {
  freeData();
  attributes.clear();

  std::int64_t left = remainingBytes(file);
  std::uint32_t header[6];
  if (left < 24) return false;
  for (std::uint32_t& field : header) {
    if (!readU32(file, &field)) return false;
  }
  left -= 24;
  const auto [nVertices, nIndices, vSize, iSize, primitive, nAttributes] = header;

  // 64-bit products cannot overflow for 32-bit factors; each block must also
  // fit the 32-bit sizes the device buffers take.
  std::uint64_t attributeBytes = nAttributes * kAttributeBytes;
  std::uint64_t vertexBytes = std::uint64_t(nVertices) * vSize;
  std::uint64_t indexBytes = std::uint64_t(nIndices) * iSize;
  if (nIndices > 0 && iSize != 2 && iSize != 4) return false;
  if (vertexBytes > UINT32_MAX || indexBytes > UINT32_MAX) return false;
  // Checked before the blocks are allocated, so a damaged count cannot ask for more than the file
  // holds. 3 attributes, 1000 vertices of 32 bytes and 3000 indices of 2 need 60 + 32000 + 6000 =
  // 38060 bytes.
  if (attributeBytes + vertexBytes + indexBytes > std::uint64_t(left)) return false;

  for (std::uint32_t a = 0; a < nAttributes; a++) {
    unsigned char record[kAttributeBytes];
    if (!readExact(file, record, sizeof record)) {
      attributes.clear();
      return false;
    }
    VertexAttribute attribute;
    std::int32_t* fields = &attribute.semantic;
    for (int f = 0; f < 5; f++) fields[f] = static_cast<std::int32_t>(readLE32(record + 4 * f));
    attributes.add(attribute);
  }

  unsigned char* vertexBlock = readBlock(file, vertexBytes);
  unsigned char* indexBlock = nullptr;
  if (vertexBlock != nullptr && nIndices > 0) indexBlock = readBlock(file, indexBytes);
  // Inside this branch the index block is null in either case, so only the vertex block has to be
  // freed. A part without indices passes with a null index block.
  if (vertexBlock == nullptr || (nIndices > 0 && indexBlock == nullptr)) {
    std::free(vertexBlock);
    attributes.clear();
    return false;
  }

  vertices = vertexBlock;
  indices = indexBlock;
  vertexCount = nVertices;
  indexCount = nIndices;
  vertexSize = vSize;
  indexSize = iSize;
  primitiveType = primitive;
  return true;
}

bool MeshPart::write(std::FILE* file) const {
  const std::uint32_t header[6] = {vertexCount, indexCount,    vertexSize,
                                   indexSize,   primitiveType, attributes.getCount()};
  for (std::uint32_t field : header) {
    if (!writeU32(file, field)) return false;
  }
  for (const VertexAttribute& attribute : attributes) {
    const std::int32_t* fields = &attribute.semantic;
    for (int f = 0; f < 5; f++) {
      if (!writeU32(file, static_cast<std::uint32_t>(fields[f]))) return false;
    }
  }
  if (!writeExact(file, vertices, std::size_t(vertexCount) * vertexSize)) return false;
  return indexCount == 0 || writeExact(file, indices, std::size_t(indexCount) * indexSize);
}

Mesh::~Mesh() {
  for (MeshPart* part : parts) delete part;
}

MeshPart* Mesh::createPart() { return new MeshPart; }

bool Mesh::load(const char* path) {
  StdioFile file(path, "rb");
  return file && read(file.get());
}

bool Mesh::read(std::FILE* file) {
  const unsigned partsBefore = parts.getCount();
  std::uint32_t header = 0;
  std::uint32_t partCount = 0;
  bool ok = readU32(file, &header) && readU32(file, &partCount);
  // partCount is taken as read: one too large ends the loop when a part finds too few bytes left,
  // and the clean-up below then applies.
  for (std::uint32_t p = 0; ok && p < partCount; p++) {
    MeshPart* part = createPart();
    ok = part->read(file);
    if (ok) {
      parts.add(part);
    } else {
      delete part;
    }
  }
  if (!ok) {
    // Removes from the end, so the parts the mesh had before stay in place.
    while (parts.getCount() > partsBefore) {
      delete parts[parts.getCount() - 1];
      parts.removeAt(parts.getCount() - 1);
    }
  }
  return ok;
}

bool Mesh::save(const char* path) const {
  StdioFile file(path, "wb");
  if (!file) return false;
  bool ok = writeU32(file.get(), kHeaderWord) && writeU32(file.get(), parts.getCount());
  for (unsigned p = 0; ok && p < parts.getCount(); p++) ok = parts[p]->write(file.get());
  // close stands first so that it runs even after a failed write; buffered bytes may leave the
  // program only there, so its result counts too.
  ok = file.close() && ok;
  if (!ok) std::remove(path);
  return ok;
}
