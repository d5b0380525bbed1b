/*
 * Puts each mesh part's CPU-side vertices and indices into device buffers and draws them as
 * triangle lists. An upload first drops what the part held, then makes the vertex buffer, the
 * index buffer if there are indices, and the declaration, stopping at the first failure. Drawing
 * relies on the pointers this leaves behind: null ones mean the part is skipped. The mesh-level
 * methods just pass the call to every part.
 */
#include "demo/device_mesh.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Copies size bytes into a freshly created buffer; false when it cannot be
// locked.
template <typename Buffer>
bool fill(Buffer* buffer, const unsigned char* bytes, size_t size) {
  // Offset and size 0 lock the whole buffer, so size must not exceed what it was created with.
  void* memory = nullptr;
  if (FAILED(buffer->Lock(0, 0, &memory, 0)) || memory == nullptr) return false;
  std::memcpy(memory, bytes, size);
  buffer->Unlock();
  return true;
}

}  // namespace

// Releasing first lets this be called again without leaking the earlier objects.
bool DeviceMeshPart::uploadBuffers(IDirect3DDevice9* device) {
  releaseBuffers();
  // Multiplied in 64 bits so that a product too large for the UINT the device takes is refused
  // below instead of wrapping to a small size.
  uint64_t vertexBytes = uint64_t{vertexCount} * vertexSize;
  uint64_t indexBytes = uint64_t{indexCount} * indexSize;
  bool uploaded = vertexBytes <= UINT32_MAX && indexBytes <= UINT32_MAX;

  if (uploaded) {
    uploaded = SUCCEEDED(device->CreateVertexBuffer(static_cast<UINT>(vertexBytes), D3DUSAGE_WRITEONLY, 0,
                                                    D3DPOOL_MANAGED, &vertexBuffer, nullptr)) &&
               vertexBuffer != nullptr && fill(vertexBuffer, vertices, vertexBytes);
  }
  if (uploaded && indices != nullptr) {
    // Any index size other than 2 is taken as 32-bit.
    D3DFORMAT format = indexSize == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
    uploaded = SUCCEEDED(device->CreateIndexBuffer(static_cast<UINT>(indexBytes), D3DUSAGE_WRITEONLY, format,
                                                   D3DPOOL_MANAGED, &indexBuffer, nullptr)) &&
               indexBuffer != nullptr && fill(indexBuffer, indices, indexBytes);
  }
  if (uploaded) {
    std::vector<D3DVERTEXELEMENT9> elements;
    for (const VertexAttribute& attribute : attributes) elements.push_back(vertexElementOf(attribute));
    // Direct3D finds the end of the element array by this terminator, as no count is passed.
    elements.push_back(D3DDECL_END());
    uploaded = SUCCEEDED(device->CreateVertexDeclaration(elements.data(), &vertexDeclaration)) &&
               vertexDeclaration != nullptr;
  }
  // A part the device refused in any way holds nothing, so draw() skips it.
  if (!uploaded) releaseBuffers();
  return uploaded;
}

void DeviceMeshPart::releaseBuffers() {
  if (vertexBuffer != nullptr) vertexBuffer->Release();
  if (indexBuffer != nullptr) indexBuffer->Release();
  if (vertexDeclaration != nullptr) vertexDeclaration->Release();
  vertexBuffer = nullptr;
  indexBuffer = nullptr;
  vertexDeclaration = nullptr;
}

void DeviceMeshPart::draw(IDirect3DDevice9* device) {
  if (vertexBuffer == nullptr || vertexDeclaration == nullptr) return;
  // Only triangle lists are drawn; other primitive types draw nothing.
  UINT primitives = 0;
  // 36 indices make 12 triangles; without indices, 36 vertices do.
  if (primitiveType == 0) primitives = indexCount > 0 ? indexCount / 3 : vertexCount / 3;
  device->SetVertexDeclaration(vertexDeclaration);
  if (indexCount > 0) {
    if (indexBuffer == nullptr) return;
    device->SetIndices(indexBuffer);
    device->SetStreamSource(0, vertexBuffer, 0, vertexSize);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount, 0, primitives);
  } else {
    device->SetStreamSource(0, vertexBuffer, 0, vertexSize);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, primitives);
  }
}

// getPart() casts to DeviceMeshPart unchecked, which holds because parts are created here.
MeshPart* DeviceMesh::createPart() { return new DeviceMeshPart; }

bool DeviceMesh::uploadBuffers(IDirect3DDevice9* device) {
  bool all = true;
  // The upload stands before && so that a failed part does not keep the later ones from being
  // uploaded.
  for (unsigned i = 0; i < parts.getCount(); i++) all = getPart(i)->uploadBuffers(device) && all;
  return all;
}

void DeviceMesh::releaseBuffers() {
  for (unsigned i = 0; i < parts.getCount(); i++) getPart(i)->releaseBuffers();
}

void DeviceMesh::draw(IDirect3DDevice9* device) {
  for (unsigned i = 0; i < parts.getCount(); i++) getPart(i)->draw(device);
}
