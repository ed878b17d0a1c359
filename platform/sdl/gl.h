#pragma once
// The OpenGL entry points above 1.2 that the drawing backend uses, looked up
// through SDL once the context exists, and small texture and framebuffer
// helpers. Everything else is fixed-function GL of a compatibility context.
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace plat::sdl {

struct GlFns {
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLBLENDFUNCSEPARATEPROC BlendFuncSeparate = nullptr;

  // Looks every entry up in the current context; false (with the missing
  // name in `error`) when one is absent.
  bool load(std::string& error);
};

// An RGBA texture of w by h from tightly packed RGBA bytes (or empty when
// pixels is null); nearest or linear filtering, clamped or repeating.
GLuint make_texture(int w, int h, const void* pixels, bool linear, bool repeat, bool mipmaps = false);

// A texture with a framebuffer drawing into it, optionally with a depth buffer.
struct RenderTarget {
  GLuint fbo = 0, tex = 0, depth = 0;
  int w = 0, h = 0;
};
bool make_target(const GlFns& gl, int w, int h, bool with_depth, RenderTarget& out);
void free_target(const GlFns& gl, RenderTarget& t);

}  // namespace plat::sdl
