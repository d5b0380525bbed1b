// Direct3D 9 stand-in: the device the renderer draws with, over OpenGL 4.5
// core (through libepoxy, on the SDL window behind an HWND).
//
// What it implements:
//  - Direct3DCreate9 and IDirect3D9 (one adapter, the HAL device type),
//    GetDeviceCaps with what the OpenGL device really supports (vertex and
//    pixel shader 3.0 profiles, 8 texture stages with their textures; the
//    shader programs may sample 16 units).
//  - IDirect3DDevice9 as declared in d3d9_interfaces.h: the device renders
//    into its own back buffer (a framebuffer object of the present
//    parameters' size, colour and automatic depth format); Present copies it
//    to the window and keeps it as the front buffer that GetFrontBufferData
//    reads. Presenting never waits for the vertical retrace.
//  - Direct3D 9's conventions: depth range 0..1, row 0 at the top of render
//    targets, textures, cube faces and captures; pixel centres at integer
//    coordinates; D3DCULL_CCW culls triangles that are counter-clockwise on
//    screen; SetRenderTarget resets the viewport to the whole target; Clear
//    writes every channel and depth whatever the write masks, within the
//    viewport; an edge through pixel centres keeps its top and left rows.
//  - Textures (2D, cube, volume) in the managed and default pools in the
//    formats A8R8G8B8, X8R8G8B8, A8B8G8R8, X8B8G8R8, R5G6B5, X1R5G5B5,
//    A1R5G5B5, A4R4G4B4, L8, A8, A8L8, L16, G16R16, A16B16G16R16, R16F,
//    G16R16F, A16B16G16R16F, R32F, G32R32F, A32B32G32R32F, DXT1 to DXT5;
//    missing channels read as 1. Where the driver renders in software
//    (llvmpipe, softpipe: it decodes a DXT texel at every fetch), DXT
//    textures are kept decoded as 8-bit RGBA, which samples the same texels
//    (d3d9SetBlockTextureStorage). Locks hand out a CPU copy of the level
//    (tightly packed: the pitch is the row size, a DXT row being a row of
//    4x4 blocks); the unlock uploads it. Managed resources keep their copy.
//  - Render targets are textures with D3DUSAGE_RENDERTARGET; depth-stencil
//    surfaces in D16, D24X8, D24S8, D32 and D32F_LOCKABLE. Default-pool
//    objects must be released before Reset, which fails otherwise; after a
//    Reset every device state is back at its default. A back buffer the
//    device cannot hold (more than 16384 pixels a side or a gigabyte, or
//    the driver out of memory) fails the Reset with D3DERR_OUTOFVIDEOMEMORY
//    and keeps the old one; Present returns D3DERR_DEVICELOST, showing
//    nothing, while the window itself is that large.
//  - Vertex and index buffers, vertex declarations and FVF codes; usages map
//    to the attribute locations of shader_blob.h.
//  - Vertex and pixel shaders from shader blobs (shader_blob.h), built as
//    separable programs and bound independently; the float constant
//    register files are device state.
//  - Fixed function, where no shader is bound on a stage: World x View x
//    Projection (or pre-transformed D3DFVF_XYZRHW vertices), the vertex's
//    diffuse colour (white when the vertex has none), texture stages with
//    Direct3D's operations and arguments (a stage without a texture reads
//    it as white), alpha test. Lighting is not emulated: D3DRS_LIGHTING is
//    accepted and ignored, and colours come from the vertices.
//
// What it does not implement: multisampling (refused), more than one
// simultaneous render target, scissor rectangles, fog, texture coordinate
// transforms, user clip planes, point sprites, flat shading, anisotropic
// filtering (taken as linear), sRGB conversion. States for these are kept
// and read back but change nothing.
//
// Diagnostics: OpenGL errors reported through KHR_debug are counted and
// printed to standard error, and abort a debug build; d3d9GlErrorCount
// lets tests require none. Out-of-memory reports are printed only: the
// device answers them itself.
// d3d9LiveObjectCount counts every object this layer has handed out and not
// yet freed, so tests can check that each Release frees its OpenGL objects.
#pragma once

#include "platform/d3d9/d3d9_caps.h"
#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3d9/d3d9_types.h"

// The Direct3D object, or null when SDKVersion is not one this layer speaks.
IDirect3D9* Direct3DCreate9(UINT SDKVersion);

// Objects (Direct3D object, devices, resources, shaders, declarations)
// created and not yet freed.
int d3d9LiveObjectCount();

// OpenGL errors reported by the driver since the process started.
int d3d9GlErrorCount();

// The last call that failed with D3DERR_INVALIDCALL and why ("SetTexture:
// an index ... is out of range"); "" before the first. Debug builds also
// print each on standard error.
const char* d3d9LastInvalidCall();
// Why the last CreateDevice failed, in words for the user (what OpenGL the
// device needs and what the driver offers); empty when it succeeded or the
// cause is not known.
const char* d3d9DeviceFailureText();

// How the devices keep the DXT textures created from then on: decoded as
// 8-bit RGBA (four or eight times the memory of the blocks) where the
// driver renders in software and compressed elsewhere (the default,
// BlockTextureStorage::ByDriver), or always one way.
enum class BlockTextureStorage { ByDriver, Compressed, Decoded };
void d3d9SetBlockTextureStorage(BlockTextureStorage storage);
