// Handles into the renderer's texture and shader tables: signed indices,
// -1 for failure or none; in render-target calls, -2 for the window's own
// colour buffer or the device's own depth buffer.
#pragma once

#include <cstdint>

using TextureHandle = std::int32_t;
using ShaderHandle = std::int32_t;

constexpr TextureHandle TEXTURE_NONE = -1;
constexpr ShaderHandle SHADER_NONE = -1;
constexpr TextureHandle FRAMEBUFFER = -2;
