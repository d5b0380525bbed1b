/*
 * Answers Direct3D 9 calls for tests without a graphics device: operations are written as text
 * into the device's calls, and resources are plain memory that tests can inspect. A Create
 * operation builds a recording object, whose base constructor registers it with the device under
 * its name; the last Release deletes it and takes it off that register. Lock calls hand out
 * pointers into an object's own bytes, with guard bytes behind texture and surface data to reveal
 * overruns. Objects keep a reference to the device, which therefore has to outlive them. Draw
 * calls are recorded but produce no pixels.
 */
#include "support/recording_device.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

// Extra bytes behind the data of a level. guardIntact notices an overrun that changes one of these
// 16; a write further out falls outside the vector altogether.
constexpr size_t kGuardBytes = 16;
constexpr unsigned char kGuard = 0xCD;

// Bytes per pixel of a device format, or per 4x4 block (blocks true).
size_t formatBytes(D3DFORMAT format, bool* blocks) {
  *blocks = false;
  // The caller must look at blocks before using the result: with DXT formats the size is for 16
  // pixels together, so width and height have to be divided by four first.
  switch (format) {
    case D3DFMT_DXT1:
      *blocks = true;
      return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      *blocks = true;
      return 16;
    case D3DFMT_L8:
    case D3DFMT_A8:
      return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_L16:
    case D3DFMT_R16F:
    case D3DFMT_D16:
    case D3DFMT_A8L8:
      return 2;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
      return 8;
    case D3DFMT_A32B32G32R32F:
      return 16;
    // Formats not listed above count as 4 bytes a pixel, which fits the D3DFMT_A8R8G8B8 back
    // buffer and the D3DFMT_D24X8 depth buffer made below.
    default:
      return 4;
  }
}

// Halves the largest side until it reaches zero, counting the steps: 8 x 4 x 1 gives 8, 4, 2, 1
// and so 4 levels. A size of zero in all three gives no levels.
UINT fullLevelCount(UINT width, UINT height, UINT depth) {
  UINT largest = std::max(width, std::max(height, depth));
  UINT levels = 0;
  while (largest > 0) {
    levels++;
    largest >>= 1;
  }
  return levels;
}

// Works out the memory of one mip level. Block formats round up to whole blocks: a 5 x 5 DXT1
// level has (5 + 3) / 4 = 2 blocks of 8 bytes per row and 2 rows, so 32 data bytes when extraPitch
// is 0, followed by the 16 guard bytes.
RecordedLevel makeLevel(UINT width, UINT height, UINT depth, D3DFORMAT format, size_t extraPitch) {
  RecordedLevel level;
  level.width = width;
  level.height = height;
  level.depth = depth;
  bool blocks;
  size_t unit = formatBytes(format, &blocks);
  size_t rowBytes = blocks ? (width + 3) / 4 * unit : width * unit;
  size_t rows = blocks ? (height + 3) / 4 : height;
  // Padding makes the pitch differ from the packed row, so code that ignores the returned Pitch
  // puts its rows in the wrong place. With an extraPitch of 12, a 16-byte row takes 28 bytes.
  level.rowPitch = rowBytes + extraPitch;
  level.slicePitch = level.rowPitch * rows;
  level.dataBytes = level.slicePitch * depth;
  // The data starts out with the guard value too, not with zeros, so bytes that were never
  // written, row padding included, still read 0xCD.
  level.bytes.assign(level.dataBytes + kGuardBytes, kGuard);
  return level;
}

std::vector<RecordedLevel> makeChain(UINT width, UINT height, UINT depth, UINT levels, D3DFORMAT format,
                                     size_t extraPitch) {
  // Direct3D's meaning of a level count of zero: the full chain down to 1 x 1.
  if (levels == 0) levels = fullLevelCount(width, height, depth);
  std::vector<RecordedLevel> chain;
  for (UINT l = 0; l < levels; l++) {
    // Sides shrink separately and stop at 1, so an 8 x 2 texture goes 8 x 2, 4 x 1, 2 x 1, 1 x 1.
    chain.push_back(makeLevel(std::max(1u, width >> l), std::max(1u, height >> l), std::max(1u, depth >> l),
                              format, extraPitch));
  }
  return chain;
}

// Joins a Direct3D interface with RecordingObject and supplies the reference counting for both. As
// the two are sibling bases, code holding an interface pointer gets to the recording side by
// dynamic_cast. Objects must be made with new, since the last Release deletes them.
template <class Interface>
class Recorded : public Interface, public RecordingObject {
 public:
  Recorded(RecordingDevice& owner, std::string objectName) : RecordingObject(owner, std::move(objectName)) {}
  ULONG AddRef() override { return ++references; }
  ULONG Release() override {
    assert(references > 0);
    // Copied to a local because the member is gone once the object has deleted itself.
    ULONG left = --references;
    if (left == 0) delete this;
    return left;
  }
};

