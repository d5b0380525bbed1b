#include "demo/mesh.h"

#include <cstdlib>
#include <cstring>
#include <sys/types.h>

namespace {

constexpr std::uint32_t kHeaderWord = 1;  // format version; readers ignore it
constexpr std::uint64_t kAttributeBytes = sizeof(VertexAttribute);

std::uint32_t decodeU32(const unsigned char* b) {
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
         std::uint32_t(b[3]) << 24;
}

void encodeU32(unsigned char* b, std::uint32_t v) {
  b[0] = static_cast<unsigned char>(v);
  b[1] = static_cast<unsigned char>(v >> 8);
  b[2] = static_cast<unsigned char>(v >> 16);
  b[3] = static_cast<unsigned char>(v >> 24);
}

bool readU32(std::FILE* file, std::uint32_t* value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, file) != 4) return false;
  *value = decodeU32(b);
  return true;
}

bool writeU32(std::FILE* file, std::uint32_t value) {
  unsigned char b[4];
  encodeU32(b, value);
  return std::fwrite(b, 1, 4, file) == 4;
}

// Bytes between the current position and the end of the file, or -1.
std::int64_t remainingBytes(std::FILE* file) {
  off_t here = ftello(file);
  if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
  off_t end = ftello(file);
  if (end < 0 || fseeko(file, here, SEEK_SET) != 0) return -1;
  return end - here;
}

// A block of exactly size bytes from the file, or null.
unsigned char* readBlock(std::FILE* file, std::uint64_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
  if (block == nullptr) return nullptr;
  if (std::fread(block, 1, size, file) != size) {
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
  if (attributeBytes + vertexBytes + indexBytes > std::uint64_t(left)) return false;

  for (std::uint32_t a = 0; a < nAttributes; a++) {
    unsigned char record[kAttributeBytes];
    if (std::fread(record, 1, sizeof record, file) != sizeof record) {
      attributes.clear();
      return false;
    }
    VertexAttribute attribute;
    std::int32_t* fields = &attribute.semantic;
    for (int f = 0; f < 5; f++) fields[f] = static_cast<std::int32_t>(decodeU32(record + 4 * f));
    attributes.add(attribute);
  }

  unsigned char* vertexBlock = readBlock(file, vertexBytes);
  unsigned char* indexBlock = nullptr;
  if (vertexBlock != nullptr && nIndices > 0) indexBlock = readBlock(file, indexBytes);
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
  std::size_t vertexBytes = std::size_t(vertexCount) * vertexSize;
  if (vertexBytes > 0 && std::fwrite(vertices, 1, vertexBytes, file) != vertexBytes) return false;
  if (indexCount > 0) {
    std::size_t indexBytes = std::size_t(indexCount) * indexSize;
    if (std::fwrite(indices, 1, indexBytes, file) != indexBytes) return false;
  }
  return true;
}

Mesh::~Mesh() {
  for (MeshPart* part : parts) delete part;
}

MeshPart* Mesh::createPart() { return new MeshPart; }

bool Mesh::load(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;

  const unsigned partsBefore = parts.getCount();
  std::uint32_t header = 0;
  std::uint32_t partCount = 0;
  bool ok = readU32(file, &header) && readU32(file, &partCount);
  for (std::uint32_t p = 0; ok && p < partCount; p++) {
    MeshPart* part = createPart();
    ok = part->read(file);
    if (ok) {
      parts.add(part);
    } else {
      delete part;
    }
  }
  std::fclose(file);

  if (!ok) {
    while (parts.getCount() > partsBefore) {
      delete parts[parts.getCount() - 1];
      parts.removeAt(parts.getCount() - 1);
    }
  }
  return ok;
}

bool Mesh::save(const char* path) const {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = writeU32(file, kHeaderWord) && writeU32(file, parts.getCount());
  for (unsigned p = 0; ok && p < parts.getCount(); p++) ok = parts[p]->write(file);
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) std::remove(path);
  return ok;
}
