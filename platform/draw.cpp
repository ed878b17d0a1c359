/*
 * Lays out text and passes text, shapes, sprites and 3D blocks to the drawing backend b_, filling
 * in the current font, colour, alpha and alignment where the caller gives none. Drawing and
 * measuring text share layout_lines, so measured sizes agree with the lines drawn. Sprite indexes
 * are resolved through res_, and the flat sprite calls draw nothing for an unknown one. The
 * transform is kept here and sent to the backend after every change.
 */
#include "platform/draw.h"

#include <algorithm>
#include <cmath>

#include "platform/utf8.h"

namespace plat {

namespace {
constexpr double kPi = 3.14159265358979323846;
double rad(double deg) { return deg * kPi / 180.0; }

}  // namespace

// The width measure is passed in, so the splitting itself needs no font. The result has at least
// one line, even for empty text, and callers can use its size as the line count.
std::vector<std::string> split_text_lines(std::string_view s, double w,
                                          const std::function<double(std::string_view)>& width_of) {
  // First the hard breaks.
  std::vector<std::string> hard(1);
  for (size_t i = 0; i < s.size(); ++i) {
    char ch = s[i];
    // A backslash before # makes a literal #, and any other backslash is kept: "a\#b#c" gives
    // "a#b" and "c". Dropping '\r' makes "\r\n" a single break.
    if (ch == '\\' && i + 1 < s.size() && s[i + 1] == '#') {
      hard.back() += '#';
      ++i;
    } else if (ch == '#' || ch == '\n') {
      hard.emplace_back();
    } else if (ch != '\r') {
      hard.back() += ch;
    }
  }
  // A negative width means no wrapping. Zero does wrap, putting each word of visible width on its
  // own line.
  if (w < 0) return hard;
  // Then wrapping at spaces; a word wider than w stays whole on its own line.
  std::vector<std::string> out;
  for (const std::string& line : hard) {
    std::string cur;
    size_t i = 0;
    // Tells "no word yet" from "an empty first word". Testing cur for emptiness instead would lose
    // leading spaces.
    bool any = false;
    // The <= lets an empty line run once and gives a trailing space its final empty word, so that
    // space is kept. After the last word i is size + 1, which ends the loop.
    while (i <= line.size()) {
      size_t sp = line.find(' ', i);
      if (sp == std::string::npos) sp = line.size();
      std::string word = line.substr(i, sp - i);
      std::string trial = any ? cur + " " + word : word;
      // With one unit per character and w 5, "aa bb cc" fills "aa bb" (exactly 5 still fits), then
      // breaks before "cc". The space at the break is dropped.
      if (any && width_of(trial) > w) {
        out.push_back(cur);
        cur = word;
      } else {
        cur = trial;
      }
      any = true;
      i = sp + 1;
    }
    out.push_back(cur);
  }
  return out;
}

// Makes text pass through split_text_lines with its # signs intact: "a#b" becomes "a\#b" and is
// drawn as "a#b". Newlines are not escaped and still break lines.
std::string escape_hashes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    if (ch == '#') out += '\\';
    out += ch;
  }
  return out;
}

const FontInfo& Draw::font_info() const {
  const FontInfo* f = res_.font(font_);
  return f ? *f : res_.default_font();
}

double Draw::line_width(std::string_view line) {
  const FontInfo& f = font_info();
  double w = 0;
  // utf8_next moves i past the character it decodes; the loop has no step of its own.
  for (size_t i = 0; i < line.size();) w += b_.glyph_advance(font_, f, utf8_next(line, i));
  return w;
}

double Draw::line_height() { return b_.line_height(font_, font_info()); }

std::vector<std::string> Draw::layout_lines(std::string_view s, double w) {
  return split_text_lines(s, w, [this](std::string_view l) { return line_width(l); });
}

// The two -1 values select the font's own line height and no wrapping.
double Draw::string_width(std::string_view s) { return string_width_ext(s, -1, -1); }
double Draw::string_height(std::string_view s) { return string_height_ext(s, -1, -1); }

// The line separation is unnamed because it cannot affect the width, which is that of the widest
// line after wrapping.
double Draw::string_width_ext(std::string_view s, double, double w) {
  double best = 0;
  for (const std::string& l : layout_lines(s, w)) best = std::max(best, line_width(l));
  return best;
}

