/*
 * Sets up the demo and what its frames draw with: options, mesh and light path first, then
 * shaders, textures and precomputed volumes. initialize has to run before loadResources, which
 * uploads the buffers of the mesh created there and returns false at the first resource the demo
 * cannot do without. A precomputed volume is read from a cache file when one matches; otherwise it
 * is computed, saved and handed to the renderer. The handles end up in the object's fields, and
 * replaceMaterialHeights can later exchange those of one material.
 */
#include "demo/shadow_demo.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <iterator>
#include <memory>
#include <mutex>

#include <unistd.h>

#include "demo/material_table.h"
#include "demo/missing_data.h"
#include "demo/noise_volume.h"
#include "framework/error_log.h"
#include "framework/menu.h"
#include "image/image.h"
#include "platform/win32/windows.h"
#include "precompute/horizon_map.h"
#include "precompute/lookup_cube.h"
#include "precompute/parallel_for.h"
#include "render/d3d9_backend.h"
#include "render/device_setup.h"
#include "render/render_backend.h"
#include "render/render_messages.h"
#include "util/text_buffer.h"

namespace {

// The handle arrays and kMaterials are indexed by the same m, so their lengths have to agree.
static_assert(std::size(kMaterials) == ShadowDemo::kMaterialCount, "one material per mesh part");

// The shaders in loading order, each with the handle it fills.
struct ShaderFile {
  const char* path;
  // A pointer to member rather than to a variable, so one constant table serves any ShadowDemo
  // object.
  ShaderHandle ShadowDemo::*handle;
};

const ShaderFile kShaderFiles[] = {
    {"standard.shd", &ShadowDemo::standardShader},
    {"offset.shd", &ShadowDemo::offsetShader},
    {"selfShadow.shd", &ShadowDemo::selfShadowShader},
    {"offsetSelfShadow.shd", &ShadowDemo::offsetSelfShadowShader},
    {"distance.shd", &ShadowDemo::distanceShader},
    {"zOnly.shd", &ShadowDemo::zOnlyShader},
    {"sky.shd", &ShadowDemo::skyShader},
    {"selfShadowViews.shd", &ShadowDemo::selfShadowViewsShader},
    {"differenceCount.shd", &ShadowDemo::differenceCountShader},
};

const char kNoiseCache[] = "nMap.dds";
const char kModelFile[] = "../Models/SimpleCastle/Map.tmdl";
const char kLightPathFile[] = "lightPath.pth";
const char kFontFile[] = "../Textures/Fonts/Future.font";
const char kFontTexture[] = "../Textures/Fonts/Future.dds";

const char kPrecomputeText[] =
    "I need to precompute some large volumetric textures now. This process may take a minute or two.\n"
    "The demo will run once this is done. The resulting textures will be stored in the demo's directory,\n"
    "so this only needs to be done once.";

// Horizon maps: 64 x 64 texels, 16 directions.
constexpr int kHorizonSize = 64;
// This becomes the depth of the horizon volume, so a cache file needs 16 slices to be accepted.
constexpr int kHorizonDirections = 16;
constexpr int kLookupCubeSize = 256;
constexpr int kDistanceCubeSize = 256;

// Looks at level 0 only and reads one byte per texel. An empty image gives 0, because max_element
// would return the end pointer, which must not be read.
int highestHeight(const ImageBuffer& heights) {
  const unsigned char* p = heights.getLevelPixels(0);
  const std::size_t count = std::size_t(heights.getWidth(0)) * heights.getHeight(0);
  return count > 0 ? *std::max_element(p, p + count) : 0;
}

// Where the caches are written: the working folder, or where that cannot be
// written, the user's cache folder (said once).
std::string cacheWritePath(const char* name) {
  // The lambda runs at the first call only, so the folder is chosen once and the message printed
  // at most once; a change of permissions while the program runs has no effect.
  static std::string folder = [] {
    // An empty folder leaves the bare name, which is relative to the working folder. loadCache
    // compares against that name to see whether there is a second place to look.
    if (access(".", W_OK | X_OK) == 0) return std::string();
    std::string base = win32CacheFolder();
    if (base.empty()) return std::string();
    std::string chosen = base + "/horizon-demo";
    std::error_code ignored;
    // With an error code this call does not throw on a file system error, so a folder that cannot
    // be created does not end the program here.
    std::filesystem::create_directories(chosen, ignored);
    std::fprintf(stderr, "The working folder cannot be written: the precomputed textures are kept in %s\n",
                 chosen.c_str());
    return chosen + "/";
  }();
  return folder + name;
}

// A cache is used only when it is exactly what would be computed: one byte
// per texel in one level of the given size. Any other (a hand-made file, an
// older program's) is computed again, as a damaged one is.
bool loadCacheFrom(VolumeBuffer& volume, const char* path, int width, int height, int depth) {
  if (!volume.loadDDS(path)) return false;
  if (volume.width == width && volume.height == height && volume.depth == depth &&
      volume.format == FORMAT_I8 && volume.mipLevelCount == 1) {
    return true;
  }
  // Drops the unsuitable data, since the caller goes on to use the same volume for the next file
  // or for computing.
  volume.release();
  return false;
}

// The working folder first; then where the caches are written, if elsewhere.
bool loadCache(VolumeBuffer& volume, const char* name, int width, int height, int depth) {
  if (loadCacheFrom(volume, name, width, height, depth)) return true;
  std::string written = cacheWritePath(name);
  // Equal names mean that the first attempt has already tried this very file.
  return written != name && loadCacheFrom(volume, written.c_str(), width, height, depth);
}

// Logs the text, the file's name and a closing quote as one line.
void logNamedFailure(const char* text, const char* path) {
  TextBuffer message(text);
  message.append(path);
  message.append("\"");
  logError(message.getData());
}

// Reports a long computation on standard error: which cache file is being
// computed and, on a terminal, how far it has come, updated in place. A log
// gets one line per file.
class TerminalProgress {
 public:
  // The members are initialised in the order of their declaration, so `installed` receives the
  // address of an observer that already exists. They are destroyed in reverse, which takes
  // `installed` away before the observer and the mutex it uses; keep that order. The name is kept
  // as a pointer and must outlive this object.
  explicit TerminalProgress(const char* what)
      : what(what),
        terminal(isatty(fileno(stderr)) != 0),
        observer([this](int done, int total) { report(done, total); }),
        installed(&observer) {
    if (terminal) {
      std::fprintf(stderr, "Computing %s:   0%%", what);
    } else {
      std::fprintf(stderr, "Computing %s ...", what);
    }
    std::fflush(stderr);
  }
  ~TerminalProgress() {
    if (terminal) {
      // The carriage return goes back to the start of the line, and ": done." is one character
      // longer than ": 100%", so nothing of the percentage stays visible.
      std::fprintf(stderr, "\rComputing %s: done.\n", what);
    } else {
      std::fprintf(stderr, " done.\n");
    }
  }
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

