// The device side of the scene's mesh: each part copies its vertices and
// indices into managed-pool device buffers, builds a vertex declaration
// from its attribute list and draws itself as a triangle list.
//
// The caller sets textures, shader and the rest of the state through the
// renderer's apply() before drawing. The CPU copies stay in the parts, so a
// new device (after a fullscreen switch) can be given the mesh again.
#pragma once

#include "demo/mesh.h"
#include "platform/d3d9/d3d9.h"
#include "render/vertex_element.h"

class DeviceMeshPart : public MeshPart {
 public:
  // The buffers must have been released (releaseBuffers) before the part
  // goes.
  ~DeviceMeshPart() override = default;

  // False when the device refuses a buffer or the declaration, or a lock;
  // such a part holds no device objects and draws nothing.
  bool uploadBuffers(IDirect3DDevice9* device);
  void releaseBuffers();
  void draw(IDirect3DDevice9* device);

  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  IDirect3DIndexBuffer9* indexBuffer = nullptr;  // null for a part without indices
  IDirect3DVertexDeclaration9* vertexDeclaration = nullptr;
};

class DeviceMesh : public Mesh {
 public:
  // The parts that load() reads become DeviceMeshParts.
  MeshPart* createPart() override;

  // Every part in order; true when every part was uploaded.
  bool uploadBuffers(IDirect3DDevice9* device);
  void releaseBuffers();
  void draw(IDirect3DDevice9* device);
  DeviceMeshPart* getPart(unsigned index) { return static_cast<DeviceMeshPart*>(parts[index]); }
};
