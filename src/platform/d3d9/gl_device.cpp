// The OpenGL device: creation on an SDL window, the swap chain, Reset,
// Present, the front buffer, and resource creation.
#include "platform/d3d9/gl_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/diagnostics.h"
#include "platform/d3d9/shader_blob.h"
#include "platform/win32/native_window.h"

namespace d3d9gl {
namespace {

// Makes an OpenGL 4.5 core context on an SDL window serve as a Direct3D 9 device, from creation to
// teardown. The parameters are checked first, then the context, the long-lived OpenGL objects and
// the swap chain are made; Reset repeats only the check and the swap chain. Present shows the back
// buffer and then trades its texture with the front one, which GetFrontBufferData reads.
// Registered resources form a list that Reset searches for leftovers and the destructor empties.
// This pointer records whose context is bound, so that makeCurrent can skip a needless switch.
GlDevice* currentDevice = nullptr;

// Counts errors of OpenGL calls; a program that does not compile is
// reported by the shader creation itself.
void GLAPIENTRY debugMessage(GLenum source, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message,
                             const void*) {
  if (type == GL_DEBUG_TYPE_ERROR && source != GL_DEBUG_SOURCE_SHADER_COMPILER) noteGlError(message);
}

// The checks that creation and Reset share; fills in the default back
// buffer format.
HRESULT checkPresentParameters(D3DPRESENT_PARAMETERS& parameters) {
  // Multisampling is refused as not available rather than as an invalid call, before the format
  // default is written into the struct.
  if (parameters.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
  if (parameters.BackBufferFormat == D3DFMT_UNKNOWN) parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (!glFormat(parameters.BackBufferFormat).colorRenderable) return invalidCall(Invalid::Unsupported);
  // The depth format is looked at only when an automatic depth buffer is asked for; otherwise it
  // may hold anything.
  if (parameters.EnableAutoDepthStencil && !glFormat(parameters.AutoDepthStencilFormat).depth)
    return invalidCall(Invalid::Unsupported);
  return D3D_OK;
}

// What to tell a user whose driver has no OpenGL 4.5 core: the best
// context it does make (core first, as the demo would use it), its version
// and renderer.
std::string missingOpenGlText(SDL_Window* window) {
  // This stays the answer when neither profile yields a context.
  std::string offered = "none";
  const int profiles[] = {SDL_GL_CONTEXT_PROFILE_CORE, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY};
  for (int profile : profiles) {
    // SDL keeps attributes from one context to the next. Resetting them drops the 4.5 request, and
    // on the second pass the 3.2 one, so the compatibility attempt asks for no particular version.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    if (profile == SDL_GL_CONTEXT_PROFILE_CORE) {
      // The lowest core version: drivers answer with the highest they have.
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    }
    SDL_GLContext probe = SDL_GL_CreateContext(window);
    if (probe == nullptr) continue;
    char text[256];
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // epoxy gives the version as ten times the major number plus the minor, so 33 prints as 3.3.
    std::snprintf(text, sizeof text, "%d.%d%s (%s)", epoxy_gl_version() / 10, epoxy_gl_version() % 10,
                  profile == SDL_GL_CONTEXT_PROFILE_CORE ? " core" : "",
                  renderer ? renderer : "unknown renderer");
    offered = text;
    // The probe is unbound before it is deleted, so that no context is current while it goes.
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(probe);
    break;
  }
  SDL_GL_ResetAttributes();
  return "This demo needs OpenGL 4.5 core; the driver offers " + offered +
         ". A newer graphics driver has it (without a GPU, Mesa's llvmpipe does).";
}

}  // namespace

// A failed initialize is undone by releasing the device: the destructor tests for the context and
// copes with members that are still null. The reason stays in result, and the caller gets either a
// complete device or null.
GlDevice* GlDevice::create(HWND window, D3DPRESENT_PARAMETERS& parameters, HRESULT& result) {
  result = checkPresentParameters(parameters);
  if (FAILED(result)) return nullptr;
  auto* device = new GlDevice;
  result = device->initialize(window, parameters);
  if (FAILED(result)) {
    device->Release();
    return nullptr;
  }
  return device;
}

HRESULT GlDevice::initialize(HWND window, D3DPRESENT_PARAMETERS& parameters) {
  window_ = win32NativeWindow(window);
  if (window_ == nullptr) return D3DERR_NOTAVAILABLE;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
  // The context gets object names of its own, even when another context is current while it is
  // made.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    // A driver without debug contexts still reports errors to the callback
    // of an ordinary one, if less thoroughly.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    context_ = SDL_GL_CreateContext(window_);
  }
  // Clears the text of an earlier failed attempt, so that a message found later belongs to this
  // one.
  noteDeviceFailure("");
  if (context_ == nullptr) {
    noteDeviceFailure(missingOpenGlText(window_));
    return D3DERR_NOTAVAILABLE;
  }
  // SDL has just made the new context current, so the record is set here without going through
  // makeCurrent.
  currentDevice = this;
  if (epoxy_gl_version() < 45) {
    noteDeviceFailure(missingOpenGlText(window_));
    return D3DERR_NOTAVAILABLE;
  }
  // Swapping does not wait for the display's refresh; the interval in the present parameters is
  // not consulted.
  SDL_GL_SetSwapInterval(0);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // Compares only the first eight characters, as the renderer string goes on with driver details.
  // The result decides in decodesBlockTextures whether compressed textures are kept decoded.
  softwareRenderer_ = renderer != nullptr &&
                      (std::strncmp(renderer, "llvmpipe", 8) == 0 || std::strncmp(renderer, "softpipe", 8) == 0);

