#pragma once
// A drawing backend that records every call. Fixed text metrics, so layout
// tests are exact: every character advances half the font's size and a line
// is the font's size high (the default font is 12: 6 units a character, 12 a line).
#include <map>
#include <string>
#include <vector>

#include "platform/draw_backend.h"

namespace plat {

struct DrawCall {
  std::string op;         // "rect", "roundrect", "line", "triangle", "circle", "sprite", "text",
                          // "clear", "surface", "block", "target", "reset_target", "view", "3d",
                          // "projection", "transform", "alpha_test", "hidden", "culling", "blend"
  std::vector<double> n;  // the call's numbers, in the order of the interface's arguments
  std::string text;       // the text line ("text")
  int target = -1;        // the surface drawn into, -1 the screen
};

class RecordingDraw : public DrawBackend {
 public:
  // Calls of the frame being drawn (cleared by begin_frame) and of the last complete frame.
  const std::vector<DrawCall>& calls() const { return calls_; }
  const std::vector<DrawCall>& last_frame() const { return last_; }
  std::vector<DrawCall> find(const std::string& op) const;  // in calls()
  void clear_calls() { calls_.clear(); }
  int frames() const { return frames_; }
  int live_surfaces() const { return static_cast<int>(surfaces_.size()); }
  std::string screenshot_path;  // set by save_screenshot

  void begin_frame(Colour clear_colour) override;
  void set_view(double x, double y, double w, double h) override;
  void end_frame() override;
  bool save_screenshot(const std::string& path) override;
  void display_reset(int antialias, bool vsync) override;
  void set_window_size(int w, int h) override;
  void rect(double x1, double y1, double x2, double y2, const std::array<Colour, 4>& c, double alpha,
            bool outline) override;
  void roundrect(double x1, double y1, double x2, double y2, double radius, Colour c, double alpha,
                 bool outline) override;
  void line(double x1, double y1, double x2, double y2, double width, Colour c, double alpha) override;
  void triangle(double x1, double y1, double x2, double y2, double x3, double y3, Colour c, double alpha,
                bool outline) override;
  void circle(double x, double y, double r, Colour c, double alpha, bool outline) override;
  void sprite(int id, const SpriteInfo& s, int frame, double left, double top, double w, double h, double ox,
              double oy, double x, double y, double xs, double ys, double angle, Colour blend,
              double alpha) override;
  void text_line(int font, const FontInfo& f, double x, double y, std::string_view line, double xs, double ys,
                 double angle, Colour c, double alpha) override;
  double glyph_advance(int font, const FontInfo& f, char32_t cp) override;
  double line_height(int font, const FontInfo& f) override;
  void set_blend(BlendMode m) override;
  void clear(Colour c, double alpha) override;
  int surface_create(int w, int h) override;
  void surface_free(int id) override;
  bool surface_exists(int id) const override;
  int surface_width(int id) const override;
  int surface_height(int id) const override;
  bool surface_set_target(int id) override;
  void surface_reset_target() override;
  void surface_draw_part(int id, double left, double top, double w, double h, double x, double y, double xs,
                         double ys, Colour c, double alpha) override;
  void set_3d(bool on) override;
  bool in_3d() const override { return in3d_; }
  void set_projection(const Projection& p) override;
  void set_hidden(bool on) override;
  void set_culling(bool on) override;
  void set_transform(const Mat4& m) override;
  void set_alpha_test(bool on, double ref) override;
  void block(double x1, double y1, double z1, double x2, double y2, double z2, int sprite,
             const SpriteInfo* s, int frame, double hrep, double vrep, Colour c, double alpha) override;

 private:
  void rec(std::string op, std::vector<double> n, std::string text = {});
  std::vector<DrawCall> calls_, last_;
  std::map<int, std::pair<int, int>> surfaces_;
  int next_surface_ = 1;
  int target_ = -1;
  int frames_ = 0;
  bool in3d_ = false;
};

}  // namespace plat
