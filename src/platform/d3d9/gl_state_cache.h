// What OpenGL currently holds of a device's state.
//
// The device keeps Direct3D's state in its own members and brings OpenGL in
// line with it lazily, before a clear or a draw (the apply steps of
// gl_device_draw.cpp). This is the other half: which parts of OpenGL may
// differ from the device state, and what OpenGL has bound. The rules:
//  - a setter that changes device state invalidates the parts it affects;
//  - an apply step brings a stale part in line, then marks it current;
//  - code that changes OpenGL outside the apply steps (Clear, Present)
//    invalidates what it touched;
//  - creation and Reset invalidate every part.
// Textures, programs and the vertex layout are not flagged: their apply
// steps compare what is bound here with what the device state asks for.
#pragma once

#include <epoxy/gl.h>

#include "platform/d3d9/gl_resources.h"
#include "platform/d3d9/ref_counted.h"

namespace d3d9gl {

constexpr int kMaxSamplers = 16;

class GlStateCache {
 public:
  enum Part : unsigned {
    kRenderStates = 1u << 0,       // depth, blend, cull, fill, stencil, bias, masks
    kFramebuffer = 1u << 1,        // the render target and depth attachments
    kFixedBlock = 1u << 2,         // the fixed-function uniform block
    kDeviceBlock = 1u << 3,        // the viewport and the device-state block
    kStreams = 1u << 4,            // vertex buffer and index buffer bindings
    kFixedPixelProgram = 1u << 5,  // the fixed-function pixel program's key
    kSamplers = 1u << 6,           // every sampler object
    kAll = (1u << 7) - 1,
  };

  void invalidate(unsigned parts) {
    stale_ |= parts & ~kSamplers;
    if (parts & kSamplers)
      for (bool& s : samplerStale_) s = true;
  }
  void invalidateSampler(int unit) { samplerStale_[unit] = true; }
  bool stale(Part part) const { return (stale_ & part) != 0; }
  bool samplerStale(int unit) const { return samplerStale_[unit]; }
  void markCurrent(Part part) { stale_ &= ~part; }
  void markSamplerCurrent(int unit) { samplerStale_[unit] = false; }

  // What OpenGL has bound.
  unsigned long long boundTextures[kMaxSamplers] = {};  // TextureStorage ids, 0 for none
  GLuint vertexProgram = 0, pixelProgram = 0;           // in the pipeline
  GLuint fixedPixelProgram = 0;                         // for the current fixed-function key
  Ref<GlVertexDeclaration> declaration;                 // the vertex array's attribute layout
  DWORD enabledAttributes = 0;                          // bit per attribute location

 private:
  unsigned stale_ = kAll;
  bool samplerStale_[kMaxSamplers] = {};
};

}  // namespace d3d9gl