  glEnable(GL_DEBUG_OUTPUT);
  // Synchronous output runs debugMessage inside the call that failed and on its thread, so
  // noteGlError is not entered from a thread of the driver.
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallback(debugMessage, nullptr);

  // Direct3D's depth range and row order: row 0 of every render target is
  // the top of the picture.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  // Front faces are the ones clockwise on screen.
  glFrontFace(GL_CW);
  // Rows are tightly packed in both directions. With OpenGL's default alignment of 4, a row of
  // three 16-bit pixels would be taken as 8 bytes instead of 6.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);

  glCreateFramebuffers(1, &framebuffer_);
  glCreateFramebuffers(1, &presentFramebuffer_);
  // The framebuffer, vertex array and pipeline are bound once and expected to stay bound; Present,
  // which disturbs the first two, binds them again.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
  glCreateVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glCreateProgramPipelines(1, &pipeline_);
  glBindProgramPipeline(pipeline_);
  // The result is not checked here because Present asks usable() and falls back to a blit.
  presentProgram_.create();
  glCreateSamplers(kMaxSamplers, samplers_);
  // Sampler object i stays on texture unit i.
  for (int i = 0; i < kMaxSamplers; ++i) glBindSampler(static_cast<GLuint>(i), samplers_[i]);

  // Makes a uniform buffer of fixed size and ties it to its binding point. The dynamic storage bit
  // is needed for later updates with glNamedBufferSubData, since storage made this way is
  // otherwise closed to them.
  auto makeBlock = [](GLuint& buffer, GLsizeiptr size, int binding) {
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, size, nullptr, GL_DYNAMIC_STORAGE_BIT);
    glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(binding), buffer);
  };
  // The block is as large as the whole constant file: 256 registers of four floats make 4096 bytes
  // for vertex shaders, and 224 make 3584 for pixel shaders.
  makeBlock(vertexFile_.buffer, sizeof vertexConstants_, shader_blob::kVertexConstantBinding);
  makeBlock(pixelFile_.buffer, sizeof pixelConstants_, shader_blob::kPixelConstantBinding);
  makeBlock(deviceBlockBuffer_, 16, shader_blob::kDeviceStateBinding);
  makeBlock(fixedBlockBuffer_, sizeof(FixedFunctionBlock), kFixedFunctionBinding);
  // This one gets a name but no storage yet.
  glCreateBuffers(1, &userBuffer_);

  // Vertices without a colour are white; without a specular colour, black.
  glVertexAttrib4f(shader_blob::kAttribColor0, 1, 1, 1, 1);
  glVertexAttrib4f(shader_blob::kAttribColor1, 0, 0, 0, 0);

  if (!createSwapChain(parameters)) {
    char text[160];
    // createSwapChain has already replaced sizes of 0 in the parameters, so the text shows the
    // size that was really tried.
    std::snprintf(text, sizeof text, "The graphics device cannot hold a back buffer of %u x %u pixels.",
                  parameters.BackBufferWidth, parameters.BackBufferHeight);
    noteDeviceFailure(text);
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  // Comes last because the default bindings are the swap chain's surfaces, which must exist by
  // now.
  resetStates();
  return D3D_OK;
}