// A surface with one level of its own memory. It serves as back buffer, depth buffer, offscreen
// surface and the surface of a texture level, and its pool decides whether it holds up a Reset.
class RecordingSurface : public Recorded<IDirect3DSurface9> {
 public:
  RecordingSurface(RecordingDevice& owner, std::string objectName, UINT width, UINT height,
                   D3DFORMAT surfaceFormat, D3DPOOL memoryPool, size_t extraPitch)
      : Recorded(owner, std::move(objectName)), format(surfaceFormat), pool(memoryPool) {
    level = makeLevel(width, height, 1, surfaceFormat, extraPitch);
  }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
    *desc = {};
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Pool = pool;
    desc->Width = level.width;
    desc->Height = level.height;
    return D3D_OK;
  }
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    // Recorded before the refusal is tested, so a failed lock shows up in the calls as well, while
    // the locks counter counts successes alone.
    device.record(call("LockRect", name, rect == nullptr ? "whole" : "part", flags));
    if (device.refuseLocks) return D3DERR_INVALIDCALL;
    level.locks++;
    // The pointer is the start of the level whether or not a rect was given; the rect shows up in
    // the record as "whole" or "part".
    locked->Pitch = static_cast<INT>(level.rowPitch);
    locked->pBits = level.bytes.data();
    return D3D_OK;
  }
  HRESULT UnlockRect() override {
    device.record(call("UnlockRect", name));
    level.unlocks++;
    return D3D_OK;
  }
  D3DFORMAT format;
  D3DPOOL pool;
  RecordedLevel level;
};

// Surfaces of texture levels, made on first request; the texture keeps a
// reference to each until it goes.
class SurfaceCache {
 public:
  // Gives up the reference each surface was created with. A surface the caller still holds lives
  // on after its texture.
  ~SurfaceCache() {
    for (auto& entry : surfaces) entry.second->Release();
  }
  // Returns the same surface, under the same name, for a repeated key. The surface has memory of
  // its own with no row padding, so writing to it does not change the bytes of the texture's
  // level.
  IDirect3DSurface9* get(RecordingDevice& device, int key, UINT width, UINT height, D3DFORMAT format,
                         D3DPOOL pool) {
    auto found = surfaces.find(key);
    if (found == surfaces.end()) {
      found = surfaces
                  .emplace(key,
                           new RecordingSurface(device, device.nextName("surf"), width, height, format, pool, 0))
                  .first;
    }
    // This second reference belongs to the caller, who must Release it; the first stays with the
    // cache.
    found->second->AddRef();
    return found->second;
  }
  std::map<int, RecordingSurface*> surfaces;
};

// The level chain is built at creation with the device's extraRowPitch of that moment, so a test
// has to set the padding before the texture is made. Locks and unlocks are counted per level,
// which lets a test check that they pair up.
class RecordingTexture : public Recorded<IDirect3DTexture9> {
 public:
  RecordingTexture(RecordingDevice& owner, UINT width, UINT height, UINT levelCount, D3DFORMAT textureFormat,
                   D3DPOOL memoryPool)
      : Recorded(owner, owner.nextName("tex")),
        format(textureFormat),
        pool(memoryPool),
        levels(makeChain(width, height, 1, levelCount, textureFormat, owner.extraRowPitch)) {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Pool = pool;
    desc->Width = levels[level].width;
    desc->Height = levels[level].height;
    return D3D_OK;
  }
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override {
    device.record(call("GetSurfaceLevel", name, level));
    // A level past the chain fails without touching the output pointer, though the call has been
    // recorded already.
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    *surface = cache.get(device, static_cast<int>(level), levels[level].width, levels[level].height, format,
                         pool);
    return D3D_OK;
  }
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    device.record(call("LockRect", name, level, rect == nullptr ? "whole" : "part", flags));
    if (device.refuseLocks || level >= levels.size()) return D3DERR_INVALIDCALL;
    levels[level].locks++;
    locked->Pitch = static_cast<INT>(levels[level].rowPitch);
    locked->pBits = levels[level].bytes.data();
    return D3D_OK;
  }
  HRESULT UnlockRect(UINT level) override {
    device.record(call("UnlockRect", name, level));
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    levels[level].unlocks++;
    return D3D_OK;
  }
  D3DFORMAT format;
  D3DPOOL pool;
  std::vector<RecordedLevel> levels;
  SurfaceCache cache;
};

// Holds six separate level chains of equal shape, one per face, which is why the level count and
// the level sizes can be read from face 0.
class RecordingCubeTexture : public Recorded<IDirect3DCubeTexture9> {
 public:
  RecordingCubeTexture(RecordingDevice& owner, UINT edge, UINT levelCount, D3DFORMAT textureFormat,
                       D3DPOOL memoryPool)
      : Recorded(owner, owner.nextName("cube")), format(textureFormat), pool(memoryPool) {
    for (auto& face : faces) face = makeChain(edge, edge, 1, levelCount, textureFormat, owner.extraRowPitch);
  }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(faces[0].size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    if (level >= faces[0].size()) return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = format;
    desc->Pool = pool;
    desc->Width = faces[0][level].width;
    desc->Height = faces[0][level].height;
    return D3D_OK;
  }
  // The cache key joins face and level as face * 100 + level: face 2, level 3 becomes 203. Keys
  // stay distinct while a chain has fewer than 100 levels.
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override {
    device.record(call("GetCubeMapSurface", name, face, level));
    if (face > 5 || level >= faces[0].size()) return D3DERR_INVALIDCALL;
    *surface = cache.get(device, static_cast<int>(face * 100 + level), faces[face][level].width,
                         faces[face][level].height, format, pool);
    return D3D_OK;
  }
  HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                   DWORD flags) override {
    device.record(call("LockRect", name, face, level, rect == nullptr ? "whole" : "part", flags));
    // The face test has to come before the level test, which indexes the array of six faces.
    if (device.refuseLocks || face > 5 || level >= faces[face].size()) return D3DERR_INVALIDCALL;
    faces[face][level].locks++;
    locked->Pitch = static_cast<INT>(faces[face][level].rowPitch);
    locked->pBits = faces[face][level].bytes.data();
    return D3D_OK;
  }
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override {
    device.record(call("UnlockRect", name, face, level));
    if (face > 5 || level >= faces[face].size()) return D3DERR_INVALIDCALL;
    faces[face][level].unlocks++;
    return D3D_OK;
  }
  D3DFORMAT format;
  D3DPOOL pool;
  std::vector<RecordedLevel> faces[6];
  SurfaceCache cache;
};

