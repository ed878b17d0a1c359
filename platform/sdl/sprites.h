#pragma once
// Sprite images: a sprite's PNG strip is loaded on first use and cut into one
// texture per frame (so a frame can repeat across a block face); it is loaded
// again when the sprite's file or version changes.
#include <map>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/sdl/gl.h"

namespace plat::sdl {

class SpriteCache {
 public:
  SpriteCache() = default;
  ~SpriteCache() { clear(); }  // needs the GL context still current
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The texture of one frame, or 0 when the sprite has no file or it does not load.
  GLuint frame(int id, const SpriteInfo& s, int frame);
  // Whether frame() would (re)load the sprite, deleting the textures it had.
  bool stale(int id, const SpriteInfo& s) const {
    auto it = sprites_.find(id);
    return it == sprites_.end() || it->second.file != s.file || it->second.version != s.version;
  }
  void clear();

 private:
  struct Entry {
    std::string file;
    int version = 0;
    std::vector<GLuint> frames;
  };
  void load(Entry& e, const SpriteInfo& s);
  std::map<int, Entry> sprites_;
};

}  // namespace plat::sdl
