#include "platform/headless/recording_draw.h"

namespace plat {

void RecordingDraw::rec(std::string op, std::vector<double> n, std::string text) {
  if (calls_.size() >= 200000) return;  // a runaway frame must not eat memory
  calls_.push_back({std::move(op), std::move(n), std::move(text), target_});
}

std::vector<DrawCall> RecordingDraw::find(const std::string& op) const {
  std::vector<DrawCall> out;
  for (const DrawCall& c : calls_)
    if (c.op == op) out.push_back(c);
  return out;
}

void RecordingDraw::begin_frame(Colour clear_colour) {
  calls_.clear();
  target_ = -1;
  rec("clear", {static_cast<double>(clear_colour), 1});
}
void RecordingDraw::set_view(double x, double y, double w, double h) { rec("view", {x, y, w, h}); }
void RecordingDraw::end_frame() {
  last_ = calls_;
  ++frames_;
}
bool RecordingDraw::save_screenshot(const std::string& path) {
  screenshot_path = path;
  return false;
}
void RecordingDraw::display_reset(int antialias, bool vsync) {
  rec("display_reset", {static_cast<double>(antialias), vsync ? 1.0 : 0.0});
}
void RecordingDraw::set_window_size(int w, int h) {
  rec("window_size", {static_cast<double>(w), static_cast<double>(h)});
}
void RecordingDraw::rect(double x1, double y1, double x2, double y2, const std::array<Colour, 4>& c,
                         double alpha, bool outline) {
  rec("rect",
      {x1, y1, x2, y2, double(c[0]), double(c[1]), double(c[2]), double(c[3]), alpha, outline ? 1.0 : 0.0});
}
void RecordingDraw::roundrect(double x1, double y1, double x2, double y2, double radius, Colour c,
                              double alpha, bool outline) {
  rec("roundrect", {x1, y1, x2, y2, radius, double(c), alpha, outline ? 1.0 : 0.0});
}
void RecordingDraw::line(double x1, double y1, double x2, double y2, double width, Colour c, double alpha) {
  rec("line", {x1, y1, x2, y2, width, double(c), alpha});
}
void RecordingDraw::triangle(double x1, double y1, double x2, double y2, double x3, double y3, Colour c,
                             double alpha, bool outline) {
  rec("triangle", {x1, y1, x2, y2, x3, y3, double(c), alpha, outline ? 1.0 : 0.0});
}
void RecordingDraw::circle(double x, double y, double r, Colour c, double alpha, bool outline) {
  rec("circle", {x, y, r, double(c), alpha, outline ? 1.0 : 0.0});
}
void RecordingDraw::sprite(int id, const SpriteInfo&, int frame, double left, double top, double w, double h,
                           double ox, double oy, double x, double y, double xs, double ys, double angle,
                           Colour blend, double alpha) {
  rec("sprite", {double(id), double(frame), left, top, w, h, ox, oy, x, y, xs, ys, angle, double(blend),
                 alpha, in3d_ ? 1.0 : 0.0});
}
void RecordingDraw::text_line(int font, const FontInfo&, double x, double y, std::string_view line, double xs,
                              double ys, double angle, Colour c, double alpha) {
  rec("text", {x, y, xs, ys, angle, double(c), alpha, double(font)}, std::string(line));
}
double RecordingDraw::glyph_advance(int, const FontInfo& f, char32_t) { return f.size / 2; }
double RecordingDraw::line_height(int, const FontInfo& f) { return f.size; }
void RecordingDraw::set_blend(BlendMode m) { rec("blend", {double(static_cast<int>(m))}); }
void RecordingDraw::clear(Colour c, double alpha) { rec("clear", {double(c), alpha}); }

int RecordingDraw::surface_create(int w, int h) {
  if (w < 1 || h < 1) return -1;
  int id = next_surface_++;
  surfaces_[id] = {w, h};
  rec("surface_create", {double(id), double(w), double(h)});
  return id;
}
void RecordingDraw::surface_free(int id) {
  if (surfaces_.erase(id)) rec("surface_free", {double(id)});
  if (target_ == id) target_ = -1;
}
bool RecordingDraw::surface_exists(int id) const { return surfaces_.count(id) != 0; }
int RecordingDraw::surface_width(int id) const {
  auto it = surfaces_.find(id);
  return it == surfaces_.end() ? 0 : it->second.first;
}
int RecordingDraw::surface_height(int id) const {
  auto it = surfaces_.find(id);
  return it == surfaces_.end() ? 0 : it->second.second;
}
bool RecordingDraw::surface_set_target(int id) {
  if (!surface_exists(id)) return false;
  target_ = id;
  rec("target", {double(id)});
  return true;
}
void RecordingDraw::surface_reset_target() {
  target_ = -1;
  rec("reset_target", {});
}
void RecordingDraw::surface_draw_part(int id, double left, double top, double w, double h, double x, double y,
                                      double xs, double ys, Colour c, double alpha) {
  rec("surface", {double(id), left, top, w, h, x, y, xs, ys, double(c), alpha});
}
void RecordingDraw::set_3d(bool on) {
  if (on != in3d_) rec("3d", {on ? 1.0 : 0.0});
  in3d_ = on;
}
void RecordingDraw::set_projection(const Projection& p) {
  rec("projection", {p.eye.x, p.eye.y, p.eye.z, p.target.x, p.target.y, p.target.z, p.up.x, p.up.y, p.up.z,
                     p.fov, p.aspect, p.znear, p.zfar});
}
void RecordingDraw::set_hidden(bool on) { rec("hidden", {on ? 1.0 : 0.0}); }
void RecordingDraw::set_culling(bool on) { rec("culling", {on ? 1.0 : 0.0}); }
void RecordingDraw::set_transform(const Mat4& m) {
  rec("transform", std::vector<double>(m.begin(), m.end()));
}
void RecordingDraw::set_alpha_test(bool on, double ref) { rec("alpha_test", {on ? 1.0 : 0.0, ref}); }
void RecordingDraw::block(double x1, double y1, double z1, double x2, double y2, double z2, int sprite,
                          const SpriteInfo*, int frame, double hrep, double vrep, Colour c, double alpha) {
  rec("block", {x1, y1, z1, x2, y2, z2, double(sprite), double(frame), hrep, vrep, double(c), alpha});
}

}  // namespace plat