// Like the 2D texture, but its levels have a depth that is halved along with the other sides, and
// locking returns a slice pitch too. It offers no surfaces and needs no cache.
class RecordingVolumeTexture : public Recorded<IDirect3DVolumeTexture9> {
 public:
  RecordingVolumeTexture(RecordingDevice& owner, UINT width, UINT height, UINT depth, UINT levelCount,
                         D3DFORMAT textureFormat, D3DPOOL memoryPool)
      : Recorded(owner, owner.nextName("vol")),
        format(textureFormat),
        pool(memoryPool),
        levels(makeChain(width, height, depth, levelCount, textureFormat, owner.extraRowPitch)) {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
  HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = format;
    desc->Pool = pool;
    desc->Width = levels[level].width;
    desc->Height = levels[level].height;
    desc->Depth = levels[level].depth;
    return D3D_OK;
  }
  HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override {
    device.record(call("LockBox", name, level, box == nullptr ? "whole" : "part", flags));
    if (device.refuseLocks || level >= levels.size()) return D3DERR_INVALIDCALL;
    levels[level].locks++;
    locked->RowPitch = static_cast<INT>(levels[level].rowPitch);
    // Distance from one depth slice to the next: the row pitch, padding included, times the number
    // of rows.
    locked->SlicePitch = static_cast<INT>(levels[level].slicePitch);
    locked->pBits = levels[level].bytes.data();
    return D3D_OK;
  }
  HRESULT UnlockBox(UINT level) override {
    device.record(call("UnlockBox", name, level));
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    levels[level].unlocks++;
    return D3D_OK;
  }
  D3DFORMAT format;
  D3DPOOL pool;
  std::vector<RecordedLevel> levels;
};

// Shared body of the vertex and index buffers. The memory starts zeroed and has no guard bytes,
// unlike texture levels. Inherited members are reached through this-> because the base depends on
// the template parameter and plain names would not be looked up there.
template <class Interface, D3DRESOURCETYPE kType>
class RecordingBuffer : public Recorded<Interface> {
 public:
  RecordingBuffer(RecordingDevice& owner, const char* kind, UINT length)
      : Recorded<Interface>(owner, owner.nextName(kind)), bytes(length) {}
  D3DRESOURCETYPE GetType() override { return kType; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
    this->device.record(call("Lock", this->name, offset, size, flags));
    // The size is recorded but not compared with the buffer's length, so a test that cares about
    // the locked range has to read it from the calls.
    if (this->device.refuseLocks || offset > bytes.size()) return D3DERR_INVALIDCALL;
    locks++;
    *data = bytes.data() + offset;
    return D3D_OK;
  }
  HRESULT Unlock() override {
    this->device.record(call("Unlock", this->name));
    unlocks++;
    return D3D_OK;
  }
  std::vector<unsigned char> bytes;
  int locks = 0, unlocks = 0;
};

class RecordingVertexBuffer : public RecordingBuffer<IDirect3DVertexBuffer9, D3DRTYPE_VERTEXBUFFER> {
 public:
  using RecordingBuffer::RecordingBuffer;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override {
    *desc = {};
    desc->Size = static_cast<UINT>(bytes.size());
    return D3D_OK;
  }
};

class RecordingIndexBuffer : public RecordingBuffer<IDirect3DIndexBuffer9, D3DRTYPE_INDEXBUFFER> {
 public:
  RecordingIndexBuffer(RecordingDevice& owner, UINT length, D3DFORMAT indexFormat)
      : RecordingBuffer(owner, "ib", length), format(indexFormat) {}
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override {
    *desc = {};
    desc->Format = format;
    desc->Size = static_cast<UINT>(bytes.size());
    return D3D_OK;
  }
  D3DFORMAT format;
};

// Keeps a copy of the vertex elements, so the caller's array may go away after creation.
class RecordingDeclaration : public Recorded<IDirect3DVertexDeclaration9> {
 public:
  RecordingDeclaration(RecordingDevice& owner, const D3DVERTEXELEMENT9* declared)
      : Recorded(owner, owner.nextName("decl")) {
    // Copies up to and including the end marker, whose stream is 0xFF. The limit allows the
    // largest declaration plus that marker, and stops the loop when no marker turns up by then.
    for (int i = 0; i < MAXD3DDECLLENGTH + 1; i++) {
      elements.push_back(declared[i]);
      if (declared[i].Stream == 0xFF) break;
    }
  }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) override {
    *count = static_cast<UINT>(elements.size());
    // With a null out the call just reports the count, so a caller can ask for the size first and
    // then pass an array with room for that many elements, end marker included.
    if (out != nullptr) std::memcpy(out, elements.data(), elements.size() * sizeof(D3DVERTEXELEMENT9));
    return D3D_OK;
  }
  std::vector<D3DVERTEXELEMENT9> elements;
};

