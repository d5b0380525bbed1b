// D3D9Backend's texture table on the device: image textures created in the
// managed pool with every level uploaded, render targets in the default
// pool with the surfaces that setRenderTarget selects.
#include <cstdlib>
#include <cstring>

#include "framework/error_log.h"
#include "framework/globals.h"
#include "image/image_buffer.h"
#include "image/volume_buffer.h"
#include "render/d3d9_backend.h"

namespace {

// The packed shape of one 2D level (or one slice of a volume level): rows of
// pixels, or rows of 4x4 blocks for the block formats.
struct LevelShape {
  size_t rowBytes;
  size_t rows;
};

// Asking levelBytes for height 1 yields one row. Block formats round the height up: 10 pixels make
// (10 + 3) / 4 = 3 block rows, and a level 1 pixel high still makes 1.
LevelShape levelShape(int width, int height, int format) {
  LevelShape shape;
  shape.rowBytes = static_cast<size_t>(levelBytes(width, 1, 1, format));
  shape.rows = blockBytes(format) > 0 ? static_cast<size_t>((height + 3) / 4) : static_cast<size_t>(height);
  return shape;
}

// Copies `slices` packed slices into locked memory whose rows lie rowPitch
// and whose slices lie slicePitch apart: one copy when the pitches match.
// False, copying nothing, when the pitches cannot hold the rows.
bool copyLevel(const unsigned char* source, LevelShape shape, size_t slices, void* destination, size_t rowPitch,
               size_t slicePitch) {
  size_t sliceBytes = shape.rowBytes * shape.rows;
  // The slice pitch counts only with several slices, which is why the 2D callers can pass 0.
  if (rowPitch < shape.rowBytes || (slices > 1 && slicePitch < rowPitch * shape.rows)) return false;
  unsigned char* out = static_cast<unsigned char*>(destination);
  // Locked rows may be padded: three four-byte pixels take 12 bytes, and a pitch of 16 then forces
  // the row-by-row copy.
  if (rowPitch == shape.rowBytes && (slices == 1 || slicePitch == sliceBytes)) {
    std::memcpy(out, source, sliceBytes * slices);
    return true;
  }
  for (size_t slice = 0; slice < slices; slice++) {
    for (size_t row = 0; row < shape.rows; row++) {
      // The source has no padding, so its rows are numbered straight through the slices: with 4
      // rows per slice, row 1 of slice 2 is source row 9.
      std::memcpy(out + slice * slicePitch + row * rowPitch,
                  source + (slice * shape.rows + row) * shape.rowBytes, shape.rowBytes);
    }
  }
  return true;
}

// calloc leaves the entries null, so releaseTexture can skip a surface that was never obtained.
// The list must be freed with std::free.
IDirect3DSurface9** newSurfaceList(int count) {
  // NOLINTNEXTLINE(bugprone-sizeof-expression): the surface pointer is the element
  return static_cast<IDirect3DSurface9**>(std::calloc(static_cast<size_t>(count), sizeof(IDirect3DSurface9*)));
}

// Has to agree with the counts createRenderTarget gives to newSurfaceList, since releaseTexture
// walks the list by this number.
int surfaceCount(const TextureRecord& record) { return record.kind == KIND_CUBE ? 6 : 1; }

// Uploads every level an image holds into a 2D texture or one face of a
// cube texture. A level whose lock fails is skipped.
void uploadImage(IDirect3DTexture9* texture, ImageBuffer& image) {
  // The image decides how many levels are tried: the loop ends at the first level without pixels.
  for (int level = 0; image.getLevelPixels(level) != nullptr; level++) {
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(level, &locked, nullptr, 0)) || locked.pBits == nullptr) continue;
    LevelShape shape = levelShape(image.getWidth(level), image.getHeight(level), image.format);
    copyLevel(image.getLevelPixels(level), shape, 1, locked.pBits, static_cast<size_t>(locked.Pitch), 0);
    texture->UnlockRect(level);
  }
}

void uploadImage(IDirect3DCubeTexture9* texture, D3DCUBEMAP_FACES face, ImageBuffer& image) {
  for (int level = 0; image.getLevelPixels(level) != nullptr; level++) {
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(face, level, &locked, nullptr, 0)) || locked.pBits == nullptr) continue;
    LevelShape shape = levelShape(image.getWidth(level), image.getHeight(level), image.format);
    copyLevel(image.getLevelPixels(level), shape, 1, locked.pBits, static_cast<size_t>(locked.Pitch), 0);
    texture->UnlockRect(face, level);
  }
}

