#pragma once
// The textured quads of a 3D pass collected into as few draw calls as keep
// the picture. Quads arrive in drawing order; a quad may join an earlier call
// of the same texture and alpha test only when nothing that is drawn after
// that call covers any part of the screen the quad covers, so drawing it
// earlier changes no pixel (neither colour nor depth). Everything else keeps
// its place.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::sdl {

struct BatchKey {
  unsigned tex = 0;  // 0: a flat quad
  bool alpha_test = false;
  double alpha_ref = 0;
  bool text = false;  // text placed in the world: only its solid letters hide what lies behind
  bool operator==(const BatchKey&) const = default;
};

// A corner in world coordinates with its texture coordinate and colour.
struct BatchVertex {
  double x, y, z, u, v;
  uint8_t r, g, b, a;
};

// Where a quad may draw, in normalised device coordinates (-1 to 1).
struct ScreenBox {
  double x0 = 1, y0 = 1, x1 = -1, y1 = -1;  // empty
  static ScreenBox everything() { return {-2, -2, 2, 2}; }
  bool empty() const { return x0 > x1 || y0 > y1; }
  bool meets(const ScreenBox& o) const {
    return !empty() && !o.empty() && x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
  }
  void add(const ScreenBox& o) {
    if (o.empty()) return;
    if (empty()) {
      *this = o;
      return;
    }
    x0 = x0 < o.x0 ? x0 : o.x0, y0 = y0 < o.y0 ? y0 : o.y0;
    x1 = x1 > o.x1 ? x1 : o.x1, y1 = y1 > o.y1 ? y1 : o.y1;
  }
};

class QuadBatches {
 public:
  void add(const BatchKey& key, const BatchVertex (&v)[4], const ScreenBox& box);
  bool empty() const { return used_ == 0; }
  // Calls draw(key, vertices, count) once per call in drawing order, then empties.
  template <class Draw>
  void flush(Draw draw) {
    for (size_t i = 0; i < used_; ++i)
      draw(batches_[i].key, batches_[i].verts.data(), batches_[i].verts.size());
    for (size_t i = 0; i < used_; ++i) batches_[i].verts.clear();
    used_ = 0;
  }

 private:
  struct Batch {
    BatchKey key;
    ScreenBox box;
    std::vector<BatchVertex> verts;
  };
  std::vector<Batch> batches_;  // [0, used_) pending; the rest keep their capacity
  size_t used_ = 0;
};

}  // namespace plat::sdl
