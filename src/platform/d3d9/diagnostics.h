// Error reporting of the OpenGL device.
#pragma once

namespace d3d9gl {

// Counts an OpenGL error (d3d9GlErrorCount) and prints it.
void noteGlError(const char* message);

}  // namespace d3d9gl