// glGetError clears the flag it returns, so one failure is reported to one caller only; callers
// must keep the answer if they need it twice. Another kind of error is consumed too and gives
// false.
bool GlDevice::ranOutOfMemory() { return glGetError() == GL_OUT_OF_MEMORY; }

bool GlDevice::createSwapChain(D3DPRESENT_PARAMETERS& parameters) {
  if (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0) {
    // A size of 0 takes the window's; an empty window gets one pixel.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // Each side is filled in by itself: width 0 and height 600 on a drawable 800 pixels wide give
    // 800 x 600. The values go back through the reference, so the caller learns the real size.
    if (parameters.BackBufferWidth == 0) parameters.BackBufferWidth = w > 0 ? static_cast<UINT>(w) : 1;
    if (parameters.BackBufferHeight == 0) parameters.BackBufferHeight = h > 0 ? static_cast<UINT>(h) : 1;
  }
  // The count is only reported back; a single back buffer is made whatever it says.
  if (parameters.BackBufferCount == 0) parameters.BackBufferCount = 1;
  // The new buffers replace the old ones only once both exist. The error
  // flag is read before and after, so that only these allocations count;
  // what was there before may be the window's framebuffer's.
  if (ranOutOfMemory()) windowFramebufferLost_ = true;
  // Local references, so that every early return frees a half-made pair and leaves the members
  // alone.
  Ref<GlSurface> backBuffer, depth;
  backBuffer.adopt(GlSurface::backBuffer(this, parameters.BackBufferWidth, parameters.BackBufferHeight,
                                         parameters.BackBufferFormat));
  if (backBuffer && parameters.EnableAutoDepthStencil)
    depth.adopt(GlSurface::depthStencil(this, parameters.BackBufferWidth, parameters.BackBufferHeight,
                                        parameters.AutoDepthStencilFormat));
  // Read into a variable before the test below, whose other conditions could otherwise skip the
  // read and leave the flag set for the next caller.
  bool outOfMemory = ranOutOfMemory();
  if (!backBuffer || (parameters.EnableAutoDepthStencil && !depth) || outOfMemory) return false;
  backBuffer_ = backBuffer;
  autoDepth_ = depth;
  // Stored only on success, so parameters_ keeps describing the swap chain in use.
  parameters_ = parameters;
  return true;
}

// Used by Reset, so that the device's own bindings do not count as objects still in use, and by
// the destructor. No defaults are put back; a device that lives on needs resetStates afterwards.
void GlDevice::releaseBindings() {
  renderTarget_.reset(nullptr);
  depthStencil_.reset(nullptr);
  for (auto& texture : textures_) texture.reset(nullptr);
  for (auto& stream : streams_) stream = Stream{};
  indices_.reset(nullptr);
  declaration_.reset(nullptr);
  vertexShader_.reset(nullptr);
  pixelShader_.reset(nullptr);
}

GlDevice::~GlDevice() {
  // The deletions below act on whichever context is current, and that may be another device's.
  makeCurrent();
  // Bindings first: they hold references to resources.
  releaseBindings();
  backBuffer_.reset(nullptr);
  autoDepth_.reset(nullptr);
  fvfDeclarations_.clear();
  // Whatever the program still holds loses its OpenGL objects now.
  while (children_ != nullptr) {
    // releaseGl comes while the context still exists. Clearing device_ afterwards cuts the child's
    // way back to a device that is about to vanish, and unregistering moves children_ on, which
    // ends the loop.
    DeviceChild* child = children_;
    child->releaseGl();
    unregisterChild(child);
    child->device_ = nullptr;
  }
  // A device whose initialize failed before it had a context skips all of this. Names that were
  // never made are 0, which OpenGL's delete calls ignore.
  if (context_ != nullptr) {
    for (auto& entry : fixedPrograms_) glDeleteProgram(entry.second);
    GLuint buffers[] = {vertexFile_.buffer, pixelFile_.buffer, deviceBlockBuffer_, fixedBlockBuffer_,
                        userBuffer_};
    glDeleteBuffers(5, buffers);
    glDeleteSamplers(kMaxSamplers, samplers_);
    glDeleteProgramPipelines(1, &pipeline_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteFramebuffers(1, &presentFramebuffer_);
    presentProgram_.destroy();
    glDeleteFramebuffers(1, &probeFramebuffer_);
    glDeleteTextures(1, &probeTexture_);
    // The front texture and the fences belong to the context and have to go before it does; the
    // members' own destructors would run too late.
    front_.reset();
    fenceTwins_.deleteAll();
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  }
  // The hidden window outlives the context, which may have been bound to it.
  if (rebindWindow_ != nullptr) SDL_DestroyWindow(rebindWindow_);
  if (currentDevice == this) currentDevice = nullptr;
}

namespace {
// Shared by all devices of the process.
BlockTextureStorage blockTextureStorage = BlockTextureStorage::ByDriver;
}  // namespace

// An explicit choice wins over the driver's kind. makeTexture asks at each creation, so a later
// change leaves existing textures as they are.
bool GlDevice::decodesBlockTextures() const {
  if (blockTextureStorage == BlockTextureStorage::ByDriver) return softwareRenderer_;
  return blockTextureStorage == BlockTextureStorage::Decoded;
}

}  // namespace d3d9gl

