// Reads the two-player screenshot: the own player's name label and chat line
// are white, the other player's are yellow, and all four stand inside the
// chat box (24, 16 to 616, 140), the labels above the chat lines. Both labels
// show the same text at the same distance, so the other one must cover as
// much as the own one (a label cut into fragments covers far less) and be as
// large, with the same soft edges, and neither may be a blur; each chat line
// must be there at a readable height.
// Usage: label_check FILE   (exit 0: as expected, 1: not, 2: bad use)
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Rgb {
  double r, g, b;
};

struct Image {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  const Rgb& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

bool load(const char* path, Image& out) {
  SDL_Surface* raw = IMG_Load(path);
  if (!raw) return false;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  out.w = s->w;
  out.h = s->h;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x)
      out.px.push_back({double(row[4 * x]), double(row[4 * x + 1]), double(row[4 * x + 2])});
  }
  SDL_FreeSurface(s);
  return true;
}

// How far p is from the background towards the text colour c: 0 none, 1 all.
double coverage(const Rgb& p, const Rgb& bg, const Rgb& c) {
  const double dr = c.r - bg.r, dg = c.g - bg.g, db = c.b - bg.b;
  const double t =
      ((p.r - bg.r) * dr + (p.g - bg.g) * dg + (p.b - bg.b) * db) / (dr * dr + dg * dg + db * db);
  return std::clamp(t, 0.0, 1.0);
}

// A pixel of the text colour itself: white has no tint, yellow no blue.
bool is_text(const Rgb& p, const Rgb& bg, const Rgb& c) {
  if (coverage(p, bg, c) < 0.5) return false;
  return c.b > 128 ? std::abs(p.r - p.b) < 40 : p.b < (p.r + p.g) / 2 - 60;
}

struct Band {
  int y0, y1;  // rows, inclusive
};

struct Measure {
  double ink = 0;  // covered pixels, anti-aliased edges counted by their share
  int solid = 0;   // pixels covered (nearly) whole
  int edge = 0;    // pixels covered in part: the anti-aliased edges
  int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};

constexpr int kBoxX0 = 24, kBoxX1 = 616, kBoxY0 = 16, kBoxY1 = 140;

// The runs of rows that hold text of colour c, top to bottom.
std::vector<Band> bands(const Image& im, const Rgb& bg, const Rgb& c) {
  std::vector<Band> out;
  for (int y = kBoxY0; y < kBoxY1; ++y) {
    bool any = false;
    for (int x = kBoxX0; x < kBoxX1 && !any; ++x) any = is_text(im.at(x, y), bg, c);
    if (!any) continue;
    if (!out.empty() && y - out.back().y1 <= 2)
      out.back().y1 = y;
    else
      out.push_back({y, y});
  }
  return out;
}

Measure measure(const Image& im, const Rgb& bg, const Rgb& c, const Band& b) {
  Measure m;
  m.x0 = kBoxX1;
  m.x1 = kBoxX0 - 1;
  for (int y = b.y0; y <= b.y1; ++y)
    for (int x = kBoxX0; x < kBoxX1; ++x)
      if (is_text(im.at(x, y), bg, c)) m.x0 = std::min(m.x0, x), m.x1 = std::max(m.x1, x);
  m.y0 = b.y0;
  m.y1 = b.y1;
  // The translucent box lies over the text too, so a fully covered pixel is
  // not c itself: take the most covered pixel as the text's full colour.
  const int ya = std::max(kBoxY0, b.y0 - 2), yb = std::min(kBoxY1 - 1, b.y1 + 2);
  const int xa = std::max(kBoxX0, m.x0 - 2), xb = std::min(kBoxX1 - 1, m.x1 + 2);
  Rgb full = c;
  double most = -1;
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x)
      if (is_text(im.at(x, y), bg, c) && coverage(im.at(x, y), bg, c) > most)
        most = coverage(im.at(x, y), bg, c), full = im.at(x, y);
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) {
      const double cov = coverage(im.at(x, y), bg, full);
      m.ink += cov;
      m.solid += cov >= 0.85;
      m.edge += cov >= 0.15 && cov < 0.85;
    }
  return m;
}