 private:
  // Called from the worker threads.
  void report(int done, int total) {
    if (!terminal) return;
    // 100LL makes the product 64 bits wide: with done = 30,000,000 it is 3,000,000,000, too much
    // for a 32-bit int. A total of 0 counts as finished.
    int percent = total > 0 ? static_cast<int>(100LL * done / total) : 100;
    std::lock_guard<std::mutex> lock(mutex);
    // Threads may get the lock in another order than they computed their figures. One that arrives
    // with 41 after 42 was printed is dropped here, so the display never runs backwards, and equal
    // figures are not printed twice.
    if (percent <= lastPercent) return;
    lastPercent = percent;
    std::fprintf(stderr, "\rComputing %s: %3d%%", what, percent);
    std::fflush(stderr);
  }

  const char* what;
  bool terminal;
  std::mutex mutex;
  int lastPercent = 0;
  ProgressObserver observer;
  ScopedProgressObserver installed;
};

}  // namespace

ShadowDemo::ShadowDemo() : keyNextView(VK_F2), keyPreviousView(VK_F3), keyPassTimings(VK_F4) {
  // In the order of kDemoActions (demo_controls.cpp).
  keyActions.add(KeyAction{"Next view: ", &keyNextView});
  keyActions.add(KeyAction{"Previous view: ", &keyPreviousView});
  keyActions.add(KeyAction{"Pass timings: ", &keyPassTimings});
  for (ShaderHandle& shader : dataViewShaders) shader = SHADER_NONE;
}

ShadowDemo::~ShadowDemo() = default;

void ShadowDemo::buildMenus() {
  menu->root->addEntry("Selfshadowing: ", &selfShadowing, ENTRY_BOOL);
  menu->root->addEntry("Offset mapping: ", &offsetMapping, ENTRY_BOOL);
  menu->root->addEntry("Moving light: ", &movingLight, ENTRY_BOOL);
  D3D9Application::buildMenus();
}

bool ShadowDemo::initialize() {
  selfShadowing = true;
  offsetMapping = true;
  movingLight = true;
  // The object is kept even when its file does not load, because loadResources uses it without a
  // null test.
  mesh = new DeviceMesh();
  // The demo runs without either; the user is told.
  if (!mesh->load(kModelFile)) reportMissingData(kModelFile, "the demo runs without the castle");
  if (!lightPath.load(kLightPathFile)) reportMissingData(kLightPathFile, "the light stays where it is");
  return true;
}