// Stands for a vertex or a pixel shader, depending on the interface. It stores the program's
// address and does not copy the code, so the program must stay alive as long as a test reads it
// through here.
template <class Interface>
class RecordingShader : public Recorded<Interface> {
 public:
  RecordingShader(RecordingDevice& owner, const char* kind, const DWORD* program)
      : Recorded<Interface>(owner, owner.nextName(kind)), code(program) {}
  HRESULT GetFunction(void*, UINT* size) override {
    *size = 0;
    return D3D_OK;
  }
  const DWORD* code;
};

}  // namespace

// Finds the register's view of a surface, so that the device's own buffers can be compared with
// the entries in objects. Null stays null, which covers a device without a depth buffer.
static RecordingObject* asObject(IDirect3DSurface9* surface) {
  return surface == nullptr ? nullptr : dynamic_cast<RecordingObject*>(surface);
}

// ---- RecordedLevel -------------------------------------------------------

bool RecordedLevel::guardIntact() const {
  // Looks at the bytes behind dataBytes. Row padding lies inside the data and is not checked, so
  // writing into the padding does not count as an overrun.
  for (size_t i = dataBytes; i < bytes.size(); i++) {
    if (bytes[i] != kGuard) return false;
  }
  return true;
}

// ---- RecordingObject -----------------------------------------------------

RecordingObject::RecordingObject(RecordingDevice& owner, std::string objectName)
    : device(owner), name(std::move(objectName)) {
  // Runs while the derived object is still unbuilt, so noteCreated may use the name and the
  // address but must not cast the object or call its interface.
  owner.noteCreated(this);
}

// Uses the device, so objects a test holds must be released before the device is destroyed.
RecordingObject::~RecordingObject() { device.noteDestroyed(this); }

// ---- Call formatting -----------------------------------------------------

std::string callArgument(const char* text) { return text == nullptr ? "null" : text; }
std::string callArgument(const std::string& text) { return text; }
// A literal nullptr would otherwise fit several of the pointer overloads equally well and fail to
// compile.
std::string callArgument(std::nullptr_t) { return "null"; }
// Prints an object by its recorded name, so calls can be compared as text without addresses. The
// object must still be alive, because the cast inspects it; one not made by this device's classes
// prints as "foreign".
std::string callArgument(IUnknown* object) {
  if (object == nullptr) return "null";
  auto* recorded = dynamic_cast<RecordingObject*>(object);
  return recorded != nullptr ? recorded->name : "foreign";
}
std::string callArgument(ID3DXConstantTable* table) {
  if (table == nullptr) return "null";
  auto* recorded = dynamic_cast<RecordingConstantTable*>(table);
  return recorded != nullptr ? recorded->name : "foreign";
}
// The %g form drops trailing zeros and keeps six significant digits: 1.0 becomes "1", 0.5 stays
// "0.5" and one third becomes "0.333333". Expected texts in tests have to be written the same way.
std::string callArgument(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}
// Goes through the double version so that both types print alike.
std::string callArgument(float value) { return callArgument(static_cast<double>(value)); }

// ---- RecordingDevice -----------------------------------------------------

RecordingDevice::RecordingDevice() {
  // Starting capabilities, with shader model 3.0. GetDeviceCaps copies caps at the time of the
  // call, so a test can lower them beforehand.
  caps.MaxSimultaneousTextures = 8;
  caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
  caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
  makeOwnSurfaces();
}

// The buffers are released in the destructor's body, while the register that their own destructors
// write to still exists.
RecordingDevice::~RecordingDevice() { dropOwnSurfaces(); }

// Makes the back buffer and, if wanted, the depth buffer at the current size. The constructor and
// Reset both use it; the old pair must have been dropped first, as the pointers are simply
// overwritten.
void RecordingDevice::makeOwnSurfaces() {
  // Lets the calls tell the buffers of different resets apart: "backbuffer" at first,
  // "backbuffer2" after one reset, "backbuffer3" after two.
  std::string suffix = resets == 0 ? "" : std::to_string(resets + 1);
  backBuffer = new RecordingSurface(*this, "backbuffer" + suffix, backBufferWidth, backBufferHeight,
                                    D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, 0);
  depthBuffer = nullptr;
  // Read when the buffers are made, so changing it on a finished device takes effect at the next
  // successful Reset.
  if (hasDepthBuffer) {
    depthBuffer = new RecordingSurface(*this, "depthbuffer" + suffix, backBufferWidth, backBufferHeight,
                                       D3DFMT_D24X8, D3DPOOL_DEFAULT, 0);
  }
}

// Releases the device's own reference and clears both pointers. A buffer that someone else still
// references is not deleted by this.
void RecordingDevice::dropOwnSurfaces() {
  if (backBuffer != nullptr) backBuffer->Release();
  if (depthBuffer != nullptr) depthBuffer->Release();
  backBuffer = depthBuffer = nullptr;
}

// Hands over the calls so far and leaves the list empty, so a test can check one step at a time.
std::vector<std::string> RecordingDevice::take() {
  std::vector<std::string> taken;
  taken.swap(calls);
  return taken;
}

std::vector<std::string> RecordingDevice::callsTo(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& c : calls) {
    // The character after the prefix has to be the opening bracket, so asking for "SetTexture"
    // does not also find "SetTextureStageState". The length is tested before that character is
    // read.
    if (c.compare(0, prefix.size(), prefix) == 0 && c.size() > prefix.size() && c[prefix.size()] == '(') {
      found.push_back(c);
    }
  }
  return found;
}

