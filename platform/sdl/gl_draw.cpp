/*
 * Draws the 2D and 3D picture with fixed-function OpenGL into an off-screen framebuffer and scales
 * that into the window at the end of a frame. The setters record target, view, camera, transform
 * and modes in state_, and the apply functions push them to GL. Quads of the 3D view wait in
 * batches_; direct drawing and changes of target, projection or blending flush them first, so the
 * drawing order holds. start() has to succeed before anything is drawn; until then the setters
 * just record. A frame runs from begin_frame() through the drawing calls to end_frame().
 */
#include "platform/sdl/gl_draw.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sdl/letterbox.h"

namespace plat::sdl {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxSurface = 8192;
constexpr int64_t kTextKeepFrames = 120;
constexpr size_t kTextCacheMax = 2048;
constexpr int kWorldTextScale = 4;
// The coverage from which a letter of world text counts as solid.
constexpr float kSolidText = 0.5f;
constexpr Mat4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A non-finite value becomes 1, so a NaN alpha draws opaque.
double clamp01(double a) { return std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 1.0; }

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Leaves v unchanged when its length is near zero or not finite. The negated comparison also
// rejects NaN.
bool normalise(Vec3& v) {
  double l = std::sqrt(dot(v, v));
  if (!(l > 1e-12) || !std::isfinite(l)) return false;
  v = {v.x / l, v.y / l, v.z / l};
  return true;
}

// Left-handed look-at and perspective (depth to OpenGL's -1..1). False when
// the camera is degenerate (eye on target, up along the line of sight).
bool camera_matrix(const Projection& p, Mat4& out) {
  Vec3 z = sub(p.target, p.eye);
  if (!normalise(z)) return false;
  // With the view direction (0, 0, 1) and up (0, -1, 0), x becomes (-1, 0, 0) and y (0, -1, 0).
  Vec3 x = cross(p.up, z);
  if (!normalise(x)) return false;
  // z and x are perpendicular unit vectors, so y has length 1 without normalising.
  Vec3 y = cross(z, x);
  Mat4 view{
      x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -dot(x, p.eye), -dot(y, p.eye), -dot(z, p.eye),
      1};
  // An unusable field of view, aspect or clipping distance is replaced on its own; it does not
  // make the camera fail.
  double fov = std::isfinite(p.fov) && p.fov > 0 && p.fov < 180 ? p.fov : 45;
  double aspect = std::isfinite(p.aspect) && p.aspect > 0 ? p.aspect : 16.0 / 9.0;
  double n = std::isfinite(p.znear) && p.znear > 0 ? p.znear : 1;
  double f = std::isfinite(p.zfar) && p.zfar > n ? p.zfar : n + 10;
  // fov is the full vertical angle in degrees, so pi / 360 gives half of it in radians. A fov of
  // 90 gives t = 1.
  double t = 1 / std::tan(fov * kPi / 360);
  // Stored by columns, with w taking the view depth. For n = 1 and f = 11 the depth terms are 1.2
  // and -2.2: depth 1 maps to -1 / 1 = -1 and depth 11 to 11 / 11 = 1.
  Mat4 proj{t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (f - n), 1, 0, 0, -2 * f * n / (f - n), 0};
  out = mat4_multiply(proj, view);
  return true;
}

// A point of a part placed at (x, y): local offset (dx, dy) scaled, then
// turned by angle degrees counter-clockwise on a y-down screen.
struct Placer {
  double x, y, xs, ys, ca, sa;
  void at(double dx, double dy, double& ox, double& oy) const {
    dx *= xs;
    dy *= ys;
    // At 90 degrees ca is 0 and sa is 1, so the offset (1, 0) lands at (x, y - 1), which is up on
    // the screen.
    ox = x + dx * ca + dy * sa;
    oy = y - dx * sa + dy * ca;
  }
};
Placer placer(double x, double y, double xs, double ys, double angle) {
  double a = std::isfinite(angle) ? angle * kPi / 180 : 0;
  return {x, y, xs, ys, std::cos(a), std::sin(a)};
}
}  // namespace

// Makes no GL calls, so it may run before start(). The camera computed here is the one kept if the
// first set_projection() is degenerate.
GlDraw::GlDraw(SDL_Window* window, int pic_w, int pic_h) : win_(window), pic_w_(pic_w), pic_h_(pic_h) {
  state_.vw = pic_w;
  state_.vh = pic_h;
  Projection def;
  def.target = {0, 0, 1};
  def.up = {0, -1, 0};
  camera_matrix(def, state_.camera);
}

// Deletes GL objects, so the context must still exist and be current. After a failed start() there
// is nothing to delete here.
GlDraw::~GlDraw() {
  if (!started_) return;
  for (auto& [k, t] : texts_) glDeleteTextures(1, &t.tex);
  for (auto& [id, s] : surfaces_) free_target(gl_, s);
  free_target(gl_, picture_);
  sprites_.clear();
}