// Depth is read per level like width and height, because a volume's mip levels shrink in all three
// directions.
void uploadVolume(IDirect3DVolumeTexture9* texture, VolumeBuffer& volume) {
  for (int level = 0; volume.getLevelPixels(level) != nullptr; level++) {
    D3DLOCKED_BOX locked;
    if (FAILED(texture->LockBox(level, &locked, nullptr, 0)) || locked.pBits == nullptr) continue;
    LevelShape shape = levelShape(volume.getWidth(level), volume.getHeight(level), volume.format);
    copyLevel(volume.getLevelPixels(level), shape, static_cast<size_t>(volume.getDepth(level)), locked.pBits,
              static_cast<size_t>(locked.RowPitch), static_cast<size_t>(locked.SlicePitch));
    texture->UnlockBox(level);
  }
}

}  // namespace

// record.texture is set only on success; each failure is logged and leaves no device object
// behind.
bool D3D9Backend::createTexture(TextureRecord& record) {
  D3DFORMAT format = d3dFormatOf(record.format);
  if (record.kind == KIND_VOLUME) {
    VolumeBuffer* volume = record.volume();
    IDirect3DVolumeTexture9* texture = nullptr;
    if (format == D3DFMT_UNKNOWN ||
        FAILED(device->CreateVolumeTexture(volume->getWidth(0), volume->getHeight(0), volume->getDepth(0),
                                           volume->getMipLevelCount(), 0, format, D3DPOOL_MANAGED, &texture,
                                           nullptr)) ||
        texture == nullptr) {
      logError("Couldn't create volumetric texture");
      return false;
    }
    uploadVolume(texture, *volume);
    // The slot is untyped, and bindTexture and releaseTexture cast it back to
    // IDirect3DBaseTexture9, so it must be stored as that type.
    record.texture = static_cast<IDirect3DBaseTexture9*>(texture);
    return true;
  }

  // Image 0 sets the size and level count for the whole texture. A cube takes only the width,
  // since its faces are square.
  ImageBuffer* first = record.image(0);
  bool cube = record.kind == KIND_CUBE;
  const char* failure = cube ? "Couldn't create cubemap" : "Couldn't create texture";
  IDirect3DCubeTexture9* cubeTexture = nullptr;
  IDirect3DTexture9* flatTexture = nullptr;
  // Starts as a failure so that an unknown format, which reaches neither create call, takes the
  // same error path as a refused one.
  HRESULT result = E_FAIL;
  if (format != D3DFMT_UNKNOWN && cube) {
    result = device->CreateCubeTexture(first->getWidth(0), first->mipLevelCount, 0, format, D3DPOOL_MANAGED,
                                       &cubeTexture, nullptr);
  } else if (format != D3DFMT_UNKNOWN) {
    result = device->CreateTexture(first->getWidth(0), first->getHeight(0), first->mipLevelCount, 0, format,
                                   D3DPOOL_MANAGED, &flatTexture, nullptr);
  }
  IDirect3DBaseTexture9* texture = cube ? static_cast<IDirect3DBaseTexture9*>(cubeTexture)
                                        : static_cast<IDirect3DBaseTexture9*>(flatTexture);
  if (FAILED(result) || texture == nullptr) {
    logError(failure);
    return false;
  }

  // Widening must come before the upload, because uploadImage measures rows by the image's own
  // format: 64 pixels take 192 bytes as FORMAT_RGB8 but 256 as FORMAT_RGBA8. It changes the
  // record's image in place.
  for (int face = 0; face < (cube ? 6 : 1); face++) {
    ImageBuffer& image = *record.image(face);
    // The device's X8R8G8B8 texels are four bytes; a three-byte image that
    // cannot be widened would upload as garbage.
    if (image.format == FORMAT_RGB8 && !image.convert(FORMAT_RGBA8)) {
      // The record does not hold the texture yet, so this is the last chance to release it, along
      // with any faces already uploaded.
      texture->Release();
      logError(failure);
      return false;
    }
    if (cube) {
      // Faces 0 to 5 are the device's order: +X, -X, +Y, -Y, +Z, -Z.
      uploadImage(cubeTexture, static_cast<D3DCUBEMAP_FACES>(face), image);
    } else {
      uploadImage(flatTexture, image);
    }
  }
  record.texture = texture;
  return true;
}