// Names of the registered objects without the device's own buffers, so an empty set means that the
// code under test has released what it created.
std::set<std::string> RecordingDevice::liveObjects() const {
  std::set<std::string> names;
  for (const auto& entry : objects) {
    if (entry.second != asObject(backBuffer) && entry.second != asObject(depthBuffer)) names.insert(entry.first);
  }
  return names;
}

RecordingObject* RecordingDevice::find(const std::string& name) const {
  auto found = objects.find(name);
  return found == objects.end() ? nullptr : found->second;
}

// Gives tests the memory behind a named object. The face matters for cube textures alone. An
// unknown name, or an object without levels such as a buffer, trips an assert.
std::vector<RecordedLevel>& RecordingDevice::levelsOf(const std::string& name, int face) {
  RecordingObject* object = find(name);
  assert(object != nullptr);
  if (auto* texture = dynamic_cast<RecordingTexture*>(object)) return texture->levels;
  if (auto* cube = dynamic_cast<RecordingCubeTexture*>(object)) return cube->faces[face];
  if (auto* volume = dynamic_cast<RecordingVolumeTexture*>(object)) return volume->levels;
  // For textures the result is the live vector, but for a surface it is a copy in this static. The
  // next call for a surface overwrites it, and changes made to it do not reach the surface.
  static std::vector<RecordedLevel> surfaceLevel;
  auto* surface = dynamic_cast<RecordingSurface*>(object);
  assert(surface != nullptr);
  surfaceLevel.assign(1, surface->level);
  return surfaceLevel;
}

// One counter serves all kinds, so a texture and then a vertex buffer on a new device are "tex1"
// and "vb2". Surfaces made for texture levels take numbers as well, which shifts the names of
// later objects.
std::string RecordingDevice::nextName(const char* kind) { return kind + std::to_string(++counter); }

// Names are the keys, so two live objects must not share one: the later would replace the earlier,
// and destroying either would remove the entry.
void RecordingDevice::noteCreated(RecordingObject* object) { objects[object->name] = object; }

void RecordingDevice::noteDestroyed(RecordingObject* object) { objects.erase(object->name); }

HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS9* pCaps) {
  *pCaps = caps;
  return D3D_OK;
}

// Checks first and changes afterwards: when it fails, the old buffers, sizes and reset count are
// left as they were. On success the buffers are replaced by new ones of the requested size.
HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
  record(call("Reset", parameters->BackBufferWidth, parameters->BackBufferHeight));
  if (refuses("Reset")) return D3DERR_OUTOFVIDEOMEMORY;  // a size it cannot hold
  // Like a real device, refuse while anything of the default pool is alive.
  for (const auto& entry : objects) {
    RecordingObject* object = entry.second;
    if (object == asObject(backBuffer) || object == asObject(depthBuffer)) {
      // One reference is the device's own. More means that a caller of GetRenderTarget or
      // GetDepthStencilSurface has not given its reference back.
      if (object->references > 1) return D3DERR_INVALIDCALL;
      continue;
    }
    auto* surface = dynamic_cast<RecordingSurface*>(object);
    auto* texture = dynamic_cast<RecordingTexture*>(object);
    auto* cube = dynamic_cast<RecordingCubeTexture*>(object);
    // Objects in other pools, such as managed textures, survive a reset and do not block it. Casts
    // that do not match give null and skip their part of the test.
    if ((surface && surface->pool == D3DPOOL_DEFAULT) || (texture && texture->pool == D3DPOOL_DEFAULT) ||
        (cube && cube->pool == D3DPOOL_DEFAULT)) {
      return D3DERR_INVALIDCALL;
    }
  }
  resetParameters = *parameters;
  dropOwnSurfaces();
  // Must be raised before makeOwnSurfaces, which takes the name suffix from it.
  resets++;
  backBufferWidth = parameters->BackBufferWidth;
  backBufferHeight = parameters->BackBufferHeight;
  makeOwnSurfaces();
  return D3D_OK;
}

HRESULT RecordingDevice::Present(const RECT* source, const RECT* dest, HWND window, const RGNDATA* dirty) {
  record(call("Present", source == nullptr ? "whole" : "part", dest == nullptr ? "whole" : "part",
              window == nullptr ? "null" : "window", dirty == nullptr ? "null" : "region"));
  return D3D_OK;
}

// The output is cleared first, so a refused call leaves null and not an old pointer. The Create
// functions below follow the same pattern: a refusal is recorded with "refused" where the new
// object's name would stand.
HRESULT RecordingDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                       D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE*) {
  *ppTexture = nullptr;
  if (refuses("CreateTexture")) {
    record(call("CreateTexture", Width, Height, Levels, Usage, Format, Pool, "refused"));
    return D3DERR_INVALIDCALL;
  }
  // Made before the call is recorded, because the record ends with the new name. The caller
  // receives the creation reference and has to release it.
  auto* texture = new RecordingTexture(*this, Width, Height, Levels, Format, Pool);
  record(call("CreateTexture", Width, Height, Levels, Usage, Format, Pool, texture->name));
  *ppTexture = texture;
  return D3D_OK;
}

HRESULT RecordingDevice::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                             D3DFORMAT Format, D3DPOOL Pool,
                                             IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE*) {
  *ppVolumeTexture = nullptr;
  if (refuses("CreateVolumeTexture")) {
    record(call("CreateVolumeTexture", Width, Height, Depth, Levels, Usage, Format, Pool, "refused"));
    return D3DERR_INVALIDCALL;
  }
  auto* volume = new RecordingVolumeTexture(*this, Width, Height, Depth, Levels, Format, Pool);
  record(call("CreateVolumeTexture", Width, Height, Depth, Levels, Usage, Format, Pool, volume->name));
  *ppVolumeTexture = volume;
  return D3D_OK;
}

