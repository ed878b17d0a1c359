/*
 * Packs text lines into shared square pages, left to right on shelves that stack downward. add()
 * writes to a page's copy in memory and marks it dirty; upload() sends dirty pages to GL, so it
 * has to run between adding a line and drawing it. When no page has room and no more may be made,
 * add() sets full_ and returns null. clear() then wipes the pages and forgets every place, but
 * keeps the textures for reuse.
 */
#include "platform/sdl/text_atlas.h"

#include <algorithm>
#include <cstring>

namespace plat::sdl {

namespace {
constexpr int kPageSize = 1024;
constexpr int kMaxPages = 8;
constexpr int kGrid = 16;  // placement grid and the clear border around each line

int on_grid(int n) { return (n + kGrid - 1) / kGrid * kGrid; }
}  // namespace

TextAtlas::~TextAtlas() {
  for (Page& p : pages_) glDeleteTextures(1, &p.tex);
}

const TextAtlas::Place* TextAtlas::find(const std::string& key) const {
  auto it = places_.find(key);
  return it == places_.end() ? nullptr : &it->second;
}

const TextAtlas::Place* TextAtlas::add(const std::string& key, const unsigned char* pixels, int w, int h) {
  // A cell is the line rounded up to the grid plus one border: a 100 by 20 line takes 128 by 48.
  const int cell_w = on_grid(w) + kGrid, cell_h = on_grid(h) + kGrid;
  // The extra kGrid keeps a border at the page's right and lower edges. A line refused here would
  // not fit an empty page either, so full_ is left alone: clearing would not help.
  if (w < 1 || h < 1 || cell_w + kGrid > kPageSize || cell_h + kGrid > kPageSize) return nullptr;
  Page* page = nullptr;
  for (Page& p : pages_) {
    if (p.x + cell_w + kGrid > kPageSize) {  // the shelf is full: a new one below
      p.shelf_y += p.shelf_h;
      p.shelf_h = 0;
      p.x = 0;
    }
    // The open shelf may still grow to a taller cell, because nothing lies below it yet.
    if (p.shelf_y + std::max(p.shelf_h, cell_h) + kGrid <= kPageSize) {
      page = &p;
      break;
    }
  }
  if (!page) {
    if (static_cast<int>(pages_.size()) >= kMaxPages) {
      full_ = true;
      return nullptr;
    }
    Page p;
    p.pixels.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
    p.tex = make_texture(kPageSize, kPageSize, p.pixels.data(), true, false, true);
    pages_.push_back(std::move(p));
    page = &pages_.back();
  }
  // The line's top-left corner, a border's width in from the cell's.
  const int x = page->x + kGrid, y = page->shelf_y + kGrid;
  for (int row = 0; row < h; ++row)
    std::memcpy(&page->pixels[(static_cast<size_t>(y + row) * kPageSize + x) * 4],
                pixels + static_cast<size_t>(row) * w * 4, static_cast<size_t>(w) * 4);
  page->x += cell_w;
  page->shelf_h = std::max(page->shelf_h, cell_h);
  page->dirty = true;
  Place place{page->tex,
              double(x) / kPageSize,
              double(y) / kPageSize,
              double(x + w) / kPageSize,
              double(y + h) / kPageSize,
              w,
              h};
  // Map nodes stay put when the table grows, so the pointer lasts until clear(); adding the same
  // key again overwrites the place it points to.
  return &places_.insert_or_assign(key, place).first->second;
}

void TextAtlas::clear() {
  for (Page& p : pages_) {
    std::fill(p.pixels.begin(), p.pixels.end(), 0);
    p.shelf_y = p.shelf_h = p.x = 0;
    p.dirty = true;
  }
  places_.clear();
  full_ = false;
}

void TextAtlas::upload() {
  for (Page& p : pages_) {
    if (!p.dirty) continue;
    glBindTexture(GL_TEXTURE_2D, p.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPageSize, kPageSize, GL_RGBA, GL_UNSIGNED_BYTE, p.pixels.data());
    p.dirty = false;
  }
}

}  // namespace plat::sdl
