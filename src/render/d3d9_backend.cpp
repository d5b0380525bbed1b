// D3D9Backend construction and destruction, the check that the renderer's
// named constants are the device's codes, and the PixelFormat to device
// format table.
#include "render/d3d9_backend.h"

#include <algorithm>

#include "image/pixel_format.h"

namespace {

// The renderer's names carry the device's own codes.
constexpr bool sameCode(int name, int code) { return name == code; }

// setBlending hands its src and dst straight to D3DRS_SRCBLEND and D3DRS_DESTBLEND, so each factor
// name must hold the device's value. A mismatch stops the build here instead of drawing with a
// wrong factor.
static_assert(sameCode(RenderBackend::ZERO, D3DBLEND_ZERO));
static_assert(sameCode(RenderBackend::ONE, D3DBLEND_ONE));
static_assert(sameCode(RenderBackend::SRC_COLOR, D3DBLEND_SRCCOLOR));
static_assert(sameCode(RenderBackend::ONE_MINUS_SRC_COLOR, D3DBLEND_INVSRCCOLOR));
static_assert(sameCode(RenderBackend::DST_COLOR, D3DBLEND_DESTCOLOR));
static_assert(sameCode(RenderBackend::ONE_MINUS_DST_COLOR, D3DBLEND_INVDESTCOLOR));
static_assert(sameCode(RenderBackend::SRC_ALPHA, D3DBLEND_SRCALPHA));
static_assert(sameCode(RenderBackend::ONE_MINUS_SRC_ALPHA, D3DBLEND_INVSRCALPHA));
static_assert(sameCode(RenderBackend::DST_ALPHA, D3DBLEND_DESTALPHA));
static_assert(sameCode(RenderBackend::ONE_MINUS_DST_ALPHA, D3DBLEND_INVDESTALPHA));
static_assert(sameCode(RenderBackend::SRC_ALPHA_SATURATE, D3DBLEND_SRCALPHASAT));
// Blend operations go untranslated to D3DRS_BLENDOP as setBlending's mode.
static_assert(sameCode(RenderBackend::BM_ADD, D3DBLENDOP_ADD));
static_assert(sameCode(RenderBackend::BM_SUBTRACT, D3DBLENDOP_SUBTRACT));
static_assert(sameCode(RenderBackend::BM_REVERSE_SUBTRACT, D3DBLENDOP_REVSUBTRACT));
static_assert(sameCode(RenderBackend::BM_MIN, D3DBLENDOP_MIN));
static_assert(sameCode(RenderBackend::BM_MAX, D3DBLENDOP_MAX));
// Comparisons go untranslated to D3DRS_ZFUNC. The extra value -1, no depth test, is no device
// code, and setDepthFunc handles it before that call.
static_assert(sameCode(RenderBackend::NEVER, D3DCMP_NEVER));
static_assert(sameCode(RenderBackend::LESS, D3DCMP_LESS));
static_assert(sameCode(RenderBackend::EQUAL, D3DCMP_EQUAL));
static_assert(sameCode(RenderBackend::LEQUAL, D3DCMP_LESSEQUAL));
static_assert(sameCode(RenderBackend::GREATER, D3DCMP_GREATER));
static_assert(sameCode(RenderBackend::NOTEQUAL, D3DCMP_NOTEQUAL));
static_assert(sameCode(RenderBackend::GEQUAL, D3DCMP_GREATEREQUAL));
static_assert(sameCode(RenderBackend::ALWAYS, D3DCMP_ALWAYS));

}  // namespace

namespace {

// Only the address matters: it is unique and not null, so a slot holding it differs from an empty
// slot and from a real texture.
char noDeviceTextureMarker;

// Indexed by PixelFormat value, so the rows must keep that enumeration's order. A D3DFMT_UNKNOWN
// row makes createTexture fail without asking the device.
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
// Catches a missing or surplus row when a PixelFormat is added, but not two rows swapped.
static_assert(sizeof(kDeviceFormats) / sizeof(kDeviceFormats[0]) == kLastFormat + 1);

}  // namespace

// bindTexture and releaseTexture compare with this before they treat a texture slot as an
// interface pointer.
void* const kNoDeviceTexture = &noDeviceTextureMarker;

// The value indexes the table directly, so both ends are checked: -1 and kLastFormat + 1 give
// D3DFMT_UNKNOWN, kLastFormat gives the last row.
D3DFORMAT d3dFormatOf(int pixelFormat) {
  if (pixelFormat < 0 || pixelFormat > kLastFormat) return D3DFMT_UNKNOWN;
  return kDeviceFormats[pixelFormat];
}

D3D9Backend::D3D9Backend(const D3DCAPS9& caps, IDirect3DDevice9* target) : device(target) {
  rgbOrder = kRgbOrder;
  // The smaller of the two counts wins, and setTextureUnit accepts units below it.
  textureUnitCount = std::min<int>(static_cast<int>(caps.MaxSimultaneousTextures), kMaxTextureUnits);
  resetCurrentState();
  acquireDefaultSurfaces();
}

// The device must still exist here. An earlier releaseDefaultSurfaces does no harm, since it
// leaves both pointers null.
D3D9Backend::~D3D9Backend() { releaseDefaultSurfaces(); }