HRESULT RecordingDevice::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                           D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture, HANDLE*) {
  *ppCubeTexture = nullptr;
  if (refuses("CreateCubeTexture")) {
    record(call("CreateCubeTexture", EdgeLength, Levels, Usage, Format, Pool, "refused"));
    return D3DERR_INVALIDCALL;
  }
  auto* cube = new RecordingCubeTexture(*this, EdgeLength, Levels, Format, Pool);
  record(call("CreateCubeTexture", EdgeLength, Levels, Usage, Format, Pool, cube->name));
  *ppCubeTexture = cube;
  return D3D_OK;
}

HRESULT RecordingDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                            IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*) {
  *ppVertexBuffer = nullptr;
  if (refuses("CreateVertexBuffer")) {
    record(call("CreateVertexBuffer", Length, Usage, FVF, Pool, "refused"));
    // The buffer functions report lack of video memory when refused, while the texture functions
    // report an invalid call, so tests can see both kinds of failure handled.
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  auto* buffer = new RecordingVertexBuffer(*this, "vb", Length);
  record(call("CreateVertexBuffer", Length, Usage, FVF, Pool, buffer->name));
  *ppVertexBuffer = buffer;
  return D3D_OK;
}

HRESULT RecordingDevice::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                           IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE*) {
  *ppIndexBuffer = nullptr;
  if (refuses("CreateIndexBuffer")) {
    record(call("CreateIndexBuffer", Length, Usage, Format, Pool, "refused"));
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  auto* buffer = new RecordingIndexBuffer(*this, Length, Format);
  record(call("CreateIndexBuffer", Length, Usage, Format, Pool, buffer->name));
  *ppIndexBuffer = buffer;
  return D3D_OK;
}

HRESULT RecordingDevice::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                   D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                                   BOOL Discard, IDirect3DSurface9** ppSurface, HANDLE*) {
  *ppSurface = nullptr;
  if (refuses("CreateDepthStencilSurface")) {
    record(call("CreateDepthStencilSurface", Width, Height, Format, MultiSample, MultisampleQuality, Discard,
                "refused"));
    return D3DERR_INVALIDCALL;
  }
  // Always in the default pool, so a depth surface that has not been released makes Reset fail. It
  // gets no row padding, unlike the offscreen surfaces below.
  auto* surface = new RecordingSurface(*this, nextName("surf"), Width, Height, Format, D3DPOOL_DEFAULT, 0);
  record(call("CreateDepthStencilSurface", Width, Height, Format, MultiSample, MultisampleQuality, Discard,
              surface->name));
  *ppSurface = surface;
  return D3D_OK;
}

// Records the two names and succeeds without copying, so the destination keeps the bytes it had.
HRESULT RecordingDevice::GetRenderTargetData(IDirect3DSurface9* source, IDirect3DSurface9* destination) {
  record(call("GetRenderTargetData", source, destination));
  return D3D_OK;
}

// Copies the test's frontBuffer into the destination surface. A null or foreign destination fails
// after the call has been recorded.
HRESULT RecordingDevice::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* destination) {
  record(call("GetFrontBufferData", iSwapChain, destination));
  auto* surface = dynamic_cast<RecordingSurface*>(destination);
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  RecordedLevel& level = surface->level;
  // Rows are copied one by one because frontBuffer is packed at 4 bytes a pixel while the surface
  // may be padded. Just the shared area is copied: an 800 x 600 front buffer and a 640 x 480
  // surface give 480 rows of 2560 bytes. The surface must use a 4-byte format.
  for (UINT y = 0; y < std::min(level.height, frontHeight); y++) {
    std::memcpy(level.bytes.data() + y * level.rowPitch, frontBuffer.data() + y * frontWidth * 4,
                std::min(level.width, frontWidth) * 4);
  }
  return D3D_OK;
}

HRESULT RecordingDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                     IDirect3DSurface9** ppSurface, HANDLE*) {
  *ppSurface = nullptr;
  if (refuses("CreateOffscreenPlainSurface")) {
    record(call("CreateOffscreenPlainSurface", Width, Height, Format, Pool, "refused"));
    return D3DERR_INVALIDCALL;
  }
  auto* surface = new RecordingSurface(*this, nextName("surf"), Width, Height, Format, Pool, extraRowPitch);
  record(call("CreateOffscreenPlainSurface", Width, Height, Format, Pool, surface->name));
  *ppSurface = surface;
  return D3D_OK;
}

HRESULT RecordingDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  record(call("SetRenderTarget", index, surface));
  return D3D_OK;
}

// Index 0 gives the back buffer whatever SetRenderTarget was told before, as that call is recorded
// but not stored. Other indices find nothing.
HRESULT RecordingDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  record(call("GetRenderTarget", index));
  *surface = index == 0 ? backBuffer : nullptr;
  if (*surface == nullptr) return D3DERR_NOTFOUND;
  // The caller owns this reference; keeping it makes the next Reset fail.
  backBuffer->AddRef();
  return D3D_OK;
}

HRESULT RecordingDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  record(call("SetDepthStencilSurface", surface));
  return D3D_OK;
}

HRESULT RecordingDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  record(call("GetDepthStencilSurface"));
  *surface = depthBuffer;
  // With hasDepthBuffer off, the caller gets null and the not-found result, so it has to cope with
  // a device that has no depth buffer.
  if (depthBuffer == nullptr) return D3DERR_NOTFOUND;
  depthBuffer->AddRef();
  return D3D_OK;
}

