// The device-independent half of the renderer: the two resource tables, the
// add and load operations that fill them, and the pending/current state.
#include "render/render_backend.h"

#include <cassert>

#include "framework/error_log.h"
#include "image/image_buffer.h"
#include "image/volume_buffer.h"
#include "render/render_messages.h"
#include "util/file_problem.h"
#include "util/text_buffer.h"

namespace {

// The two tables mark a free slot differently, by an empty texture pointer or by a flag; these
// overloads let the templates below serve both.
bool isInUse(const TextureRecord& record) { return record.inUse(); }
bool isInUse(const ShaderRecord& record) { return record.inUse; }

// Into the lowest free slot, or a new one when every slot is in use.
template <typename Record>
int insertRecord(GrowableArray<Record>& table, const Record& record) {
  // A record that does not count as in use would leave its slot looking free, and the next
  // insertion would overwrite it.
  assert(isInUse(record));
  unsigned slot = 0;
  while (slot < table.getCount() && isInUse(table[slot])) slot++;
  // With slots 0 and 2 in use and 1 free, the search stops at 1; with all three in use it ends at
  // 3, the count, and the table grows.
  if (slot == table.getCount()) return static_cast<int>(table.add(record));
  table[slot] = record;
  return static_cast<int>(slot);
}

// The record behind a handle; null for a negative handle, a free slot or a
// handle outside the table (a caller's mistake, asserted).
template <typename Record>
Record* findRecord(GrowableArray<Record>& table, int handle) {
  // Negative handles are legitimate values such as "none", so they leave before the cast to
  // unsigned would turn them into huge indices and trip the assert.
  if (handle < 0) return nullptr;
  assert(static_cast<unsigned>(handle) < table.getCount());
  // Repeats the asserted condition for builds in which assert compiles to nothing.
  if (static_cast<unsigned>(handle) >= table.getCount()) return nullptr;
  Record& record = table[static_cast<unsigned>(handle)];
  return isInUse(record) ? &record : nullptr;
}

}  // namespace

void logCouldNotLoad(const char* path) {
  TextBuffer message("Couldn't load \"");
  message.append(path);
  message.append("\": ");
  message.append(describeFileProblem(path).c_str());
  logError(message.getData());
}

bool readTextureImage(ImageBuffer& image, const char* path, unsigned flags, bool rgbOrder) {
  // A height map gets its levels after the normal-map conversion.
  MipmapMode mipmapMode = (flags & TEX_NORMALMAP) ? MIPMAPS_RESERVE : MIPMAPS_BUILD;
  return image.load(path, rgbOrder, mipmapMode);
}

bool prepareTextureImage(ImageBuffer& image, unsigned flags, bool rgbOrder) {
  if (!(flags & TEX_NORMALMAP)) return true;
  // The normal map is made from a single height channel, so a colour image is reduced to gray
  // first.
  if (image.format != FORMAT_I8) image.toGrayscale(rgbOrder, false);
  // A height map in a format the conversion refuses would otherwise be
  // uploaded as it is and shade as garbage.
  if (!image.toNormalMap(rgbOrder, (flags & TEX_HEIGHT_IN_ALPHA) != 0)) return false;
  // The smaller levels have to come from the finished normals, not from the heights, so this stays
  // after the conversion.
  image.buildMipmaps();
  return true;
}

// Takes ownership at once: each failure path deletes the image, and a caller must not touch it
// after TEXTURE_NONE comes back. The conversion runs first because it can change the format and
// the level count that the record copies.
TextureHandle RenderBackend::addTexture(ImageBuffer* image, unsigned flags) {
  assert(image != nullptr);
  if (!prepareTextureImage(*image, flags, rgbOrder)) {
    logError("Couldn't make a normal map");
    delete image;
    return TEXTURE_NONE;
  }

  TextureRecord record;
  record.kind = KIND_2D;
  record.width = image->getWidth(0);
  record.height = image->getHeight(0);
  record.depth = 1;
  record.format = image->format;
  record.images[0] = image;
  record.mipmapped = image->mipLevelCount > 1;
  record.nearest = (flags & TEX_NEAREST) != 0;
  record.clampU = (flags & TEX_CLAMP_U) != 0;
  record.clampV = (flags & TEX_CLAMP_V) != 0;
  // Has to leave record.texture non-null on success, since that pointer is what marks the slot as
  // used on insertion.
  if (!createTexture(record)) {
    delete image;
    return TEXTURE_NONE;
  }
  return insertTexture(record);
}

TextureHandle RenderBackend::loadTexture(const char* path, unsigned flags) {
  ImageBuffer* image = new ImageBuffer;
  if (!readTextureImage(*image, path, flags, rgbOrder)) {
    logCouldNotLoad(path);
    delete image;
    return TEXTURE_NONE;
  }
  // From here addTexture owns the image and deletes it on failure, so nothing is left to free.
  return addTexture(image, flags);
}