// Lies outside the namespace, yet reaches the variable in the unnamed one because both are in the
// same source file.
void d3d9SetBlockTextureStorage(BlockTextureStorage storage) { d3d9gl::blockTextureStorage = storage; }

namespace d3d9gl {

// Has to come before OpenGL work, since several devices may take turns. On failure the record is
// left untouched, so the next call tries again.
bool GlDevice::makeCurrent() {
  if (context_ == nullptr) return false;
  if (currentDevice != this) {
    if (SDL_GL_MakeCurrent(window_, context_) != 0) return false;
    currentDevice = this;
  }
  return true;
}

// Puts the child at the head of a list linked through the children themselves, which needs no
// allocation and lets any of them leave without a search.
void GlDevice::registerChild(DeviceChild* child) {
  child->previous_ = nullptr;
  child->next_ = children_;
  if (children_ != nullptr) children_->previous_ = child;
  children_ = child;
}

void GlDevice::unregisterChild(DeviceChild* child) {
  // With no predecessor the child is either the head or not in the list at all; the comparison
  // tells them apart, so a repeated call changes nothing.
  if (child->previous_ != nullptr) child->previous_->next_ = child->next_;
  else if (children_ == child) children_ = child->next_;
  if (child->next_ != nullptr) child->next_->previous_ = child->previous_;
  child->previous_ = child->next_ = nullptr;
}

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* pCaps) {
  if (pCaps == nullptr) return invalidCall(Invalid::NullPointer);
  // The capabilities are the same for every device, so no context is needed.
  fillCaps(*pCaps);
  return D3D_OK;
}

// Refusals up to the parameter check leave the device as it was. After that its bindings and
// states are back at their defaults even when the call fails, because the leftovers can be counted
// only once the bindings are gone.
HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
  if (pPresentationParameters == nullptr) return invalidCall(Invalid::NullPointer);
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  // Works on a copy: the defaults filled in along the way reach the caller only on success.
  D3DPRESENT_PARAMETERS parameters = *pPresentationParameters;
  HRESULT checked = checkPresentParameters(parameters);
  if (FAILED(checked)) return checked;

  // A scene left open by the program ends here; otherwise Present would go on refusing.
  inScene_ = false;
  // A reset device holds nothing: its bindings go first, then every
  // default-pool object must already be gone.
  releaseBindings();
  // One reference is the device's own member. A second one, now that the bindings are gone, means
  // that the program still holds the surface.
  bool busy = backBuffer_->ownReferences() > 1 || (autoDepth_ && autoDepth_->ownReferences() > 1);
  for (DeviceChild* child = children_; child != nullptr && !busy; child = child->next_)
    if (child->pool() == D3DPOOL_DEFAULT && child != backBuffer_.get() && child != autoDepth_.get()) busy = true;
  if (busy) {
    // Binds the old swap chain again, so that the device can still draw once the program has
    // released its objects and retries.
    resetStates();
    return invalidCall(Invalid::ResourcesAlive);
  }
  if (!createSwapChain(parameters)) {
    resetStates();  // on the swap chain it had
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *pPresentationParameters = parameters;
  resetStates();
  return D3D_OK;
}