// Serves both first creation and recreateRenderTargets. The texture slot and surface list are
// written only on success, so a target that cannot be made again keeps the released state
// releaseTexture gave it.
bool D3D9Backend::createRenderTarget(TextureRecord& record) {
  D3DFORMAT format = d3dFormatOf(record.format);
  // 0 asks for the full mip chain, so a 256 by 256 target gets 9 levels down to 1 by 1; 1 asks for
  // the top level alone.
  UINT levels = record.mipmapped ? 0 : 1;
  if (record.kind != KIND_2D) {
    IDirect3DCubeTexture9* cube = nullptr;
    if (FAILED(device->CreateCubeTexture(record.width, levels, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                         &cube, nullptr)) ||
        cube == nullptr) {
      return false;
    }
    IDirect3DSurface9** surfaces = newSurfaceList(6);
    for (int face = 0; face < 6; face++) {
      // Each call adds a reference that the list owns, apart from the cube's own. Only level 0 is
      // fetched, so rendering goes to the top level.
      cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surfaces[face]);
    }
    record.texture = static_cast<IDirect3DBaseTexture9*>(cube);
    record.images[0] = surfaces;
    return true;
  }

  // The size is read at each creation, so clientWidth and clientHeight must hold the new client
  // area before recreateRenderTargets runs. Cube targets have returned above and keep their size.
  if (record.followsWindowSize) {
    record.width = clientWidth;
    record.height = clientHeight;
  }
  IDirect3DSurface9** surfaces = newSurfaceList(1);
  if (record.isDepthTarget()) {
    // TRUE lets the device discard the contents when another depth surface is set, so they cannot
    // be relied on after switching away.
    if (FAILED(device->CreateDepthStencilSurface(record.width, record.height, format, D3DMULTISAMPLE_NONE, 0,
                                                 TRUE, &surfaces[0], nullptr)) ||
        surfaces[0] == nullptr) {
      std::free(surfaces);
      return false;
    }
    // A depth target is a bare surface with no texture behind it, so the slot gets the marker.
    record.texture = kNoDeviceTexture;
    record.images[0] = surfaces;
    return true;
  }
  IDirect3DTexture9* flat = nullptr;
  if (FAILED(device->CreateTexture(record.width, record.height, levels, D3DUSAGE_RENDERTARGET, format,
                                   D3DPOOL_DEFAULT, &flat, nullptr)) ||
      flat == nullptr) {
    std::free(surfaces);
    return false;
  }
  flat->GetSurfaceLevel(0, &surfaces[0]);
  record.texture = static_cast<IDirect3DBaseTexture9*>(flat);
  record.images[0] = surfaces;
  return true;
}

// Surfaces hold references of their own, so both they and the texture must be released before the
// memory goes. Releasing a render target twice is harmless: the second call finds a null list and
// the marker.
void D3D9Backend::releaseTexture(TextureRecord& record) {
  if (record.renderTarget) {
    auto** surfaces = static_cast<IDirect3DSurface9**>(record.images[0]);
    if (surfaces != nullptr) {
      for (int i = 0; i < surfaceCount(record); i++) {
        if (surfaces[i] != nullptr) surfaces[i]->Release();
      }
      std::free(surfaces);
      record.images[0] = nullptr;
    }
  }
  if (record.texture != nullptr && record.texture != kNoDeviceTexture) {
    static_cast<IDirect3DBaseTexture9*>(record.texture)->Release();
  }
  // A render target keeps its slot until it is made again; it holds no
  // device object meanwhile, so nothing can reach a released one.
  if (record.renderTarget) record.texture = kNoDeviceTexture;
}

// IDirect3DDevice9::Reset fails while a default-pool resource is alive, so this has to visit the
// whole table, bound or not.
void D3D9Backend::releaseRenderTargets() {
  for (unsigned slot = 0; slot < textures.getCount(); slot++) {
    TextureRecord& record = textures[slot];
    if (record.inUse() && record.renderTarget) releaseTexture(record);
  }
}

// A target that fails here is not dropped: bindTexture then leaves its unit empty and
// targetSurface returns null, until a later pass succeeds.
void D3D9Backend::recreateRenderTargets() {
  for (unsigned slot = 0; slot < textures.getCount(); slot++) {
    TextureRecord& record = textures[slot];
    if (record.inUse() && record.renderTarget) createRenderTarget(record);
  }
}
