// The program Present draws the back buffer into the window with, in place
// of a framebuffer blit: a blit needs a program of the driver's own, which a
// software driver builds anew at every start (at the first present, while
// the start waits for it), where this one is an ordinary program that the
// driver's shader cache keeps. Each window pixel takes its picture texel
// exactly, with the rows turned over (the window's row 0 is its bottom).
#pragma once

#include <epoxy/gl.h>

namespace d3d9gl {

class PresentProgram {
 public:
  // False when the driver cannot build it; Present then blits.
  bool create();
  void destroy();
  bool usable() const { return program_ != 0; }

  // Draws the 2D texture, of the window's size, into the window's
  // framebuffer. Leaves OpenGL's render states, viewport, draw framebuffer
  // and vertex array changed, and texture unit 0 empty: the caller puts
  // them back or invalidates them. The program in use is none again.
  void draw(GLuint texture, int width, int height);

 private:
  void prepare(GLuint texture, int width, int height);

  GLuint program_ = 0;
  bool prepared_ = false;
  GLuint vertexArray_ = 0;  // empty: the corners come from the vertex index
};

}  // namespace d3d9gl
