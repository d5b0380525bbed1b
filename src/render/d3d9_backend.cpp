// D3D9Backend construction and destruction, the named constants with the
// device's own codes, and the PixelFormat to device format table.
#include "render/d3d9_backend.h"

#include <algorithm>

#include "image/pixel_format.h"

// Callers must use these names and not literal numbers: D3DBLEND_ZERO is 1 and D3DBLEND_ONE is 2.
// The members belong to RenderBackend itself, so a program can link only one set of definitions.
const int RenderBackend::ZERO = D3DBLEND_ZERO;
const int RenderBackend::ONE = D3DBLEND_ONE;
const int RenderBackend::SRC_COLOR = D3DBLEND_SRCCOLOR;
const int RenderBackend::ONE_MINUS_SRC_COLOR = D3DBLEND_INVSRCCOLOR;
const int RenderBackend::DST_COLOR = D3DBLEND_DESTCOLOR;
const int RenderBackend::ONE_MINUS_DST_COLOR = D3DBLEND_INVDESTCOLOR;
const int RenderBackend::SRC_ALPHA = D3DBLEND_SRCALPHA;
const int RenderBackend::ONE_MINUS_SRC_ALPHA = D3DBLEND_INVSRCALPHA;
const int RenderBackend::DST_ALPHA = D3DBLEND_DESTALPHA;
const int RenderBackend::ONE_MINUS_DST_ALPHA = D3DBLEND_INVDESTALPHA;
const int RenderBackend::SRC_ALPHA_SATURATE = D3DBLEND_SRCALPHASAT;

// BM_SUBTRACT is source minus destination and BM_REVERSE_SUBTRACT is destination minus source.
const int RenderBackend::BM_ADD = D3DBLENDOP_ADD;
const int RenderBackend::BM_SUBTRACT = D3DBLENDOP_SUBTRACT;
const int RenderBackend::BM_REVERSE_SUBTRACT = D3DBLENDOP_REVSUBTRACT;
const int RenderBackend::BM_MIN = D3DBLENDOP_MIN;
const int RenderBackend::BM_MAX = D3DBLENDOP_MAX;

// The comparison codes run from 1 (never) to 8 (always), so 0 is not a valid depth function.
const int RenderBackend::NEVER = D3DCMP_NEVER;
const int RenderBackend::LESS = D3DCMP_LESS;
const int RenderBackend::EQUAL = D3DCMP_EQUAL;
const int RenderBackend::LEQUAL = D3DCMP_LESSEQUAL;
const int RenderBackend::GREATER = D3DCMP_GREATER;
const int RenderBackend::NOTEQUAL = D3DCMP_NOTEQUAL;
const int RenderBackend::GEQUAL = D3DCMP_GREATEREQUAL;
const int RenderBackend::ALWAYS = D3DCMP_ALWAYS;

namespace {

// Only the address matters: it is non-null and differs from that of every real texture object.
char noDeviceTextureMarker;

// Indexed directly by the PixelFormat value, so the rows must keep the order of that enumeration.
// The three-channel 16-bit and 32-bit formats map to D3DFMT_UNKNOWN because Direct3D 9 has no such
// layouts.
const D3DFORMAT kDeviceFormats[] = {
    D3DFMT_UNKNOWN,        // FORMAT_NONE
    D3DFMT_L8,             // FORMAT_I8
    D3DFMT_X8R8G8B8,       // FORMAT_RGB8, expanded to four bytes on upload
    D3DFMT_A8R8G8B8,       // FORMAT_RGBA8
    D3DFMT_L16,            // FORMAT_I16
    D3DFMT_G16R16,         // FORMAT_RG16
    D3DFMT_UNKNOWN,        // FORMAT_RGB16
    D3DFMT_A16B16G16R16,   // FORMAT_RGBA16
    D3DFMT_R16F,           // FORMAT_I16F
    D3DFMT_G16R16F,        // FORMAT_RG16F
    D3DFMT_UNKNOWN,        // FORMAT_RGB16F
    D3DFMT_A16B16G16R16F,  // FORMAT_RGBA16F
    D3DFMT_R32F,           // FORMAT_I32F
    D3DFMT_G32R32F,        // FORMAT_RG32F
    D3DFMT_UNKNOWN,        // FORMAT_RGB32F
    D3DFMT_A32B32G32R32F,  // FORMAT_RGBA32F
    D3DFMT_R5G6B5,         // FORMAT_RGB565
    D3DFMT_DXT1,           // FORMAT_DXT1
    D3DFMT_DXT3,           // FORMAT_DXT3
    D3DFMT_DXT5,           // FORMAT_DXT5
    D3DFMT_D16,            // FORMAT_D16
    D3DFMT_D24X8,          // FORMAT_D24
};
// Catches a format added without a row, but not two rows swapped.
static_assert(sizeof(kDeviceFormats) / sizeof(kDeviceFormats[0]) == kLastFormat + 1);

}  // namespace

void* const kNoDeviceTexture = &noDeviceTextureMarker;

// The range check comes before the lookup, so -1 or kLastFormat + 1 never reads outside the table.
// D3DFMT_UNKNOWN therefore means either a bad value or a format the device lacks.
D3DFORMAT d3dFormatOf(int pixelFormat) {
  if (pixelFormat < 0 || pixelFormat > kLastFormat) return D3DFMT_UNKNOWN;
  return kDeviceFormats[pixelFormat];
}

// The member device is set before the body runs, since acquireDefaultSurfaces takes no arguments
// and has only the member to work with.
D3D9Backend::D3D9Backend(const D3DCAPS9& caps, IDirect3DDevice9* device) : device(device) {
  rgbOrder = false;  // the device's 8-bit colour formats keep blue first
  textureUnitCount = std::min<int>(static_cast<int>(caps.MaxSimultaneousTextures), kMaxTextureUnits);
  // Setters skip calls that match this mirror, so it has to agree with the device; createDevice
  // applies the default states just before constructing the backend.
  resetCurrentState();
  acquireDefaultSurfaces();
}

D3D9Backend::~D3D9Backend() { releaseDefaultSurfaces(); }