bool ShadowDemo::shutdown() {
  delete mesh;
  mesh = nullptr;
  return true;
}

void ShadowDemo::setView(DemoView next) {
  // Count is the number of views, not a view: used as an index it would lie one past the end of
  // dataViewShaders.
  if (static_cast<int>(next) < 0 || next >= DemoView::Count) return;
  view = next;
}

void ShadowDemo::resetView() {
  position = Vector3{800, -310, -800};
  angles = Vector3{0, 0.5f, 0};
}

void ShadowDemo::showPrecomputeNotice(bool& shown) {
  if (shown) return;
  // MessageBoxA returns only when the user has closed the box, so the computation starts after
  // that.
  MessageBoxA(window, kPrecomputeText, "Precomputing", MB_OK | MB_ICONINFORMATION);
  shown = true;
}

// Fills the handles of material m: horizon volume, base texture and normal map, the first and last
// both from the same height image. A failure returns at once and leaves the handles stored so far
// in place; loadResources then gives up as well.
bool ShadowDemo::loadMaterial(int m, bool& noticeShown) {
  const Material& material = kMaterials[m];

  // The height image is ours until the renderer takes it as a normal map.
  std::unique_ptr<ImageBuffer> height(new ImageBuffer());
  if (!height->load(material.heightMap, true, 0)) {
    // Without its height map a material has neither horizons nor bumps.
    logCouldNotLoad(material.heightMap);
    return false;
  }

  std::unique_ptr<VolumeBuffer> horizons(new VolumeBuffer());
  if (!loadCache(*horizons, material.horizonCache, kHorizonSize, kHorizonSize, kHorizonDirections)) {
    showPrecomputeNotice(noticeShown);
    // Lives to the end of this block, so its closing line comes after the file is saved.
    TerminalProgress progress(material.horizonCache);
    if (!computeHorizonMap(*horizons, *height, kHorizonSize, kHorizonSize, kHorizonDirections,
                           material.heightScale)) {
      // The text ends with the opening quote; logNamedFailure adds the closing one.
      logNamedFailure("Couldn't compute a horizon map from \"", material.heightMap);
      return false;
    }
    horizons->saveDDS(cacheWritePath(material.horizonCache).c_str());
  }
  horizonMaps[m] = renderer->addVolumeTexture(horizons.release(), TEX_KEEP_MIPMAPS);
  if (horizonMaps[m] == TEXTURE_NONE) return false;

  baseTextures[m] = renderer->loadTexture(material.colorMap, 0);
  if (baseTextures[m] == TEXTURE_NONE) return false;

  // Has to come before the next statement, whose release() leaves `height` null.
  highestHeights[m] = highestHeight(*height);
  normalMaps[m] = renderer->addTexture(height.release(), TEX_NORMALMAP | TEX_HEIGHT_IN_ALPHA);
  return normalMaps[m] != TEXTURE_NONE;
}

// Any m outside the list gives 0 instead of reading past the table.
float ShadowDemo::materialHeightScale(int m) {
  return m >= 0 && m < kMaterialCount ? kMaterials[m].heightScale : 0;
}

// Both new textures are made before either old one is removed, so a failure at any step leaves the
// material's handles and highest height as they were.
bool ShadowDemo::replaceMaterialHeights(int m, const ImageBuffer& heights) {
  if (m < 0 || m >= kMaterialCount || heights.format != FORMAT_I8 || heights.getLevelPixels(0) == nullptr)
    return false;
  // The caller keeps its image, so the renderer is given a copy of level 0.
  std::unique_ptr<ImageBuffer> copy(new ImageBuffer());
  const int w = heights.getWidth(0), h = heights.getHeight(0);
  auto* bytes = static_cast<unsigned char*>(std::malloc(std::size_t(w) * h));
  if (bytes == nullptr) return false;
  // FORMAT_I8 takes one byte per texel, so a 256 x 256 level is 65,536 bytes.
  std::memcpy(bytes, heights.getLevelPixels(0), std::size_t(w) * h);
  copy->setPixels(bytes, w, h, FORMAT_I8, true, false);

  std::unique_ptr<VolumeBuffer> horizons(new VolumeBuffer());
  if (!computeHorizonMap(*horizons, *copy, kHorizonSize, kHorizonSize, kHorizonDirections,
                         kMaterials[m].heightScale))
    return false;
  TextureHandle horizonMap = renderer->addVolumeTexture(horizons.release(), TEX_KEEP_MIPMAPS);
  if (horizonMap == TEXTURE_NONE) return false;
  // Taken now because release() in the next statement empties `copy`, but stored only once both
  // textures exist.
  const int highest = highestHeight(*copy);
  TextureHandle normalMap = renderer->addTexture(copy.release(), TEX_NORMALMAP | TEX_HEIGHT_IN_ALPHA);
  if (normalMap == TEXTURE_NONE) {
    // The new horizon map is already with the renderer; without this it would stay there with no
    // handle pointing to it.
    renderer->removeTexture(horizonMap);
    return false;
  }
  renderer->removeTexture(horizonMaps[m]);
  renderer->removeTexture(normalMaps[m]);
  horizonMaps[m] = horizonMap;
  normalMaps[m] = normalMap;
  highestHeights[m] = highest;
  return true;
}