// The rectangles, the other window and the dirty region are ignored: the whole back buffer goes to
// the device's window.
HRESULT GlDevice::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
  if (inScene_) return invalidCall(Invalid::SceneOrder);
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  int dw = 0, dh = 0;
  // The order matters: the first call finds the size and rebinds a lost framebuffer, the second
  // has the driver size it. Nothing is drawn into the window before both succeed.
  if (!windowFramebufferUsable(dw, dh) || !windowFramebufferSized(dw, dh)) return D3DERR_DEVICELOST;
  UINT w = backBuffer_->width(), h = backBuffer_->height();
  glDisable(GL_SCISSOR_TEST);
  // A write mask left by the last draw would keep channels out of the window.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_.invalidate(GlStateCache::kRenderStates);  // the colour mask is the apply step's
  // A back buffer of 640 x 480 in a window of 800 x 600 takes the scaling blit below.
  bool sameSize = static_cast<int>(w) == dw && static_cast<int>(h) == dh;
  if (sameSize && presentProgram_.usable()) {
    presentProgram_.draw(backBuffer_->texture(), dw, dh);
    // Puts back what the program's draw replaced, then tells the cache what it can no longer rely
    // on: the texture of unit 0 and the viewport.
    glBindVertexArray(vertexArray_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    gl_.boundTextures[0] = 0;
    gl_.invalidate(GlStateCache::kDeviceBlock);  // the viewport; the render states are invalidated above
  } else {
    // The window's framebuffer has row 0 at the bottom.
    glNamedFramebufferTexture(presentFramebuffer_, GL_COLOR_ATTACHMENT0, backBuffer_->texture(), 0);
    // The destination runs from (0, dh) to (dw, 0), which turns the picture over: source row 0,
    // the top, lands on the window's top edge. Equal sizes are copied exactly, others are
    // smoothed.
    glBlitNamedFramebuffer(presentFramebuffer_, 0, 0, 0, static_cast<GLint>(w), static_cast<GLint>(h), 0, dh, dw,
                           0, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  }
  // Comes before the exchange below, while the back buffer still holds the texture just shown.
  SDL_GL_SwapWindow(window_);
  // The presented frame becomes the front; the old front is drawn next.
  if (frontMatchesBackBuffer()) {
    // The back buffer surface keeps its identity but now has another texture, so the attachment
    // OpenGL holds is out of date.
    backBuffer_->exchangeBackBufferStorage(front_);
    gl_.invalidate(GlStateCache::kFramebuffer);
  } else {
    front_.reset();  // no front rather than an older frame
  }
  return D3D_OK;
}

bool GlDevice::frontMatchesBackBuffer() {
  UINT w = backBuffer_->width(), h = backBuffer_->height();
  if (front_ && front_->width() == w && front_->height() == h && front_->format() == backBuffer_->format())
    return true;
  // The old front is freed first, so that its memory is available to the new one. From here on a
  // failure leaves no front at all.
  front_.reset();
  auto front = std::make_unique<TextureStorage>();
  bool made = front->create(GL_TEXTURE_2D, backBuffer_->format(), w, h, 1, 1, D3DUSAGE_RENDERTARGET,
                            D3DPOOL_DEFAULT);
  // The flag may also be the window framebuffer's, sized by the blit.
  bool outOfMemory = ranOutOfMemory();
  // Since the failure may be either one's, both are distrusted: the window's framebuffer is
  // rebuilt at the next present and the new texture is dropped.
  if (outOfMemory) windowFramebufferLost_ = true;
  if (outOfMemory || !made) return false;
  front_ = std::move(front);
  return true;
}

// The window's own framebuffer is the driver's, made at the size the
// display server gives the window, which another program may have changed
// since SDL last heard. A window larger than the device can hold cannot be
// shown (the window system would be handed more than it takes), and a
// framebuffer the driver failed to size must never be drawn into: the
// driver's threads would write through its missing storage.
bool GlDevice::windowFramebufferUsable(int& width, int& height) {
  win32EventClientSize(window_, width, height);
  // Drawing this frame may have made the driver size it, and fail.
  if (ranOutOfMemory()) windowFramebufferLost_ = true;
  // Negative sizes become 0, as the cast would turn -1 into more than four billion.
  if (!surfaceFits(static_cast<UINT>(std::max(width, 0)), static_cast<UINT>(std::max(height, 0)), 4)) {
    windowFramebufferLost_ = true;
    return false;
  }
  // After a rebind the flag stays set on purpose: it makes windowFramebufferSized probe even at a
  // known size, and that probe clears it.
  if (!windowFramebufferLost_) return true;
  // The driver keeps a framebuffer it failed to size until the context is
  // bound to another drawable and back; a hidden window serves as that.
  if (rebindWindow_ == nullptr)
    rebindWindow_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  bool rebound = rebindWindow_ != nullptr && SDL_GL_MakeCurrent(rebindWindow_, context_) == 0;
  // Goes back to the real window even if the first switch failed, so that what currentDevice says
  // still holds.
  if (SDL_GL_MakeCurrent(window_, context_) != 0) rebound = false;
  return rebound;
}

// Has the driver size the window's framebuffer now, before anything is
// drawn into it: clearing the device's one-pixel probe is an operation that
// looks at the window. A frame's own drawing does the same, so this is
// needed only for a size not seen before (or after a failure).
bool GlDevice::windowFramebufferSized(int width, int height) {
  if (width == probedWidth_ && height == probedHeight_ && !windowFramebufferLost_) return true;
  // The probe is made at first need and then kept until the destructor.
  if (probeTexture_ == 0) {
    glCreateTextures(GL_TEXTURE_2D, 1, &probeTexture_);
    glTextureStorage2D(probeTexture_, 1, GL_RGBA8, 1, 1);
    glCreateFramebuffers(1, &probeFramebuffer_);
    glNamedFramebufferTexture(probeFramebuffer_, GL_COLOR_ATTACHMENT0, probeTexture_, 0);
  }
  const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glClearNamedFramebufferfv(probeFramebuffer_, GL_COLOR, 0, black);
  // Replaces the old verdict instead of adding to it: a probe without an error is what ends the
  // lost state.
  windowFramebufferLost_ = ranOutOfMemory();
  if (windowFramebufferLost_) {
    // No real size equals -1, so the next present has to probe again.
    probedWidth_ = probedHeight_ = -1;
    return false;
  }
  probedWidth_ = width;
  probedHeight_ = height;
  return true;
}

// Builds a picture of the whole screen in system memory: black first, then the last presented
// frame where the window stands. Before any frame was presented the result is plain black and
// still a success.
HRESULT GlDevice::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) {
  auto* dest = dynamic_cast<GlSurface*>(pDestSurface);
  if (iSwapChain != 0) return invalidCall(Invalid::OutOfRange);
  // The cast gives null both for a null pointer and for a surface of another implementation, so
  // the original pointer decides which reason is noted.
  if (dest == nullptr)
    return invalidCall(pDestSurface == nullptr ? Invalid::NullPointer : Invalid::ForeignObject);
  if (dest->kind() != GlSurface::Kind::Plain || dest->format() != D3DFMT_A8R8G8B8)
    return invalidCall(Invalid::WrongKind);
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  // The screen is black but for the window's client area.
  UINT destWidth = dest->width(), destHeight = dest->height(), pitch = dest->plainPitch();
  BYTE* bits = dest->plainBits();
  for (UINT y = 0; y < destHeight; ++y) {
    // Steps by the pitch in bytes, which need not equal the width times four.
    DWORD* row = reinterpret_cast<DWORD*>(bits + static_cast<std::size_t>(y) * pitch);
    for (UINT x = 0; x < destWidth; ++x) row[x] = 0xFF000000u;
  }
  if (!front_) return D3D_OK;
  UINT frontWidth = front_->width(), frontHeight = front_->height();
  std::vector<BYTE> frame(static_cast<std::size_t>(frontWidth) * frontHeight * 4);
  // Row 0 of the texture is the top of the picture, so the rows come in the destination's order
  // and need no flip.
  glGetTextureImage(front_->name(), 0, GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(frame.size()),
                    frame.data());
  int wx = 0, wy = 0, ww = 0, wh = 0;
  SDL_GetWindowPosition(window_, &wx, &wy);
  SDL_GetWindowSize(window_, &ww, &wh);
  // The frame is cut off at the window's size, not scaled to it.
  long shownWidth = std::min<long>(frontWidth, ww), shownHeight = std::min<long>(frontHeight, wh);
  for (long y = 0; y < shownHeight; ++y) {
    long sy = wy + y;
    // The window may lie partly off the screen. At a vertical position of -10 the frame's rows 0
    // to 9 are skipped and row 10 lands on screen row 0; columns are treated alike.
    if (sy < 0 || sy >= static_cast<long>(destHeight)) continue;
    const BYTE* source = frame.data() + static_cast<std::size_t>(y) * frontWidth * 4;
    BYTE* target = bits + static_cast<std::size_t>(sy) * pitch;
    for (long x = 0; x < shownWidth; ++x) {
      long sx = wx + x;
      if (sx < 0 || sx >= static_cast<long>(destWidth)) continue;
      // Blue, green and red are copied and alpha is set to opaque, whatever the frame had there.
      std::memcpy(target + sx * 4, source + x * 4, 3);
      target[sx * 4 + 3] = 0xFF;
    }
  }
  return D3D_OK;
}