// The most common colour of the box above the chat lines: its background.
Rgb background(const Image& im) {
  std::map<std::tuple<int, int, int>, int> count;
  for (int y = kBoxY0; y < 100; ++y)
    for (int x = kBoxX0; x < kBoxX1; ++x) {
      const Rgb& p = im.at(x, y);
      ++count[{int(p.r), int(p.g), int(p.b)}];
    }
  auto best = std::max_element(count.begin(), count.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
  auto [r, g, b] = best->first;
  return {double(r), double(g), double(b)};
}

int failures = 0;
void expect(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "label_check: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: label_check FILE\n");
    return 2;
  }
  Image im;
  if (!load(argv[1], im) || im.w != 640 || im.h != 360) {
    std::fprintf(stderr, "label_check: %s is not a 640 by 360 image\n", argv[1]);
    return 1;
  }
  const Rgb bg = background(im);
  const Rgb white{255, 255, 255}, yellow{255, 255, 0};
  const std::vector<Band> own = bands(im, bg, white), other = bands(im, bg, yellow);
  std::printf("background %.0f,%.0f,%.0f; white bands %zu, yellow bands %zu\n", bg.r, bg.g, bg.b, own.size(),
              other.size());
  if (own.size() < 2 || other.size() < 2) {
    std::fprintf(stderr, "label_check: want a label and a chat line in white and in yellow\n");
    return 1;
  }
  // Top band: the label; bottom band: the newest chat line of that colour.
  const Measure own_label = measure(im, bg, white, own.front()),
                other_label = measure(im, bg, yellow, other.front());
  const Measure own_line = measure(im, bg, white, own.back()),
                other_line = measure(im, bg, yellow, other.back());
  for (const auto& [name, m] : {std::pair{"own label", own_label},
                                {"other label", other_label},
                                {"own chat line", own_line},
                                {"other chat line", other_line}})
    std::printf("%-16s x %d-%d y %d-%d ink %.1f solid %d edge %d\n", name, m.x0, m.x1, m.y0, m.y1, m.ink,
                m.solid, m.edge);

  expect(own_label.y1 < own_line.y0 && other_label.y1 < other_line.y0,
         "the labels stand above the chat lines");
  expect(own_label.ink > 60, "the own label is missing");
  const double ratio = other_label.ink / std::max(own_label.ink, 1.0);
  std::printf("other label ink / own label ink %.2f\n", ratio);
  expect(ratio > 0.8 && ratio < 1.25, "the other label does not cover as much as the own one");
  // Drawn whole, the other label has the same soft edges as the own one; a
  // test on the text's alpha would leave hard cut-outs instead.
  const double edges = double(other_label.edge) / std::max(own_label.edge, 1);
  std::printf("other label edges / own label edges %.2f\n", edges);
  expect(edges > 0.6 && edges < 1.6, "the other label's letters lost their soft edges");
  // Magnified about four times, letters drawn from small glyphs would be
  // mostly blur; drawn from large ones they are mostly solid.
  expect(own_label.solid > own_label.edge && other_label.solid > other_label.edge, "the labels are blurred");
  // The other label faces the camera from the side, so perspective makes it
  // a little larger at one end.
  const double wr = double(other_label.width()) / own_label.width();
  const double hr = double(other_label.height()) / own_label.height();
  expect(wr > 0.8 && wr < 1.25 && hr > 0.8 && hr < 1.25, "the other label is not as large as the own one");
  // A 12-pixel sans-serif: capitals and ascenders stand about 9 pixels tall.
  for (const Measure* m : {&own_line, &other_line}) {
    expect(m->height() >= 9 && m->height() <= 16, "a chat line is not about 12 pixels high");
    expect(m->width() >= 60, "a chat line is too short to be one");
  }
  return failures ? 1 : 0;
}