TextureHandle RenderBackend::addCubemap(ImageBuffer* faces[6]) {
  for (int face = 1; face < 6; face++) {
    assert(faces[face] != nullptr);
    assert(faces[face]->width == faces[0]->width && faces[face]->height == faces[0]->height);
    assert(faces[face]->format == faces[0]->format);
    assert(faces[face]->mipLevelCount == faces[0]->mipLevelCount);
  }
  TextureRecord record;
  record.kind = KIND_CUBE;
  record.width = faces[0]->getWidth(0);
  record.height = faces[0]->getHeight(0);
  record.depth = 1;
  record.format = faces[0]->format;
  record.mipmapped = faces[0]->mipLevelCount > 1;
  for (int face = 0; face < 6; face++) record.images[face] = faces[face];
  // Cube maps are sampled by direction; clamping keeps the face seams free
  // of texels from the opposite edge.
  record.clampU = record.clampV = true;
  // Unlike addTexture, this deletes nothing on failure; the faces are still the caller's to free.
  if (!createTexture(record)) return TEXTURE_NONE;
  return insertTexture(record);
}

TextureHandle RenderBackend::addVolumeTexture(VolumeBuffer* volume, unsigned flags) {
  assert(volume != nullptr);
  // The chain must exist before the level count is read below, or the record would be marked as
  // having no mipmaps.
  if (!(flags & TEX_KEEP_MIPMAPS)) volume->buildMipmaps();

  TextureRecord record;
  record.kind = KIND_VOLUME;
  record.width = volume->getWidth(0);
  record.height = volume->getHeight(0);
  record.depth = volume->getDepth(0);
  record.format = volume->format;
  record.mipmapped = volume->getMipLevelCount() > 1;
  record.nearest = (flags & TEX_NEAREST) != 0;
  record.clampU = (flags & TEX_CLAMP_U) != 0;
  record.clampV = (flags & TEX_CLAMP_V) != 0;
  record.clampW = (flags & TEX_CLAMP_W) != 0;
  record.images[0] = volume;
  if (!createTexture(record)) {
    delete volume;
    return TEXTURE_NONE;
  }
  return insertTexture(record);
}

// No image buffer stands behind a target: its contents live on the device only, and removeTexture
// therefore skips the image deletion for it.
TextureHandle RenderBackend::addCubeRenderTarget(int size, int format, bool mipmapped) {
  TextureRecord record;
  record.kind = KIND_CUBE;
  record.width = record.height = size;
  record.depth = 1;
  record.format = format;
  record.mipmapped = mipmapped;
  record.clampU = record.clampV = true;
  record.renderTarget = true;
  if (!createRenderTarget(record)) return TEXTURE_NONE;
  return insertTexture(record);
}

TextureHandle RenderBackend::addRenderTarget(int width, int height, int format, bool followsWindowSize) {
  TextureRecord record;
  record.kind = KIND_2D;
  record.width = width;
  record.height = height;
  record.depth = 1;
  record.format = format;
  record.clampU = record.clampV = true;
  record.renderTarget = true;
  record.followsWindowSize = followsWindowSize;
  if (!createRenderTarget(record)) return TEXTURE_NONE;
  return insertTexture(record);
}

int RenderBackend::insertTexture(const TextureRecord& record) { return insertRecord(textures, record); }

int RenderBackend::insertShader(const ShaderRecord& record) { return insertRecord(shaders, record); }

void RenderBackend::removeTexture(int index) {
  TextureRecord* record = findTexture(index);
  if (record == nullptr) return;
  // Unbinding goes through the selected unit, so the selection is saved here and put back after
  // the loop.
  int selectedUnit = currentUnit;
  for (int unit = 0; unit < textureUnitCount; unit++) {
    if (currentTexture[unit] != index) continue;
    setTextureUnit(unit);
    bindTexture(TEXTURE_NONE);
  }
  setTextureUnit(selectedUnit);
  // A colour target gives way to the window's buffer (there is no "none"
  // for it); a depth target to none.
  if (currentColorTarget == index || currentDepthTarget == index) {
    // Only the side that names this texture is replaced. Removing the colour target while a
    // separate depth target is set keeps that depth target, and the other way round.
    setRenderTarget(currentColorTarget == index ? FRAMEBUFFER : currentColorTarget,
                    currentDepthTarget == index ? TEXTURE_NONE : currentDepthTarget, currentFace);
  }
  // The device object goes while the record still describes it; the pixel buffers and the slot's
  // contents are cleared afterwards.
  releaseTexture(*record);
  // For a render target entry 0 is the backend's surface list, not an ImageBuffer, so deleting it
  // through these casts would be undefined behaviour.
  if (!record->renderTarget) {
    switch (record->kind) {
      case KIND_2D:
        delete record->image(0);
        break;
      case KIND_CUBE:
        for (int face = 0; face < 6; face++) delete record->image(face);
        break;
      case KIND_VOLUME:
        delete record->volume();
        break;
    }
  }
  *record = TextureRecord();
}