// Copies a render target into a plain surface of the same size and format. glGetTextureSubImage
// writes to system memory, so the call returns only when earlier drawing to the target is
// finished.
HRESULT GlDevice::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) {
  auto* source = dynamic_cast<GlSurface*>(pRenderTarget);
  auto* dest = dynamic_cast<GlSurface*>(pDestSurface);
  if (pRenderTarget == nullptr || pDestSurface == nullptr) return invalidCall(Invalid::NullPointer);
  if (source == nullptr || dest == nullptr || source->ownerDevice() != this)
    return invalidCall(Invalid::ForeignObject);
  if (!source->isRenderTarget() || dest->kind() != GlSurface::Kind::Plain)
    return invalidCall(Invalid::WrongKind);
  // Nothing here scales or converts, so the two surfaces have to agree exactly.
  if (source->width() != dest->width() || source->height() != dest->height() ||
      source->format() != dest->format())
    return invalidCall(Invalid::WrongKind);
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  const GlFormat& gl = source->gl();
  GLsizei bytes = static_cast<GLsizei>(dest->plainPitch() * dest->height());
  // Reads just the surface's own level and layer. A negative layer marks a surface without one and
  // is read as layer 0.
  glGetTextureSubImage(source->texture(), static_cast<GLint>(source->level()), 0, 0,
                       source->layer() < 0 ? 0 : source->layer(), static_cast<GLsizei>(source->width()),
                       static_cast<GLsizei>(source->height()), 1, gl.format, gl.type, bytes, dest->plainBits());
  return D3D_OK;
}

