#pragma once
// What a drawing backend does. The Draw front (draw.h) keeps the drawing
// state, lays out text above glyph_advance and calls these primitives with
// everything spelled out, so the recording and the OpenGL backend see the same
// calls. Colours are 24-bit BGR integers (red in the low byte).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/resources.h"

namespace plat {

using Colour = uint32_t;
using Mat4 = std::array<double, 16>;  // column-major, like OpenGL

// a * b for column-major matrices.
inline Mat4 mat4_multiply(const Mat4& a, const Mat4& b) {
  Mat4 r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      double v = 0;
      for (int k = 0; k < 4; ++k) v += a[k * 4 + row] * b[c * 4 + k];
      r[c * 4 + row] = v;
    }
  return r;
}

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

struct Projection {
  Vec3 eye, target, up;
  double fov = 45, aspect = 16.0 / 9.0, znear = 1, zfar = 10;
};

enum class BlendMode { Normal, Add, Subtract, Max };

struct DrawBackend {
  virtual ~DrawBackend() = default;

  // Frame and view: a room view (or the GUI layer) maps the region (x, y, w, h)
  // onto the window.
  virtual void begin_frame(Colour clear_colour) = 0;
  virtual void set_view(double x, double y, double w, double h) = 0;
  virtual void end_frame() = 0;
  virtual bool save_screenshot(const std::string& path) = 0;
  virtual void display_reset(int antialias, bool vsync) = 0;
  virtual void set_window_size(int w, int h) = 0;

  // 2D primitives.
  virtual void rect(double x1, double y1, double x2, double y2, const std::array<Colour, 4>& corners,
                    double alpha, bool outline) = 0;  // corners: tl, tr, br, bl
  virtual void roundrect(double x1, double y1, double x2, double y2, double radius, Colour c, double alpha,
                         bool outline) = 0;
  virtual void line(double x1, double y1, double x2, double y2, double width, Colour c, double alpha) = 0;
  virtual void triangle(double x1, double y1, double x2, double y2, double x3, double y3, Colour c,
                        double alpha, bool outline) = 0;
  virtual void circle(double x, double y, double r, Colour c, double alpha, bool outline) = 0;
  // A part (left, top, w, h) of frame `frame` of a sprite, its pivot (ox, oy)
  // inside the part placed at (x, y), scaled and rotated about the pivot.
  virtual void sprite(int id, const SpriteInfo& s, int frame, double left, double top, double w, double h,
                      double ox, double oy, double x, double y, double xs, double ys, double angle,
                      Colour blend, double alpha) = 0;
  // One laid-out line of text; (x, y) is the line's pivot (already aligned),
  // the text grows right and down from it before scale and rotation.
  virtual void text_line(int font, const FontInfo& f, double x, double y, std::string_view line, double xs,
                         double ys, double angle, Colour c, double alpha) = 0;
  virtual double glyph_advance(int font, const FontInfo& f, char32_t cp) = 0;
  virtual double line_height(int font, const FontInfo& f) = 0;
  virtual void set_blend(BlendMode m) = 0;
  virtual void clear(Colour c, double alpha) = 0;

  // Off-screen surfaces; ids are the backend's, -1 is none.
  virtual int surface_create(int w, int h) = 0;
  virtual void surface_free(int id) = 0;
  virtual bool surface_exists(int id) const = 0;
  virtual int surface_width(int id) const = 0;
  virtual int surface_height(int id) const = 0;
  virtual bool surface_set_target(int id) = 0;
  virtual void surface_reset_target() = 0;
  virtual void surface_draw_part(int id, double left, double top, double w, double h, double x, double y,
                                 double xs, double ys, Colour c, double alpha) = 0;

  // 3D pass.
  virtual void set_3d(bool on) = 0;
  virtual bool in_3d() const = 0;
  virtual void set_projection(const Projection& p) = 0;
  virtual void set_hidden(bool on) = 0;
  virtual void set_culling(bool on) = 0;
  virtual void set_transform(const Mat4& m) = 0;
  virtual void set_alpha_test(bool on, double ref) = 0;
  // An axis-aligned block in the drawing colour (sprite -1) or textured with a
  // sprite frame repeated hrep by vrep times on each face.
  virtual void block(double x1, double y1, double z1, double x2, double y2, double z2, int sprite,
                     const SpriteInfo* s, int frame, double hrep, double vrep, Colour c, double alpha) = 0;
};

}  // namespace plat