HRESULT RecordingDevice::BeginScene() {
  record(call("BeginScene"));
  return D3D_OK;
}

HRESULT RecordingDevice::EndScene() {
  record(call("EndScene"));
  return D3D_OK;
}

// The number of rectangles is recorded, but not the rectangles themselves.
HRESULT RecordingDevice::Clear(DWORD Count, const D3DRECT*, DWORD Flags, D3DCOLOR Color, float Z,
                               DWORD Stencil) {
  record(call("Clear", Count, Flags, Color, Z, Stencil));
  return D3D_OK;
}

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  record(call("SetTransform", State));
  // Kept per state so that GetTransform can return it; the record names the state but not the
  // matrix values, which a test has to read from transforms.
  transforms[State] = *pMatrix;
  return D3D_OK;
}

HRESULT RecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  *pMatrix = transforms[State];
  return D3D_OK;
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT9* v) {
  record(call("SetViewport", v->X, v->Y, v->Width, v->Height, v->MinZ, v->MaxZ));
  return D3D_OK;
}

// Reports the whole back buffer with depth 0 to 1, whatever SetViewport was given. After a Reset
// it follows the new size.
HRESULT RecordingDevice::GetViewport(D3DVIEWPORT9* v) {
  *v = {0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f};
  return D3D_OK;
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  record(call("SetRenderState", State, Value));
  return D3D_OK;
}

// Answers zero for any state and leaves no record; values given to SetRenderState are found in the
// calls alone.
HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE, DWORD* pValue) {
  *pValue = 0;
  return D3D_OK;
}

HRESULT RecordingDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  record(call("SetTexture", Stage, pTexture));
  return D3D_OK;
}

HRESULT RecordingDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  record(call("SetTextureStageState", Stage, Type, Value));
  return D3D_OK;
}

HRESULT RecordingDevice::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
  record(call("SetSamplerState", Sampler, Type, Value));
  return D3D_OK;
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
  record(call("DrawPrimitive", PrimitiveType, StartVertex, PrimitiveCount));
  return D3D_OK;
}

HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                              UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                              UINT primCount) {
  record(call("DrawIndexedPrimitive", PrimitiveType, BaseVertexIndex, MinVertexIndex, NumVertices, startIndex,
              primCount));
  return D3D_OK;
}

HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                         const void* vertices, UINT stride) {
  record(call("DrawPrimitiveUP", PrimitiveType, PrimitiveCount, stride));
  // A triangle list has three vertices per triangle; the other case follows strips and fans, where
  // each triangle after the first adds one vertex. Two triangles are 6 vertices in a list and 4 in
  // a strip.
  UINT vertexCount = PrimitiveType == D3DPT_TRIANGLELIST ? PrimitiveCount * 3 : PrimitiveCount + 2;
  const auto* bytes = static_cast<const unsigned char*>(vertices);
  // The vertices are copied because the caller's memory need not outlive the call.
  upDraws.push_back(
      {PrimitiveType, PrimitiveCount, stride, std::vector<unsigned char>(bytes, bytes + vertexCount * stride)});
  return D3D_OK;
}

HRESULT RecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                 IDirect3DVertexDeclaration9** ppDecl) {
  *ppDecl = nullptr;
  if (refuses("CreateVertexDeclaration")) {
    record(call("CreateVertexDeclaration", "refused"));
    return D3DERR_INVALIDCALL;
  }
  auto* declaration = new RecordingDeclaration(*this, elements);
  record(call("CreateVertexDeclaration", declaration->name));
  *ppDecl = declaration;
  return D3D_OK;
}

HRESULT RecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) {
  record(call("SetVertexDeclaration", pDecl));
  return D3D_OK;
}

HRESULT RecordingDevice::SetFVF(DWORD FVF) {
  record(call("SetFVF", FVF));
  return D3D_OK;
}

namespace {

// Shared by the vertex and pixel shader creators, which differ in the recorded operation, the name
// prefix and the interface. The code is not looked at, so any pointer will do as a program.
template <class Interface>
HRESULT createRecordedShader(RecordingDevice& device, const char* operation, const char* kind, const DWORD* code,
                             Interface** shader) {
  *shader = nullptr;
  if (device.refuses(operation)) {
    device.record(call(operation, "refused"));
    return D3DERR_INVALIDCALL;
  }
  auto* made = new RecordingShader<Interface>(device, kind, code);
  device.record(call(operation, made->name));
  *shader = made;
  return D3D_OK;
}

// One stage's float registers: 256 of four floats.
HRESULT copyRegisters(float (*registers)[4], UINT start, UINT count, const float* in, float* out) {
  // A range may end exactly at the last register: start 250 with count 6 passes, with count 7 it
  // fails and copies nothing.
  if (start + count > 256) return D3DERR_INVALIDCALL;
  // A register is four floats, hence 16 bytes. Setters pass in and getters pass out, with null for
  // the direction they do not need.
  if (in != nullptr) std::memcpy(registers[start], in, count * 16);
  if (out != nullptr) std::memcpy(out, registers[start], count * 16);
  return D3D_OK;
}

}  // namespace

HRESULT RecordingDevice::CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) {
  return createRecordedShader(*this, "CreateVertexShader", "vs", pFunction, ppShader);
}

