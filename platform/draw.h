#pragma once
// The drawing front every subsystem calls: drawing state (colour, alpha,
// font, alignment), shapes, sprites, text with wrapping and scaling, text
// measuring, surfaces and the 3D pass, all on top of one DrawBackend.
//
// Text rules: a bare "#" (and "\n") breaks the line; "\#" draws a literal "#".
// Wrapping at a width breaks at spaces and keeps long words whole. A line
// separation of -1 means the font's line height.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw_backend.h"
#include "platform/resources.h"

namespace plat {

enum HAlign { fa_left = 0, fa_center = 1, fa_right = 2 };
enum VAlign { fa_top = 0, fa_middle = 1, fa_bottom = 2 };

constexpr Colour c_white = 16777215, c_black = 0, c_red = 255, c_yellow = 65535, c_gray = 8421504,
                 c_ltgray = 12632256, c_dkgray = 4210752, c_blue = 16711680, c_lime = 65280;

class Draw {
 public:
  Draw(DrawBackend& backend, Resources& res) : b_(backend), res_(res) {}
  DrawBackend& backend() { return b_; }

  // State.
  void set_colour(Colour c) { colour_ = c; }
  Colour colour() const { return colour_; }
  void set_alpha(double a) { alpha_ = a; }
  double alpha() const { return alpha_; }
  void set_font(int font) { font_ = font; }
  int font() const { return font_; }
  void set_halign(int h) { halign_ = h; }
  void set_valign(int v) { valign_ = v; }
  int halign() const { return halign_; }
  int valign() const { return valign_; }

  // Shapes in the drawing colour and alpha.
  void rectangle(double x1, double y1, double x2, double y2, bool outline);
  void rectangle_colour(double x1, double y1, double x2, double y2, Colour c1, Colour c2, Colour c3,
                        Colour c4, bool outline);
  void roundrect(double x1, double y1, double x2, double y2, bool outline, double radius = 6);
  void line(double x1, double y1, double x2, double y2, double width = 1);
  void arrow(double x1, double y1, double x2, double y2, double size);
  void circle(double x, double y, double r, bool outline);
  void triangle(double x1, double y1, double x2, double y2, double x3, double y3, bool outline);
  void clear(Colour c, double alpha = 1) { b_.clear(c, alpha); }
  void set_blend(BlendMode m) { b_.set_blend(m); }

  // Sprites: frame numbers wrap around the sprite's frame count.
  void sprite(int spr, double frame, double x, double y);
  void sprite_ext(int spr, double frame, double x, double y, double xs, double ys, double angle, Colour blend,
                  double alpha);
  void sprite_part_ext(int spr, double frame, double left, double top, double w, double h, double x, double y,
                       double xs, double ys, Colour blend, double alpha);
  void sprite_stretched_ext(int spr, double frame, double x, double y, double w, double h, Colour blend,
                            double alpha);

  // Text at (x, y) with the current alignment, colour and alpha.
  void text(double x, double y, std::string_view s);
  void text_ext(double x, double y, std::string_view s, double sep, double w);
  void text_transformed(double x, double y, std::string_view s, double xs, double ys, double angle);
  void text_ext_transformed(double x, double y, std::string_view s, double sep, double w, double xs,
                            double ys, double angle);
  void text_ext_colour(double x, double y, std::string_view s, double sep, double w, Colour c, double alpha);

  // Measuring with the current font.
  double string_width(std::string_view s);
  double string_height(std::string_view s);
  double string_width_ext(std::string_view s, double sep, double w);
  double string_height_ext(std::string_view s, double sep, double w);
  // The lines a text is drawn as (after "#" breaks and wrapping at w; w < 0: no wrap).
  std::vector<std::string> layout_lines(std::string_view s, double w);
  double line_width(std::string_view line);
  double line_height();

  // Surfaces.
  int surface_create(int w, int h) { return b_.surface_create(w, h); }
  void surface_free(int id) { b_.surface_free(id); }
  bool surface_exists(int id) const { return b_.surface_exists(id); }
  int surface_width(int id) const { return b_.surface_width(id); }
  int surface_height(int id) const { return b_.surface_height(id); }
  bool surface_set_target(int id) { return b_.surface_set_target(id); }
  void surface_reset_target() { b_.surface_reset_target(); }
  void surface_part(int id, double left, double top, double w, double h, double x, double y);

  // 3D pass.
  void set_3d(bool on) { b_.set_3d(on); }
  bool in_3d() const { return b_.in_3d(); }
  void set_projection(const Projection& p) { b_.set_projection(p); }
  void set_hidden(bool on) { b_.set_hidden(on); }
  void set_culling(bool on) { b_.set_culling(on); }
  void set_alpha_test(bool on, double ref) { b_.set_alpha_test(on, ref); }
  void transform_identity();
  void transform_add_rotation_y(double degrees);
  void transform_add_translation(double x, double y, double z);
  const Mat4& transform() const { return transform_; }
  void block(double x1, double y1, double z1, double x2, double y2, double z2, int spr, double hrep,
             double vrep);

 private:
  const FontInfo& font_info() const;
  void draw_lines(double x, double y, std::string_view s, double sep, double w, double xs, double ys,
                  double angle, Colour c, double alpha);

  DrawBackend& b_;
  Resources& res_;
  Colour colour_ = c_white;
  double alpha_ = 1;
  int font_ = -1;
  int halign_ = fa_left, valign_ = fa_top;
  Mat4 transform_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Splits a text into its drawn lines: "#" and "\n" break, "\#" is a literal
// "#"; with w >= 0 each line is wrapped at spaces to width w using `advance`.
std::vector<std::string> split_text_lines(std::string_view s, double w,
                                          const std::function<double(std::string_view)>& width_of);

// A text to be drawn as it is: every "#" becomes the escaped pair "\#", so
// split_text_lines gives back the text unchanged.
std::string escape_hashes(std::string_view s);

}  // namespace plat
