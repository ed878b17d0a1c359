/*
 * Loads the framebuffer and blending entry points and builds the textures and off-screen targets
 * made with them. GlFns::load must have succeeded in the current context before make_target runs,
 * because it calls through those pointers. make_texture leaves its texture bound, and make_target
 * leaves framebuffer 0 bound and, on success, the viewport at the new size, so a caller restores
 * its own target afterwards.
 */
#include "platform/sdl/gl.h"

#include <SDL2/SDL.h>

namespace plat::sdl {

// error is written only while empty, so it keeps the first missing name.
template <class F>
static bool look_up(F& fn, const char* name, std::string& error) {
  fn = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
  if (!fn && error.empty()) error = std::string("OpenGL entry point missing: ") + name;
  return fn != nullptr;
}

bool GlFns::load(std::string& error) {
  // The &= below does not short-circuit, so the remaining entry points are still looked up after
  // one is missing.
  bool ok = true;
  ok &= look_up(GenFramebuffers, "glGenFramebuffers", error);
  ok &= look_up(DeleteFramebuffers, "glDeleteFramebuffers", error);
  ok &= look_up(BindFramebuffer, "glBindFramebuffer", error);
  ok &= look_up(FramebufferTexture2D, "glFramebufferTexture2D", error);
  ok &= look_up(CheckFramebufferStatus, "glCheckFramebufferStatus", error);
  ok &= look_up(GenRenderbuffers, "glGenRenderbuffers", error);
  ok &= look_up(DeleteRenderbuffers, "glDeleteRenderbuffers", error);
  ok &= look_up(BindRenderbuffer, "glBindRenderbuffer", error);
  ok &= look_up(RenderbufferStorage, "glRenderbufferStorage", error);
  ok &= look_up(FramebufferRenderbuffer, "glFramebufferRenderbuffer", error);
  ok &= look_up(BlendFuncSeparate, "glBlendFuncSeparate", error);
  return ok;
}

GLuint make_texture(int w, int h, const void* pixels, bool linear, bool repeat, bool mipmaps) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  // Has to be set before glTexImage2D, whose upload of level 0 then builds the smaller levels.
  if (mipmaps) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return tex;
}

bool make_target(const GlFns& gl, int w, int h, bool with_depth, RenderTarget& out) {
  RenderTarget t;
  t.w = w;
  t.h = h;
  t.tex = make_texture(w, h, nullptr, false, false);
  gl.GenFramebuffers(1, &t.fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
  if (with_depth) {
    gl.GenRenderbuffers(1, &t.depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, t.depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  bool ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The texture was made without pixels and its contents are undefined, so a new target is cleared
  // to transparent black.
  if (ok) {
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | (with_depth ? GL_DEPTH_BUFFER_BIT : 0));
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    // Frees the partly built target; out is left untouched on failure.
    free_target(gl, t);
    return false;
  }
  out = t;
  return true;
}

void free_target(const GlFns& gl, RenderTarget& t) {
  if (t.fbo) gl.DeleteFramebuffers(1, &t.fbo);
  if (t.depth) gl.DeleteRenderbuffers(1, &t.depth);
  if (t.tex) glDeleteTextures(1, &t.tex);
  // Zeroed names make a second call on the same target do nothing.
  t = RenderTarget{};
}

}  // namespace plat::sdl