double Draw::string_height_ext(std::string_view s, double sep, double w) {
  double lh = sep < 0 ? line_height() : sep;
  return lh * static_cast<double>(layout_lines(s, w).size());
}

void Draw::draw_lines(double x, double y, std::string_view s, double sep, double w, double xs, double ys,
                      double angle, Colour c, double alpha) {
  std::vector<std::string> lines = layout_lines(s, w);
  double lh = sep < 0 ? line_height() : sep;
  double total = lh * static_cast<double>(lines.size());
  // Moves the whole block: three lines of 20 centred vertically start at -30, -10 and 10 from y.
  double yoff = valign_ == fa_middle ? -total / 2 : valign_ == fa_bottom ? -total : 0;
  double ca = std::cos(rad(angle)), sa = std::sin(rad(angle));
  const FontInfo& f = font_info();
  for (size_t i = 0; i < lines.size(); ++i) {
    double lw = line_width(lines[i]);
    // Horizontal alignment is worked out for each line from its own width, so lines of unequal
    // length are centred one by one.
    double dx = halign_ == fa_center ? -lw / 2 : halign_ == fa_right ? -lw : 0;
    double dy = yoff + lh * static_cast<double>(i);
    dx *= xs;
    dy *= ys;
    double px = x + dx * ca + dy * sa;
    double py = y - dx * sa + dy * ca;
    b_.text_line(font_, f, px, py, lines[i], xs, ys, angle, c, alpha);
  }
}

void Draw::text(double x, double y, std::string_view s) {
  draw_lines(x, y, s, -1, -1, 1, 1, 0, colour_, alpha_);
}
void Draw::text_ext(double x, double y, std::string_view s, double sep, double w) {
  draw_lines(x, y, s, sep, w, 1, 1, 0, colour_, alpha_);
}
void Draw::text_transformed(double x, double y, std::string_view s, double xs, double ys, double angle) {
  draw_lines(x, y, s, -1, -1, xs, ys, angle, colour_, alpha_);
}
void Draw::text_ext_transformed(double x, double y, std::string_view s, double sep, double w, double xs,
                                double ys, double angle) {
  draw_lines(x, y, s, sep, w, xs, ys, angle, colour_, alpha_);
}
void Draw::text_ext_colour(double x, double y, std::string_view s, double sep, double w, Colour c,
                           double alpha) {
  draw_lines(x, y, s, sep, w, 1, 1, 0, c, alpha);
}

void Draw::rectangle(double x1, double y1, double x2, double y2, bool outline) {
  b_.rect(x1, y1, x2, y2, {colour_, colour_, colour_, colour_}, alpha_, outline);
}
void Draw::rectangle_colour(double x1, double y1, double x2, double y2, Colour c1, Colour c2, Colour c3,
                            Colour c4, bool outline) {
  b_.rect(x1, y1, x2, y2, {c1, c2, c3, c4}, alpha_, outline);
}
void Draw::roundrect(double x1, double y1, double x2, double y2, bool outline, double radius) {
  b_.roundrect(x1, y1, x2, y2, radius, colour_, alpha_, outline);
}
void Draw::line(double x1, double y1, double x2, double y2, double width) {
  b_.line(x1, y1, x2, y2, width, colour_, alpha_);
}
void Draw::circle(double x, double y, double r, bool outline) {
  b_.circle(x, y, r, colour_, alpha_, outline);
}
void Draw::triangle(double x1, double y1, double x2, double y2, double x3, double y3, bool outline) {
  b_.triangle(x1, y1, x2, y2, x3, y3, colour_, alpha_, outline);
}

void Draw::arrow(double x1, double y1, double x2, double y2, double size) {
  double dx = x2 - x1, dy = y2 - y1;
  double len = std::sqrt(dx * dx + dy * dy);
  // A zero length has no direction, and the divisions below would fail to give one.
  if (len <= 0) return;
  b_.line(x1, y1, x2, y2, 1, colour_, alpha_);
  // The head is never longer than the arrow and spreads a third of its length to each side. From
  // (0,0) to (30,0) with size 12 the triangle is (30,0), (18,4), (18,-4).
  double head = std::min(size, len);
  double ux = dx / len, uy = dy / len;
  double bx = x2 - ux * head, by = y2 - uy * head;
  double px = -uy * head / 3, py = ux * head / 3;
  b_.triangle(x2, y2, bx + px, by + py, bx - px, by - py, colour_, alpha_, false);
}