void ShadowDemo::loadNoiseVolume(bool& noticeShown) {
  VolumeBuffer* noise = new VolumeBuffer();
  if (!loadCache(*noise, kNoiseCache, NOISE_VOLUME_SIZE, NOISE_VOLUME_SIZE, NOISE_VOLUME_SIZE)) {
    showPrecomputeNotice(noticeShown);
    {
      // The inner block ends the progress line as soon as the computing is over, before the file
      // is written.
      TerminalProgress progress(kNoiseCache);
      computeNoiseVolume(*noise);
    }
    noise->saveDDS(cacheWritePath(kNoiseCache).c_str());
  }
  // Stored without a test, as the lookup cube is: the sky is not essential.
  noiseVolume = renderer->addVolumeTexture(noise, TEX_KEEP_MIPMAPS);
}

bool ShadowDemo::loadResources() {
  if (!checkShaderModel(deviceCaps)) return false;

  if (!loadFont(kFontFile, kFontTexture) && !fontReported) {
    // Said once, not again for each new window.
    fontReported = true;
    // Chooses which file to name. No texture although the glyph for 'A' has a width means that the
    // font file was read and its texture failed; in any other case the font file is named.
    const char* failed = font.texture == TEXTURE_NONE && font.getGlyph('A').relativeWidth != 0.0f
                             ? kFontTexture
                             : kFontFile;
    reportMissingData(failed, "the demo runs without text: menus and console are invisible");
  }

  constexpr bool kMipmapped = false;
  constexpr bool kFollowsWindowSize = false;
  distanceCube = renderer->addCubeRenderTarget(kDistanceCubeSize, FORMAT_RGBA8, kMipmapped);
  // Its size is that of a cube face, not of the window, so it must not follow the window when that
  // is resized.
  distanceDepth = renderer->addRenderTarget(kDistanceCubeSize, kDistanceCubeSize, FORMAT_D16, kFollowsWindowSize);

  for (const ShaderFile& shader : kShaderFiles) {
    // A reference to this object's own field, so the result is stored there even when it is
    // SHADER_NONE.
    ShaderHandle& handle = this->*shader.handle;
    handle = renderer->loadShader(shader.path);
    if (handle == SHADER_NONE) return false;
  }

  loadDataViewShaders();

  // Shared by the materials and the noise volume, so a first run that has to compute several
  // volumes shows a single notice.
  bool noticeShown = false;
  for (int m = 0; m < kMaterialCount; m++) {
    if (!loadMaterial(m, noticeShown)) return false;
  }

  particleTexture = renderer->loadTexture("../Textures/Particle.png", 0);
  if (particleTexture == TEXTURE_NONE) return false;

  createHorizonLookupCube(kLookupCubeSize);

  initNoise();
  loadNoiseVolume(noticeShown);

  mesh->uploadBuffers(device);
  return true;
}

// The mesh object itself stays, so a later loadResources can upload its buffers again. The null
// test covers a call after shutdown, which deletes the mesh.
bool ShadowDemo::unloadResources() {
  fence.release();
  difference.release();
  if (mesh != nullptr) mesh->releaseBuffers();
  return true;
}

TextureHandle ShadowDemo::createHorizonLookupCube(int a) {
  ImageBuffer* faces[6];
  // The loop variable is a reference to the pointer; a plain copy would leave the array unset.
  for (ImageBuffer*& face : faces) face = new ImageBuffer();
  computeHorizonLookupFaces(faces, a);
  horizonLookupCube = renderer->addCubemap(faces);
  // The faces are deleted here only when the renderer returned no cube; after a success they must
  // not be touched.
  if (horizonLookupCube == TEXTURE_NONE) {
    for (ImageBuffer* face : faces) delete face;
  }
  return horizonLookupCube;
}
