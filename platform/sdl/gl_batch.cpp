#include "platform/sdl/gl_batch.h"

namespace plat::sdl {

namespace {
// How many calls back a quad looks for one to join; beyond that it starts its own.
constexpr size_t kLookBack = 64;
}  // namespace

void QuadBatches::add(const BatchKey& key, const BatchVertex (&v)[4], const ScreenBox& box) {
  ScreenBox later;  // the screen covered by the calls after the one looked at
  size_t join = used_;
  for (size_t n = 0; n < used_ && n < kLookBack; ++n) {
    Batch& b = batches_[used_ - 1 - n];
    if (b.key == key) {
      join = used_ - 1 - n;
      break;
    }
    later.add(b.box);
    if (box.meets(later)) break;
  }
  if (join == used_) {
    if (used_ == batches_.size()) batches_.emplace_back();
    Batch& b = batches_[used_++];
    b.key = key;
    b.box = ScreenBox();
  }
  Batch& b = batches_[join];
  b.box.add(box);
  b.verts.insert(b.verts.end(), v, v + 4);
}

}  // namespace plat::sdl