// Wraps a frame number into the sprite's range. With 4 frames, 5.7 gives 1, and -1 gives 3 because
// the negative remainder is shifted up by n. At least one frame is assumed, to avoid a remainder
// by zero.
static int frame_of(const SpriteInfo& s, double frame) {
  int n = std::max(1, s.frames);
  if (!std::isfinite(frame)) return 0;
  long long f = static_cast<long long>(std::floor(frame)) % n;
  return static_cast<int>(f < 0 ? f + n : f);
}

void Draw::sprite(int spr, double frame, double x, double y) {
  // The current alpha applies, but the current colour does not: the blend is c_white.
  sprite_ext(spr, frame, x, y, 1, 1, 0, c_white, alpha_);
}

void Draw::sprite_ext(int spr, double frame, double x, double y, double xs, double ys, double angle,
                      Colour blend, double alpha) {
  const SpriteInfo* s = res_.sprite(spr);
  if (!s) return;
  b_.sprite(spr, *s, frame_of(*s, frame), 0, 0, s->width, s->height, s->xorigin, s->yorigin, x, y, xs, ys,
            angle, blend, alpha);
}

void Draw::sprite_part_ext(int spr, double frame, double left, double top, double w, double h, double x,
                           double y, double xs, double ys, Colour blend, double alpha) {
  const SpriteInfo* s = res_.sprite(spr);
  if (!s) return;
  // The origin is passed as 0, 0, so the top left corner of the part, not the sprite's origin,
  // lands at x, y.
  b_.sprite(spr, *s, frame_of(*s, frame), left, top, w, h, 0, 0, x, y, xs, ys, 0, blend, alpha);
}

void Draw::sprite_stretched_ext(int spr, double frame, double x, double y, double w, double h, Colour blend,
                                double alpha) {
  const SpriteInfo* s = res_.sprite(spr);
  // The size is divided by below, so an empty sprite has to stop here. A 32 wide sprite stretched
  // to 64 gets scale 2.
  if (!s || s->width <= 0 || s->height <= 0) return;
  b_.sprite(spr, *s, frame_of(*s, frame), 0, 0, s->width, s->height, 0, 0, x, y, w / s->width, h / s->height,
            0, blend, alpha);
}

void Draw::surface_part(int id, double left, double top, double w, double h, double x, double y) {
  b_.surface_draw_part(id, left, top, w, h, x, y, 1, 1, c_white, alpha_);
}

// The transform_add methods build on whatever is already there, so a new sequence starts with this
// call.
void Draw::transform_identity() {
  transform_ = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  b_.set_transform(transform_);
}

void Draw::transform_add_rotation_y(double degrees) {
  double c = std::cos(rad(degrees)), s = std::sin(rad(degrees));
  // The sense matches the 3D pass's left-handed camera (up = -y), so a
  // billboard turned toward the camera is not mirrored.
  Mat4 r{c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
  transform_ = mat4_multiply(r, transform_);
  b_.set_transform(transform_);
}

void Draw::transform_add_translation(double x, double y, double z) {
  Mat4 t{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  // The new matrix is the first operand, as in the rotation. Matrix products depend on order, so
  // swapping the operands or the calls can change the result.
  transform_ = mat4_multiply(t, transform_);
  b_.set_transform(transform_);
}

void Draw::block(double x1, double y1, double z1, double x2, double y2, double z2, int spr, double hrep,
                 double vrep) {
  const SpriteInfo* s = res_.sprite(spr);
  // Unlike the flat sprite calls, an unknown sprite does not stop the drawing: the backend gets -1
  // and a null sprite along with the current colour.
  b_.block(x1, y1, z1, x2, y2, z2, s ? spr : -1, s, 0, hrep, vrep, colour_, alpha_);
}

}  // namespace plat
