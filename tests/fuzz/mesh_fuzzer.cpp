// Model files of any content: the reader either accepts them whole or
// refuses them and leaves the mesh as it was.
#include <cstdint>
#include <cstdio>

#include "demo/mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  Mesh mesh;
  if (mesh.read(file)) {
    for (MeshPart* part : mesh.parts) {
      // Touch every byte the counts claim, so a short block shows.
      volatile unsigned char sink = 0;
      std::size_t vertexBytes = std::size_t(part->vertexCount) * part->vertexSize;
      for (std::size_t i = 0; i < vertexBytes; i++) sink = sink + part->vertices[i];
      std::size_t indexBytes = part->indexCount ? std::size_t(part->indexCount) * part->indexSize : 0;
      for (std::size_t i = 0; i < indexBytes; i++) sink = sink + part->indices[i];
    }
  } else if (mesh.parts.getCount() != 0) {
    __builtin_trap();
  }
  std::fclose(file);
  return 0;
}