bool GlDraw::start(std::string& error) {
  if (!gl_.load(error)) return false;
  GLint max = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
  // The lower limit wins: a driver that reports 16384 still gives 8192. Surfaces above it are
  // refused, and rendered text is cropped to it.
  if (max > 0) max_texture_ = std::min<int>(max, kMaxSurface);
  if (!make_target(gl_, pic_w_, pic_h_, true, picture_)) {
    error = "cannot make the off-screen picture (framebuffer incomplete)";
    return false;
  }
  // Set only once picture_ exists, because the drawing methods take this flag as proof that they
  // can draw.
  started_ = true;
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // Equal depth passes, so a quad drawn later on the same plane covers the earlier one.
  glDepthFunc(GL_LEQUAL);
  apply_state();
  return true;
}

// ---- state

void GlDraw::bind_target() {
  // The waiting quads belong to the framebuffer that is still bound, so they are drawn before it
  // changes.
  flush_batches();
  auto it = surfaces_.find(state_.target);
  // A target without an entry in surfaces_, such as -1, means the picture.
  const RenderTarget& t = it != surfaces_.end() ? it->second : picture_;
  gl_.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glViewport(0, 0, t.w, t.h);
}

void GlDraw::apply_projection() {
  // Draws the waiting quads under the projection they were added with. It must come before
  // glMatrixMode, since a flush leaves the modelview matrix selected.
  flush_batches();
  glMatrixMode(GL_PROJECTION);
  auto it = surfaces_.find(state_.target);
  bool on_picture = it == surfaces_.end();
  // The camera applies to the picture only; a surface gets a flat projection in its own pixels
  // even while 3D is on.
  if (on_picture && state_.in3d) {
    glLoadMatrixd(state_.camera.data());
  } else {
    glLoadIdentity();
    double x = 0, y = 0, w = 0, h = 0;
    if (on_picture) {
      x = state_.vx, y = state_.vy, w = state_.vw, h = state_.vh;
    } else {
      w = it->second.w, h = it->second.h;
    }
    // A negative size is let through and mirrors the view. Only a size near zero or not finite is
    // replaced, because glOrtho rejects an empty range.
    if (!(std::abs(w) > 1e-9) || !std::isfinite(w)) w = 1;
    if (!(std::abs(h) > 1e-9) || !std::isfinite(h)) h = 1;
    // The bottom edge is y + h, so y grows downward: a view of 0, 0, 640, 480 puts (0, 0) at the
    // top left.
    glOrtho(x, x + w, y + h, y, -32000, 32000);
  }
  glMatrixMode(GL_MODELVIEW);
  // The transform is loaded in 2D and for surfaces too, not just in 3D.
  glLoadMatrixd(state_.transform.data());
  // Surfaces are made without a depth buffer, so depth testing is kept to the picture.
  if (on_picture && state_.in3d && state_.hidden)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
}

void GlDraw::apply_alpha_test() {
  if (state_.alpha_test) {
    glEnable(GL_ALPHA_TEST);
    // Fragments with an alpha equal to the reference pass; 128 becomes about 0.502.
    glAlphaFunc(GL_GEQUAL, static_cast<GLfloat>(state_.alpha_ref / 255.0));
  } else {
    glDisable(GL_ALPHA_TEST);
  }
}