// -- Resources ---------------------------------------------------------------

namespace {

// Common path of the three texture kinds. The output is cleared first, so every refusal leaves
// null, and a texture whose storage cannot be made is released before the caller sees it.
template <class Texture>
HRESULT makeTexture(GlDevice* device, GLenum target, UINT width, UINT height, UINT depth, UINT levels,
                    DWORD usage, D3DFORMAT format, D3DPOOL pool, Texture** out) {
  *out = nullptr;
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return invalidCall(Invalid::Unsupported);
  if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_NOTAVAILABLE;
  if (!device->makeCurrent()) return invalidCall(Invalid::NoContext);
  auto* texture = new Texture;
  // Attached before its storage is made, so that the Release on failure acts on a texture that
  // knows its device.
  texture->attachTo(device, pool);
  // Only the render target and dynamic bits are passed on; other usage bits are dropped without an
  // error.
  if (!texture->storage().create(target, format, width, height, depth, levels,
                                 usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC), pool,
                                 device->decodesBlockTextures())) {
    texture->Release();
    return invalidCall(Invalid::Unsupported);
  }
  *out = texture;
  return D3D_OK;
}

}  // namespace

HRESULT GlDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE*) {
  if (ppTexture == nullptr) return invalidCall(Invalid::NullPointer);
  // A pointer of the concrete type is needed because makeTexture calls storage(), which the
  // interface does not offer. The assignment below also passes on the null of a failure.
  GlTexture* texture = nullptr;
  HRESULT hr = makeTexture(this, GL_TEXTURE_2D, Width, Height, 1, Levels, Usage, Format, Pool, &texture);
  *ppTexture = texture;
  return hr;
}

// A cube face is square, so the edge serves as both width and height.
HRESULT GlDevice::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                    IDirect3DCubeTexture9** ppCubeTexture, HANDLE*) {
  if (ppCubeTexture == nullptr) return invalidCall(Invalid::NullPointer);
  GlCubeTexture* texture = nullptr;
  HRESULT hr = makeTexture(this, GL_TEXTURE_CUBE_MAP, EdgeLength, EdgeLength, 1, Levels, Usage, Format, Pool,
                           &texture);
  *ppCubeTexture = texture;
  return hr;
}

