#pragma once
// Pages of rendered text lines for the text placed in the world (the avatars'
// labels): every such line is a rectangle of a shared, mipmapped page, so the
// labels of a frame share one texture and can share draw calls. Rectangles
// stand on a 16-pixel grid with at least 16 clear pixels around each, so a
// line's first four mipmap levels hold that line alone.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/gl.h"

namespace plat::sdl {

class TextAtlas {
 public:
  struct Place {
    GLuint tex = 0;
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // the line's texture coordinates
    int w = 0, h = 0;                       // its size in pixels
  };

  TextAtlas() = default;
  ~TextAtlas();  // needs the GL context still current
  TextAtlas(const TextAtlas&) = delete;
  TextAtlas& operator=(const TextAtlas&) = delete;

  const Place* find(const std::string& key) const;
  // Adds a line (w x h RGBA pixels, rows packed). Null when no page can take
  // it now: a line larger than a page, or every page full (clear() makes
  // room; the caller draws what waits on the pages first).
  const Place* add(const std::string& key, const unsigned char* pixels, int w, int h);
  bool full() const { return full_; }
  void clear();
  // Sends the pages changed since the last call to GL (before drawing with them).
  void upload();

 private:
  struct Page {
    GLuint tex = 0;
    std::vector<unsigned char> pixels;  // the page's picture, kept for uploads
    int shelf_y = 0, shelf_h = 0, x = 0;
    bool dirty = false;
  };
  std::vector<Page> pages_;
  std::unordered_map<std::string, Place> places_;
  bool full_ = false;
};

}  // namespace plat::sdl