void GlDraw::apply_state() {
  // Comes first because its flush has to draw the waiting quads while GL still holds the previous
  // blend function.
  bind_target();
  apply_projection();
  apply_alpha_test();
  // Colour per mode; alpha always accumulates as in normal blending, so a
  // surface drawn into keeps a sensible coverage.
  GLenum src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;
  switch (state_.blend) {
    case BlendMode::Normal:
      break;
    case BlendMode::Add:
      dst = GL_ONE;
      break;
    case BlendMode::Subtract:
      // Gives dst * (1 - src) per channel: a source red of 255 removes all red, and black changes
      // nothing.
      src = GL_ZERO;
      dst = GL_ONE_MINUS_SRC_COLOR;
      break;
    case BlendMode::Max:
      // Gives src * alpha + dst * (1 - src), so bright areas approach white without overflowing as
      // Add can.
      dst = GL_ONE_MINUS_SRC_COLOR;
      break;
  }
  gl_.BlendFuncSeparate(src, dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Red sits in the lowest byte, so 0x0000FF is pure red. An alpha of 0.5 rounds to 128.
void GlDraw::colour(Colour c, double alpha) {
  glColor4ub(static_cast<GLubyte>(c & 255), static_cast<GLubyte>((c >> 8) & 255),
             static_cast<GLubyte>((c >> 16) & 255), static_cast<GLubyte>(std::lround(clamp01(alpha) * 255)));
}

// ---- frame

void GlDraw::begin_frame(Colour clear_colour) {
  if (!started_) return;
  ++frame_;
  state_.target = -1;
  state_.vx = state_.vy = 0;
  state_.vw = pic_w_;
  state_.vh = pic_h_;
  apply_state();
  glClearColor((clear_colour & 255) / 255.f, ((clear_colour >> 8) & 255) / 255.f,
               ((clear_colour >> 16) & 255) / 255.f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlDraw::set_view(double x, double y, double w, double h) {
  state_.vx = x, state_.vy = y, state_.vw = w, state_.vh = h;
  if (started_) apply_projection();
}

void GlDraw::end_frame() {
  if (!started_) return;
  flush_batches();
  if (overlay) {
    // The overlay gets plain 2D settings in picture pixels. Restoring the saved state afterwards
    // keeps them out of the next frame, except that the target stays the picture.
    State saved = state_;
    state_.target = -1;
    state_.vx = state_.vy = 0;
    state_.vw = pic_w_, state_.vh = pic_h_;
    state_.in3d = false;
    state_.transform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    state_.alpha_test = false;
    state_.blend = BlendMode::Normal;
    apply_state();
    overlay();
    state_ = saved;
    state_.target = -1;
  }
  present();
  // Runs after present(), whose flush has drawn any quad that might still use a text texture
  // deleted here.
  evict_text();
  // present() leaves its own framebuffer, matrices and switched-off tests in GL, so the recorded
  // state is pushed again.
  apply_state();
}

void GlDraw::present() {
  flush_batches();
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(win_, &dw, &dh);
  Letterbox lb = fit_letterbox(dw, dh, pic_w_, pic_h_);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, dw, dh);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_ALPHA_TEST);
  // Copies the picture's colours as they are; with blending on, its alpha would let the black
  // background through.
  glDisable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Here y grows upward, like the rows of the picture texture, so the picture's top at v = 1 lands
  // on top without a flip.
  glOrtho(0, dw, 0, dh, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, picture_.tex);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2d(0, 0), glVertex2d(lb.x, lb.y);
  glTexCoord2d(1, 0), glVertex2d(lb.x + lb.w, lb.y);
  glTexCoord2d(1, 1), glVertex2d(lb.x + lb.w, lb.y + lb.h);
  glTexCoord2d(0, 1), glVertex2d(lb.x, lb.y + lb.h);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  SDL_GL_SwapWindow(win_);
}

bool GlDraw::save_screenshot(const std::string& path) {
  if (!started_ || path.empty()) return false;
  flush_batches();
  std::vector<unsigned char> px(static_cast<size_t>(pic_w_) * pic_h_ * 4);
  // Reads the picture even while a surface is the target; bind_target() below goes back to that
  // surface.
  gl_.BindFramebuffer(GL_FRAMEBUFFER, picture_.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, pic_w_, pic_h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  bind_target();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pic_w_, pic_h_, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return false;
  size_t row = static_cast<size_t>(pic_w_) * 4;
  for (int y = 0; y < pic_h_; ++y) {  // GL rows run bottom-up
    // The two images differ in row order and perhaps in row length, hence the separate offsets. In
    // a picture 480 high, row 0 here comes from GL row 479.
    auto* dst = static_cast<unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    const unsigned char* src = &px[static_cast<size_t>(pic_h_ - 1 - y) * row];
    for (size_t i = 0; i < row; i += 4) {
      dst[i] = src[i], dst[i + 1] = src[i + 1], dst[i + 2] = src[i + 2];
      dst[i + 3] = 255;  // the picture is opaque on screen
    }
  }
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// The first argument is ignored. If vsync is refused, swapping without a wait is asked for
// instead.
void GlDraw::display_reset(int, bool vsync) {
  // Antialiasing is not offered: the picture is drawn at its own size.
  if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0 && vsync) SDL_GL_SetSwapInterval(0);
}

// Sizes outside 1 to 16384 are ignored. The picture keeps its own size; present() fits it into the
// new window.
void GlDraw::set_window_size(int w, int h) {
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return;
  SDL_SetWindowSize(win_, w, h);
}

// ---- 2D primitives

void GlDraw::polygon(GLenum mode, const double* xy, int n, Colour c, double alpha) {
  flush_batches();
  colour(c, alpha);
  glBegin(mode);
  for (int i = 0; i < n; ++i) glVertex2d(xy[2 * i], xy[2 * i + 1]);
  glEnd();
}

void GlDraw::batch_quad(const Vertex (&v)[4], GLuint tex, Colour c, double alpha, bool text) {
  // World corners (the transform applied here, so quads under different
  // transforms share a call) and the screen they may cover.
  const Mat4& m = state_.transform;
  const Mat4& cam = state_.camera;
  const uint8_t rgba[4] = {static_cast<uint8_t>(c & 255), static_cast<uint8_t>((c >> 8) & 255),
                           static_cast<uint8_t>((c >> 16) & 255),
                           static_cast<uint8_t>(std::lround(clamp01(alpha) * 255))};
  BatchVertex w[4];
  ScreenBox box;
  bool behind = false;  // a corner at or behind the eye: no box worked out
  for (int i = 0; i < 4; ++i) {
    const double x = v[i].x, y = v[i].y;
    w[i] = {m[0] * x + m[4] * y + m[12],
            m[1] * x + m[5] * y + m[13],
            m[2] * x + m[6] * y + m[14],
            v[i].u,
            v[i].v,
            rgba[0],
            rgba[1],
            rgba[2],
            rgba[3]};
    // Only x, y and w after the camera are needed, as depth plays no part in the screen box.
    const double cx = cam[0] * w[i].x + cam[4] * w[i].y + cam[8] * w[i].z + cam[12];
    const double cy = cam[1] * w[i].x + cam[5] * w[i].y + cam[9] * w[i].z + cam[13];
    const double cw = cam[3] * w[i].x + cam[7] * w[i].y + cam[11] * w[i].z + cam[15];
    // Dividing by a w at or below zero would put the corner in a false place. w[i] is already
    // filled, so the quad is still drawn whole.
    if (!(cw > 1e-6)) {
      behind = true;
      continue;
    }
    box.add(ScreenBox{cx / cw, cy / cw, cx / cw, cy / cw});
  }
  if (behind || !std::isfinite(box.x0 + box.x1 + box.y0 + box.y1)) {
    box = ScreenBox::everything();
  } else {
    // A pixel's worth of margin around the corners; nothing off the picture
    // is drawn, so a quad wholly off it covers nothing.
    const double mx = 2.0 / pic_w_, my = 2.0 / pic_h_;
    // In a picture 640 wide the margin is 0.003125. A quad from 1.5 to 2 gets x0 of about 1.497
    // and x1 of 1, an empty box that stops no other quad from joining an earlier call.
    box = ScreenBox{std::max(-1.0, box.x0 - mx), std::max(-1.0, box.y0 - my), std::min(1.0, box.x1 + mx),
                    std::min(1.0, box.y1 + my)};
  }
  // The key carries the alpha test in force now, so set_alpha_test() need not flush.
  batches_.add(BatchKey{tex, state_.alpha_test, state_.alpha_ref, text}, w, box);
}

// Batches the quad in the 3D view of the picture and draws it at once everywhere else.
void GlDraw::quad(const Vertex (&v)[4], GLuint tex, Colour c, double alpha, bool text) {
  const Mat4& m = state_.transform;
  // A batched corner keeps just x, y and z, so a transform that could make w differ from 1 is left
  // to GL.
  const bool affine = m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1;
  if (state_.in3d && state_.target == -1 && affine) return batch_quad(v, tex, c, alpha, text);
  flush_batches();
  if (tex) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex);
  }
  colour(c, alpha);
  auto emit = [&] {
    glBegin(GL_QUADS);
    for (const Vertex& p : v) {
      glTexCoord2d(p.u, p.v);
      glVertex2d(p.x, p.y);
    }
    glEnd();
  };
  if (text && state_.in3d) {
    text_passes(emit, state_.alpha_test ? static_cast<float>(state_.alpha_ref / 255.0) : 0.f);
    // text_passes() leaves the alpha test on with its own reference, so the recorded setting is
    // put back.
    apply_alpha_test();
  } else {
    emit();
  }
  if (tex) glDisable(GL_TEXTURE_2D);
}

// Text in the world is a quad with letters on a clear ground. It is blended
// in without writing depth, so the clear ground hides nothing drawn later
// behind it (no box around a label); then its solid letters alone write
// depth, so what is drawn later behind them still goes under them. The
// alpha test stays on, its reference left at the solid one.
void GlDraw::text_passes(const std::function<void()>& emit, float ref) {
  glEnable(GL_ALPHA_TEST);
  // With a reference of 0 every fragment passes, so the soft letter edges are blended too.
  glAlphaFunc(GL_GEQUAL, ref);
  glDepthMask(GL_FALSE);
  emit();
  glDepthMask(GL_TRUE);
  // The second pass writes depth only; with colour on, the letters would be blended twice.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // The stricter reference wins: 200 / 255 is about 0.78 and stays, while 0 rises to 0.5.
  glAlphaFunc(GL_GEQUAL, std::max(ref, kSolidText));
  emit();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GlDraw::flush_batches() {
  // Called before the empty test, so it also runs when quad() flushes merely to draw world text
  // directly.
  atlas_.upload();
  if (batches_.empty()) return;
  // The corners are world coordinates already. The alpha test stays on for
  // every call: a call without it passes every fragment (alpha >= 0), which
  // changes only the reference between calls, not the state.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_ALPHA_TEST);
  // References lie between 0 and 1, so -1 matches none and the first call sets the alpha function.
  GLfloat ref = -1;
  GLuint bound = 0;
  bool textured = false;
  batches_.flush([&](const BatchKey& k, const BatchVertex* v, size_t n) {
    const GLfloat r = k.alpha_test ? static_cast<GLfloat>(k.alpha_ref / 255.0) : 0.f;
    if (r != ref) glAlphaFunc(GL_GEQUAL, ref = r);
    if ((k.tex != 0) != textured) {
      textured = k.tex != 0;
      if (textured)
        glEnable(GL_TEXTURE_2D);
      else
        glDisable(GL_TEXTURE_2D);
    }
    if (k.tex && k.tex != bound) glBindTexture(GL_TEXTURE_2D, bound = k.tex);
    auto emit = [&] {
      glBegin(GL_QUADS);
      for (size_t i = 0; i < n; ++i) {
        glColor4ub(v[i].r, v[i].g, v[i].b, v[i].a);
        glTexCoord2d(v[i].u, v[i].v);
        glVertex3d(v[i].x, v[i].y, v[i].z);
      }
      glEnd();
    };
    if (k.text) {
      text_passes(emit, r);
      // Records the reference text_passes() left in GL. With r = 0 it is now 0.5, so a following
      // call with 0 sets it again instead of taking it as already set.
      ref = std::max(r, kSolidText);
    } else {
      emit();
    }
  });
  if (textured) glDisable(GL_TEXTURE_2D);
  // The batches were drawn under an identity matrix; direct drawing relies on the recorded
  // transform and alpha test being back.
  glLoadMatrixd(state_.transform.data());
  apply_alpha_test();
}

void GlDraw::rect(double x1, double y1, double x2, double y2, const std::array<Colour, 4>& corners,
                  double alpha, bool outline) {
  if (!started_) return;
  flush_batches();
  // The corner colours follow this order: (x1, y1), (x2, y1), (x2, y2), (x1, y2).
  const double px[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  if (outline) {
    // Through the middle of the edge pixels.
    double l = std::min(x1, x2) + 0.5, r = std::max(x1, x2) - 0.5;
    // An outline from 10 to 20 runs from 10.5 to 19.5, through the centres of pixels 10 and 19.
    double t = std::min(y1, y2) + 0.5, b = std::max(y1, y2) - 0.5;
    const double o[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 4; ++i) {
      colour(corners[i], alpha);
      glVertex2d(o[i][0], o[i][1]);
    }
    glEnd();
    return;
  }
  // A fan about the middle blends the four corners more evenly than two triangles.
  glBegin(GL_TRIANGLE_FAN);
  unsigned r = 0, g = 0, b = 0;
  for (Colour c : corners) r += c & 255, g += (c >> 8) & 255, b += (c >> 16) & 255;
  colour((r / 4) | ((g / 4) << 8) | ((b / 4) << 16), alpha);
  glVertex2d((x1 + x2) / 2, (y1 + y2) / 2);
  // The fifth step repeats corner 0 to close the fan.
  for (int i = 0; i <= 4; ++i) {
    colour(corners[i % 4], alpha);
    glVertex2d(px[i % 4][0], px[i % 4][1]);
  }
  glEnd();
}

void GlDraw::roundrect(double x1, double y1, double x2, double y2, double radius, Colour c, double alpha,
                       bool outline) {
  if (!started_) return;
  double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  if (outline) l += 0.5, r -= 0.5, t += 0.5, b -= 0.5;
  // The radius is limited to half the shorter side: a filled box of 100 by 20 allows at most 10,
  // where the short ends become half circles.
  double rad = std::isfinite(radius) ? std::clamp(radius, 0.0, std::min(r - l, b - t) / 2) : 0;
  rad = std::max(0.0, rad);
  constexpr int kSeg = 8;
  std::vector<double> xy;
  xy.reserve(4 * (kSeg + 1) * 2 + 2);
  const double centres[4][2] = {
      {r - rad, t + rad}, {r - rad, b - rad}, {l + rad, b - rad}, {l + rad, t + rad}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= kSeg; ++i) {
      // Corner 0, top right, sweeps from -90 to 0 degrees and the next from 0 to 90, so the points
      // run clockwise on screen. The straight sides come from joining one arc's end to the next
      // one's start.
      double a = (-90 + 90.0 * k + 90.0 * i / kSeg) * kPi / 180;
      xy.push_back(centres[k][0] + rad * std::cos(a));
      xy.push_back(centres[k][1] + rad * std::sin(a));
    }
  polygon(outline ? GL_LINE_LOOP : GL_POLYGON, xy.data(), static_cast<int>(xy.size() / 2), c, alpha);
}

void GlDraw::line(double x1, double y1, double x2, double y2, double width, Colour c, double alpha) {
  if (!started_) return;
  double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
  // A line without length has no direction to take a normal from, so nothing is drawn.
  if (!(len > 0) || !std::isfinite(len)) return;
  double w = std::isfinite(width) && width > 0 ? width : 1;
  // Half the width to either side: from (0, 0) to (10, 0) with width 2 the offset is (0, 1), and
  // the quad covers y from -1 to 1.
  double nx = -dy / len * w / 2, ny = dx / len * w / 2;
  const double xy[8] = {x1 + nx, y1 + ny, x2 + nx, y2 + ny, x2 - nx, y2 - ny, x1 - nx, y1 - ny};
  polygon(GL_QUADS, xy, 4, c, alpha);
}

void GlDraw::triangle(double x1, double y1, double x2, double y2, double x3, double y3, Colour c,
                      double alpha, bool outline) {
  if (!started_) return;
  const double xy[6] = {x1, y1, x2, y2, x3, y3};
  polygon(outline ? GL_LINE_LOOP : GL_TRIANGLES, xy, 3, c, alpha);
}

void GlDraw::circle(double x, double y, double r, Colour c, double alpha, bool outline) {
  if (!started_ || !(r > 0) || !std::isfinite(r)) return;
  // The number of corners follows the radius within limits: 16 for radius 10, 40 for 40 and 64 for
  // 100.
  int n = static_cast<int>(std::clamp(r, 16.0, 64.0));
  std::vector<double> xy;
  xy.reserve(2 * n);
  for (int i = 0; i < n; ++i) {
    double a = 2 * kPi * i / n;
    xy.push_back(x + r * std::cos(a));
    xy.push_back(y + r * std::sin(a));
  }
  polygon(outline ? GL_LINE_LOOP : GL_POLYGON, xy.data(), n, c, alpha);
}

// left, top, w and h choose a part of the frame; ox and oy give the pivot, measured from the
// corner of that part.
void GlDraw::sprite(int id, const SpriteInfo& s, int frame, double left, double top, double w, double h,
                    double ox, double oy, double x, double y, double xs, double ys, double angle,
                    Colour blend, double alpha) {
  if (!started_ || s.width <= 0 || s.height <= 0) return;
  // Only the part inside the frame is drawn; the pivot stays where it was.
  double l = std::max(0.0, left), t = std::max(0.0, top);
  double r = std::min<double>(s.width, left + w), b = std::min<double>(s.height, top + h);
  if (!(r > l) || !(b > t)) return;
  if (sprites_.stale(id, s)) flush_batches();  // a reload deletes textures that may wait
  GLuint tex = sprites_.frame(id, s, frame);
  Placer p = placer(x, y, xs, ys, angle);
  // Offsets count from the requested corner, not the clipped one: with left = -5, l is 0 and the
  // drawn part starts at 5 - ox.
  const double lx[4] = {l - left - ox, r - left - ox, r - left - ox, l - left - ox};
  const double ly[4] = {t - top - oy, t - top - oy, b - top - oy, b - top - oy};
  const double u[4] = {l / s.width, r / s.width, r / s.width, l / s.width};
  const double v[4] = {t / s.height, t / s.height, b / s.height, b / s.height};
  Vertex q[4];
  for (int i = 0; i < 4; ++i) {
    p.at(lx[i], ly[i], q[i].x, q[i].y);
    q[i].u = u[i], q[i].v = v[i];
  }
  quad(q, tex, blend, alpha);  // without an image: a flat box in the blend colour
}

// ---- text

namespace {
// The first w x h pixels of a rendered line, rows packed.
std::vector<unsigned char> packed_pixels(SDL_Surface* s, int w, int h) {
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  // Copied row by row because a surface row may be longer than its pixels. w and h must not exceed
  // the surface.
  for (int row = 0; row < h; ++row)
    std::copy_n(static_cast<const unsigned char*>(s->pixels) + static_cast<size_t>(row) * s->pitch,
                static_cast<size_t>(w) * 4, &px[static_cast<size_t>(row) * w * 4]);
  return px;
}
}  // namespace

// Finds the line in the shared pages, or renders and adds it on first use. Null means it could not
// be rendered or placed.
const TextAtlas::Place* GlDraw::world_text(const FontInfo& f, std::string_view line) {
  std::string key = FontCache::key(f);
  key += '\x1f';
  key += line;
  if (const TextAtlas::Place* at = atlas_.find(key)) return at;
  SDL_Surface* s = fonts_.render(f, line);
  if (!s) return nullptr;
  const int w = std::min(s->w, max_texture_), h = std::min(s->h, max_texture_);
  const std::vector<unsigned char> px = packed_pixels(s, w, h);
  SDL_FreeSurface(s);
  const TextAtlas::Place* at = atlas_.add(key, px.data(), w, h);
  // A refusal while the atlas is not full is passed on as null, and text_line() then tries a
  // texture of the line's own.
  if (!at && atlas_.full()) {
    // Every page is taken: what waits is drawn, and the pages start afresh.
    flush_batches();
    atlas_.clear();
    at = atlas_.add(key, px.data(), w, h);
  }
  return at;
}

const GlDraw::TextTexture* GlDraw::text_texture(const FontInfo& f, std::string_view line, bool mipmaps) {
  std::string key = FontCache::key(f);
  // The same line may be wanted with and without mipmaps, so the two get separate keys.
  if (mipmaps) key += "|m";
  key += '\x1f';
  key += line;
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    SDL_Surface* s = fonts_.render(f, line);
    if (!s) return nullptr;
    TextTexture t;
    t.w = std::min(s->w, max_texture_), t.h = std::min(s->h, max_texture_);
    const std::vector<unsigned char> px = packed_pixels(s, t.w, t.h);
    SDL_FreeSurface(s);
    t.tex = make_texture(t.w, t.h, px.data(), true, false, mipmaps);
    it = texts_.emplace(std::move(key), t).first;
  }
  it->second.used = frame_;
  return &it->second;
}

// Runs once per frame. A texture last used in frame 10 survives frame 130 and goes in frame 131;
// with more than 2048 held, those not used in the current frame go at once.
void GlDraw::evict_text() {
  bool full = texts_.size() > kTextCacheMax;
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.used > kTextKeepFrames || (full && it->second.used != frame_)) {
      glDeleteTextures(1, &it->second.tex);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlDraw::text_line(int, const FontInfo& f, double x, double y, std::string_view line, double xs,
                       double ys, double angle, Colour c, double alpha) {
  if (!started_ || line.empty()) return;
  // Text placed in the world (3D under a transform: the avatars' labels) is
  // seen magnified or far away: its glyphs are rendered larger, drawn shrunk
  // to size and mipmapped, so they stay sharp near and calm far.
  const bool world = state_.in3d && state_.transform != kIdentity;
  const int k = world ? kWorldTextScale : 1;
  FontInfo fk = f;
  fk.size = f.size * k;
  Placer p = placer(x, y, xs, ys, angle);
  if (world) {
    // From the shared pages, so the labels of a frame share draw calls.
    if (const TextAtlas::Place* at = world_text(fk, line)) {
      const double w = double(at->w) / k, h = double(at->h) / k;
      const double lx[4] = {0, w, w, 0}, ly[4] = {0, 0, h, h};
      const double u[4] = {at->u0, at->u1, at->u1, at->u0}, v[4] = {at->v0, at->v0, at->v1, at->v1};
      Vertex q[4];
      for (int i = 0; i < 4; ++i) {
        p.at(lx[i], ly[i], q[i].x, q[i].y);
        q[i].u = u[i], q[i].v = v[i];
      }
      quad(q, at->tex, c, alpha, true);
      return;
    }
  }
  // Reached by text outside the world and by world text the atlas gave no place; the latter asks
  // for mipmaps.
  const TextTexture* t = text_texture(fk, line, world);
  if (!t) return;
  const double w = double(t->w) / k, h = double(t->h) / k;
  const double lx[4] = {0, w, w, 0}, ly[4] = {0, 0, h, h};
  Vertex q[4];
  for (int i = 0; i < 4; ++i) {
    p.at(lx[i], ly[i], q[i].x, q[i].y);
    q[i].u = lx[i] / w, q[i].v = ly[i] / h;
  }
  quad(q, t->tex, c, alpha, state_.in3d);
}

double GlDraw::glyph_advance(int, const FontInfo& f, char32_t cp) { return fonts_.advance(f, cp); }
double GlDraw::line_height(int, const FontInfo& f) { return fonts_.line_height(f); }

void GlDraw::set_blend(BlendMode m) {
  state_.blend = m;
  // The whole state is applied because that flushes the quads waiting under the old mode before
  // the blend function changes.
  if (started_) apply_state();
}

// Fills the whole target whatever the view is. The alpha is stored, not blended, so 0 empties a
// surface.
void GlDraw::clear(Colour c, double alpha) {
  if (!started_) return;
  flush_batches();
  glClearColor((c & 255) / 255.f, ((c >> 8) & 255) / 255.f, ((c >> 16) & 255) / 255.f,
               static_cast<float>(clamp01(alpha)));
  glClear(GL_COLOR_BUFFER_BIT | (state_.target == -1 ? GL_DEPTH_BUFFER_BIT : 0));
}

// ---- surfaces

int GlDraw::surface_create(int w, int h) {
  if (!started_ || w < 1 || h < 1 || w > max_texture_ || h > max_texture_) return -1;
  // make_target() switches framebuffer and viewport, so waiting quads are drawn into the current
  // target first.
  flush_batches();
  RenderTarget t;
  if (!make_target(gl_, w, h, false, t)) {
    bind_target();
    return -1;
  }
  // Ids count up and are not handed out again on release, so the id of a freed surface does not
  // come to mean a newer one.
  int id = next_surface_++;
  surfaces_[id] = t;
  bind_target();  // making it bound the window's framebuffer
  return id;
}

void GlDraw::surface_free(int id) {
  auto it = surfaces_.find(id);
  if (it == surfaces_.end()) return;
  // A waiting quad may show this surface, so it is drawn before the texture is deleted.
  flush_batches();
  free_target(gl_, it->second);
  surfaces_.erase(it);
  if (state_.target == id) surface_reset_target();
}

bool GlDraw::surface_exists(int id) const { return surfaces_.count(id) != 0; }
int GlDraw::surface_width(int id) const {
  auto it = surfaces_.find(id);
  return it == surfaces_.end() ? 0 : it->second.w;
}
int GlDraw::surface_height(int id) const {
  auto it = surfaces_.find(id);
  return it == surfaces_.end() ? 0 : it->second.h;
}

// An unknown id leaves the current target in place.
bool GlDraw::surface_set_target(int id) {
  if (!surface_exists(id)) return false;
  state_.target = id;
  apply_state();
  return true;
}

void GlDraw::surface_reset_target() {
  state_.target = -1;
  if (started_) apply_state();
}

void GlDraw::surface_draw_part(int id, double left, double top, double w, double h, double x, double y,
                               double xs, double ys, Colour c, double alpha) {
  auto it = surfaces_.find(id);
  if (it == surfaces_.end() || id == state_.target) return;  // a surface cannot draw into itself
  const RenderTarget& s = it->second;
  double l = std::max(0.0, left), t = std::max(0.0, top);
  double r = std::min<double>(s.w, left + w), b = std::min<double>(s.h, top + h);
  if (!(r > l) || !(b > t)) return;
  Placer p = placer(x, y, xs, ys, 0);
  const double lx[4] = {l - left, r - left, r - left, l - left};
  const double ly[4] = {t - top, t - top, b - top, b - top};
  // Fractions of the whole surface: in one 200 wide, left 50 with w 100 gives u from 0.25 to 0.75.
  const double u[4] = {l / s.w, r / s.w, r / s.w, l / s.w};
  // A surface's rows are stored bottom-up.
  const double v[4] = {1 - t / s.h, 1 - t / s.h, 1 - b / s.h, 1 - b / s.h};
  Vertex q[4];
  for (int i = 0; i < 4; ++i) {
    p.at(lx[i], ly[i], q[i].x, q[i].y);
    q[i].u = u[i], q[i].v = v[i];
  }
  // Quads drawn into a surface are not batched, so its texture is already complete here. Targeting
  // it again flushes first, so a waiting quad still shows the contents it was drawn with.
  quad(q, s.tex, c, alpha);
}

// ---- 3D

void GlDraw::set_3d(bool on) {
  state_.in3d = on;
  if (started_) apply_projection();
}

void GlDraw::set_projection(const Projection& p) {
  if (!camera_matrix(p, state_.camera)) return;  // a degenerate camera keeps the last one
  if (started_) apply_projection();
}

// Takes effect only in 3D on the picture; otherwise it is recorded for later.
void GlDraw::set_hidden(bool on) {
  state_.hidden = on;
  if (started_) apply_projection();
}

// Only recorded; block() reads it when it draws.
void GlDraw::set_culling(bool on) { state_.culling = on; }

void GlDraw::set_transform(const Mat4& m) {
  // One non-finite entry rejects the whole matrix, and the previous transform stays.
  for (double v : m)
    if (!std::isfinite(v)) return;
  state_.transform = m;
  if (!started_) return;
  // No flush is needed, since batch_quad() has already applied the old transform to the waiting
  // corners.
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(state_.transform.data());
}

void GlDraw::set_alpha_test(bool on, double ref) {
  state_.alpha_test = on;
  state_.alpha_ref = std::isfinite(ref) ? std::clamp(ref, 0.0, 255.0) : 0;
  if (started_) apply_alpha_test();
}

void GlDraw::block(double x1, double y1, double z1, double x2, double y2, double z2, int sprite,
                   const SpriteInfo* s, int frame, double hrep, double vrep, Colour c, double alpha) {
  if (!started_) return;
  flush_batches();
  // The corners are sorted because swapped ones would reverse the winding of the faces and culling
  // would drop the wrong side.
  double xa = std::min(x1, x2), xb = std::max(x1, x2), ya = std::min(y1, y2), yb = std::max(y1, y2);
  double za = std::min(z1, z2), zb = std::max(z1, z2);
  GLuint tex = s && sprite >= 0 ? sprites_.frame(sprite, *s, frame) : 0;
  double hr = std::isfinite(hrep) ? hrep : 1, vr = std::isfinite(vrep) ? vrep : 1;
  // Each face counter-clockwise seen from outside, its texture upright and
  // unmirrored for a viewer outside: u to the viewer's right, v downward.
  struct Corner {
    double x, y, z, u, v;
  };
  const Corner faces[6][4] = {
      {{xa, ya, za, 1, 0}, {xa, yb, za, 1, 1}, {xb, yb, za, 0, 1}, {xb, ya, za, 0, 0}},  // -z
      {{xa, ya, zb, 0, 0}, {xb, ya, zb, 1, 0}, {xb, yb, zb, 1, 1}, {xa, yb, zb, 0, 1}},  // +z
      {{xa, ya, za, 0, 0}, {xa, ya, zb, 1, 0}, {xa, yb, zb, 1, 1}, {xa, yb, za, 0, 1}},  // -x
      {{xb, ya, za, 1, 0}, {xb, yb, za, 1, 1}, {xb, yb, zb, 0, 1}, {xb, ya, zb, 0, 0}},  // +x
      {{xa, ya, za, 0, 0}, {xb, ya, za, 1, 0}, {xb, ya, zb, 1, 1}, {xa, ya, zb, 0, 1}},  // -y (top)
      {{xa, yb, za, 0, 0}, {xa, yb, zb, 0, 1}, {xb, yb, zb, 1, 1}, {xb, yb, za, 1, 0}},  // +y (bottom)
  };
  bool cull = state_.culling && state_.in3d;
  if (cull) {
    // The left-handed camera mirrors the picture, so outside faces turn clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
  }
  if (tex) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex);
  }
  colour(c, alpha);
  glBegin(GL_QUADS);
  for (const auto& face : faces)
    for (const Corner& k : face) {
      // A repeat of 3 makes the coordinate run from 0 to 3 across a face.
      glTexCoord2d(k.u * hr, k.v * vr);
      glVertex3d(k.x, k.y, k.z);
    }
  glEnd();
  if (tex) glDisable(GL_TEXTURE_2D);
  // Other shapes are drawn without regard to winding, so culling must not stay on after the block.
  if (cull) glDisable(GL_CULL_FACE);
}

}  // namespace plat::sdl