void RenderBackend::removeShader(int index) {
  ShaderRecord* record = findShader(index);
  if (record == nullptr) return;
  // Were the mirror to keep this index, a new shader placed in the same slot would seem bound
  // already and its programs would not be set.
  if (currentShader == index) bindShader(SHADER_NONE);
  releaseShader(*record);
  *record = ShaderRecord();
}

TextureRecord* RenderBackend::findTexture(TextureHandle handle) { return findRecord(textures, handle); }

ShaderRecord* RenderBackend::findShader(ShaderHandle handle) { return findRecord(shaders, handle); }

// Pushes the whole pending state, then clears it, so a field that is not filled again before the
// next call goes out as its default. Shader constants must be set after this, as they go to the
// shader bound here. The unit selection is left on the last unit covered: with 8 units, unit 7.
void RenderBackend::apply() {
  bindShader(pendingShader);
  for (int unit = 0; unit < textureUnitCount; unit++) {
    // bindTexture and setTextureCombine take no unit and act on the selected one, so the selection
    // must come first.
    setTextureUnit(unit);
    bindTexture(pendingTexture[unit]);
    setTextureCombine(pendingColorCombine[unit], pendingAlphaCombine[unit]);
  }
  setBlending(pendingBlendSrc, pendingBlendDst, pendingBlendMode);
  setDepthFunc(pendingDepthFunc);
  setMask(pendingMask);
  resetPendingState();
}

// The defaults mean no textures or shader, combine stages left alone, blending off, a
// less-or-equal depth test and all writes enabled.
void RenderBackend::resetPendingState() {
  for (int unit = 0; unit < textureUnitCount; unit++) {
    pendingTexture[unit] = TEXTURE_NONE;
    pendingColorCombine[unit] = COMBINE_KEEP;
    pendingAlphaCombine[unit] = COMBINE_KEEP;
  }
  pendingShader = SHADER_NONE;
  pendingBlendSrc = -1;
  pendingBlendDst = -1;
  pendingBlendMode = BM_ADD;
  pendingDepthFunc = LEQUAL;
  pendingMask = MASK_ALL;
}

// Writes only the mirror and makes no device call, so it is correct only when the device really is
// in its default state. Called on a device with other state, it would make later setters skip
// writes that are needed.
void RenderBackend::resetCurrentState() {
  for (int unit = 0; unit < textureUnitCount; unit++) {
    currentTexture[unit] = TEXTURE_NONE;
    currentColorCombine[unit] = STATE_UNKNOWN;
    currentAlphaCombine[unit] = STATE_UNKNOWN;
  }
  currentShader = SHADER_NONE;
  currentColorTarget = TEXTURE_NONE;
  currentDepthTarget = TEXTURE_NONE;
  currentFace = 0;
  currentBlendSrc = -1;
  currentBlendDst = -1;
  currentBlendMode = BM_ADD;
  currentDepthFunc = STATE_UNKNOWN;  // a device with a depth buffer tests, one without does not
  currentMask = MASK_ALL;
  currentUnit = 0;
  // Values a caller filled in before a device reset are dropped too and must be set again.
  resetPendingState();
}

void RenderBackend::releaseAll() {
  // Applying the defaults first takes the shader and textures off the device, so the removals
  // below find little left to unbind.
  resetPendingState();
  apply();
  unbindAllTextures();
  // Removal frees slots without shrinking the table, so the indices stay valid throughout, and
  // slots already free are passed over.
  for (int i = static_cast<int>(textures.getCount()) - 1; i >= 0; i--) removeTexture(i);
  for (int i = static_cast<int>(shaders.getCount()) - 1; i >= 0; i--) removeShader(i);
}

TextureHandle RenderBackend::loadFontTexture(const char* path) { return loadTexture(path, TEX_PLAIN); }

void RenderBackend::applyTextState(TextureHandle font) {
  // Changes only the fields text needs; whatever else the caller has left pending, a shader for
  // instance, is applied along with them. Afterwards pending is back at its defaults, so state for
  // the next draw must be filled in after this call.
  pendingDepthFunc = -1;  // no depth test
  pendingMask = MASK_COLOR;
  pendingTexture[0] = font;
  // Weights the glyph by its alpha and the picture by the rest: at alpha 0.25 a pixel is a quarter
  // text and three quarters background.
  pendingBlendSrc = SRC_ALPHA;
  pendingBlendDst = ONE_MINUS_SRC_ALPHA;
  pendingBlendMode = BM_ADD;
  apply();
}