HRESULT GlDevice::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                      D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture,
                                      HANDLE*) {
  if (ppVolumeTexture == nullptr) return invalidCall(Invalid::NullPointer);
  *ppVolumeTexture = nullptr;
  // Refused here because makeTexture would accept a render target in the default pool.
  if (Usage & D3DUSAGE_RENDERTARGET) return invalidCall(Invalid::Unsupported);
  GlVolumeTexture* texture = nullptr;
  HRESULT hr = makeTexture(this, GL_TEXTURE_3D, Width, Height, Depth, Levels, Usage, Format, Pool, &texture);
  *ppVolumeTexture = texture;
  return hr;
}

// A length of 0 is an invalid call, while one above the limit of 256 MiB, or a failed allocation,
// comes back as out of video memory.
HRESULT GlDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                     IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*) {
  if (ppVertexBuffer == nullptr) return invalidCall(Invalid::NullPointer);
  *ppVertexBuffer = nullptr;
  if (Length == 0) return invalidCall(Invalid::Unsupported);
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  auto* buffer = new GlVertexBuffer(Usage, FVF, Pool);
  buffer->attachTo(this, Pool);
  if (!buffer->storage().create(Length)) {
    buffer->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *ppVertexBuffer = buffer;
  return D3D_OK;
}

HRESULT GlDevice::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                    IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE*) {
  if (ppIndexBuffer == nullptr) return invalidCall(Invalid::NullPointer);
  *ppIndexBuffer = nullptr;
  // Only 16-bit and 32-bit indices exist; any other format is refused before an object is made.
  if (Length == 0 || (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32))
    return invalidCall(Invalid::Unsupported);
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  auto* buffer = new GlIndexBuffer(Usage, Format, Pool);
  buffer->attachTo(this, Pool);
  if (!buffer->storage().create(Length)) {
    buffer->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *ppIndexBuffer = buffer;
  return D3D_OK;
}

// The multisample quality and the discard flag are ignored, as there is no multisampling.
HRESULT GlDevice::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                            D3DMULTISAMPLE_TYPE MultiSample, DWORD, BOOL,
                                            IDirect3DSurface9** ppSurface, HANDLE*) {
  if (ppSurface == nullptr) return invalidCall(Invalid::NullPointer);
  *ppSurface = nullptr;
  if (MultiSample != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  *ppSurface = GlSurface::depthStencil(this, Width, Height, Format);
  return *ppSurface != nullptr ? D3D_OK : invalidCall(Invalid::Unsupported);
}

HRESULT GlDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DSurface9** ppSurface, HANDLE*) {
  if (ppSurface == nullptr) return invalidCall(Invalid::NullPointer);
  *ppSurface = nullptr;
  // Other pools are passed on to the surface. Unlike the other creations of surfaces and buffers,
  // this one does not ask for the context.
  if (Pool == D3DPOOL_MANAGED) return invalidCall(Invalid::Unsupported);
  *ppSurface = GlSurface::plain(this, Width, Height, Format, Pool);
  return *ppSurface != nullptr ? D3D_OK : invalidCall(Invalid::Unsupported);
}

// A declaration is made without the device, so no context is needed.
HRESULT GlDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                          IDirect3DVertexDeclaration9** ppDecl) {
  if (ppDecl == nullptr) return invalidCall(Invalid::NullPointer);
  *ppDecl = GlVertexDeclaration::create(pVertexElements);
  return *ppDecl != nullptr ? D3D_OK : invalidCall(Invalid::BadDescription);
}

// The output is cleared before the shader code is checked, so that a caller who ignores the result
// finds null and not an old pointer.
HRESULT GlDevice::CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) {
  if (ppShader == nullptr) return invalidCall(Invalid::NullPointer);
  *ppShader = nullptr;
  if (pFunction == nullptr) return invalidCall(Invalid::NullPointer);
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  *ppShader = GlVertexShader::create(this, pFunction);
  return *ppShader != nullptr ? D3D_OK : invalidCall(Invalid::BadDescription);
}

// Follows the same order as CreateVertexShader; the context must be current before the shader is
// made.
HRESULT GlDevice::CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) {
  if (ppShader == nullptr) return invalidCall(Invalid::NullPointer);
  *ppShader = nullptr;
  if (pFunction == nullptr) return invalidCall(Invalid::NullPointer);
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  *ppShader = GlPixelShader::create(this, pFunction);
  return *ppShader != nullptr ? D3D_OK : invalidCall(Invalid::BadDescription);
}

}  // namespace d3d9gl