HRESULT RecordingDevice::SetVertexShader(IDirect3DVertexShader9* pShader) {
  record(call("SetVertexShader", pShader));
  return D3D_OK;
}

// Set 0 of constants belongs to the vertex stage and set 1 to the pixel stage, so equal register
// numbers do not collide. The call is recorded even when the range is refused; the values are read
// back with the getter, which records nothing.
HRESULT RecordingDevice::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
  record(call("SetVertexShaderConstantF", start, count));
  return copyRegisters(constants[0], start, count, data, nullptr);
}

HRESULT RecordingDevice::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
  return copyRegisters(constants[0], start, count, nullptr, data);
}

HRESULT RecordingDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                         UINT OffsetInBytes, UINT Stride) {
  record(call("SetStreamSource", StreamNumber, pStreamData, OffsetInBytes, Stride));
  return D3D_OK;
}

HRESULT RecordingDevice::SetIndices(IDirect3DIndexBuffer9* pIndexData) {
  record(call("SetIndices", pIndexData));
  return D3D_OK;
}

HRESULT RecordingDevice::CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) {
  return createRecordedShader(*this, "CreatePixelShader", "ps", pFunction, ppShader);
}

HRESULT RecordingDevice::SetPixelShader(IDirect3DPixelShader9* pShader) {
  record(call("SetPixelShader", pShader));
  return D3D_OK;
}

HRESULT RecordingDevice::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
  record(call("SetPixelShaderConstantF", start, count));
  return copyRegisters(constants[1], start, count, data, nullptr);
}

HRESULT RecordingDevice::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
  return copyRegisters(constants[1], start, count, nullptr, data);
}

// ---- RecordingConstantTable ----------------------------------------------

RecordingConstantTable::RecordingConstantTable(RecordingDevice& owner, std::string tableName,
                                               std::set<std::string> constantNames)
    : device(owner), name(std::move(tableName)), constants(std::move(constantNames)) {}

// The table is not in the device's register, so liveObjects does not show it. A test learns of its
// end through the flag that destroyed points to, which must still exist at the last Release.
ULONG RecordingConstantTable::Release() {
  ULONG left = --references;
  if (left == 0) {
    if (destroyed != nullptr) *destroyed = true;
    delete this;
  }
  return left;
}

HRESULT RecordingConstantTable::GetDesc(D3DXCONSTANTTABLE_DESC* desc) {
  *desc = {};
  desc->Constants = static_cast<UINT>(constants.size());
  return D3D_OK;
}

// Reports no descriptions and fails, so code under test has to manage with names and handles.
HRESULT RecordingConstantTable::GetConstantDesc(D3DXHANDLE, D3DXCONSTANT_DESC*, UINT* count) {
  *count = 0;
  return D3DERR_INVALIDCALL;
}

// Indices follow the sorted order of the set, not the order in which the names were given: with
// "world" and "color", index 0 is "color". An index past the end gives null.
D3DXHANDLE RecordingConstantTable::GetConstant(D3DXHANDLE, UINT index) {
  if (index >= constants.size()) return nullptr;
  auto it = constants.begin();
  std::advance(it, index);
  // The handle is the name's own text inside the set, so it is valid while the table lives and
  // prints as the name when recorded.
  return it->c_str();
}

D3DXHANDLE RecordingConstantTable::GetConstantByName(D3DXHANDLE parent, LPCSTR constantName) {
  // The constants have no members, so a search below a parent finds nothing.
  if (parent != nullptr) return nullptr;
  auto found = constants.find(constantName);
  return found == constants.end() ? nullptr : found->c_str();
}

// These setters fail and leave no record; SetVector and SetMatrix are the ones that work.
HRESULT RecordingConstantTable::SetFloat(LPDIRECT3DDEVICE9, D3DXHANDLE, FLOAT) { return D3DERR_INVALIDCALL; }
HRESULT RecordingConstantTable::SetFloatArray(LPDIRECT3DDEVICE9, D3DXHANDLE, const FLOAT*, UINT) {
  return D3DERR_INVALIDCALL;
}
HRESULT RecordingConstantTable::SetVectorArray(LPDIRECT3DDEVICE9, D3DXHANDLE, const D3DXVECTOR4*, UINT) {
  return D3DERR_INVALIDCALL;
}
HRESULT RecordingConstantTable::SetMatrixTranspose(LPDIRECT3DDEVICE9, D3DXHANDLE, const D3DXMATRIX*) {
  return D3DERR_INVALIDCALL;
}

// Records the vector's values and whether the table was handed its own device or another. The
// constant must be a handle that is readable text, as the lookups above return.
HRESULT RecordingConstantTable::SetVector(LPDIRECT3DDEVICE9 target, D3DXHANDLE constant, const D3DXVECTOR4* v) {
  device.record(
      call("SetVector", name, target == &device ? "device" : "other", constant, v->x, v->y, v->z, v->w));
  return D3D_OK;
}

HRESULT RecordingConstantTable::SetMatrix(LPDIRECT3DDEVICE9 target, D3DXHANDLE constant, const D3DXMATRIX* m) {
  std::string text = call("SetMatrix", name, target == &device ? "device" : "other", constant);
  // Takes off the closing bracket so that the sixteen values can be added to the same argument
  // list; it is put back when the text is recorded.
  text.pop_back();
  // Goes row by row: i = 6 is row 1, column 2. The matrix is written as given, without
  // transposing.
  for (int i = 0; i < 16; i++) text += "," + callArgument(m->m[i / 4][i % 4]);
  device.record(text + ")");
  return D3D_OK;
}
