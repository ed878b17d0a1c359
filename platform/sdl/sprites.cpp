/*
 * Keeps the GL textures of sprite strips, one entry per sprite id. A lookup compares the entry's
 * stored file and version with those passed in, reloads on a difference and then picks a texture
 * by the wrapped frame number. A reload or a clear deletes the old textures, so a texture name
 * handed out earlier must not be used after it.
 */
#include "platform/sdl/sprites.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace plat::sdl {

namespace {
constexpr int kMaxFrames = 4096;
}

void SpriteCache::clear() {
  for (auto& [id, e] : sprites_)
    if (!e.frames.empty()) glDeleteTextures(static_cast<GLsizei>(e.frames.size()), e.frames.data());
  sprites_.clear();
}

void SpriteCache::load(Entry& e, const SpriteInfo& s) {
  if (!e.frames.empty()) glDeleteTextures(static_cast<GLsizei>(e.frames.size()), e.frames.data());
  e.frames.clear();
  // Stored before the load is tried, so an image that fails leaves an empty entry that matches
  // from then on: frame() gives 0 without reading the disk again until the file or version
  // changes.
  e.file = s.file;
  e.version = s.version;
  if (s.file.empty()) return;
  SDL_Surface* img = IMG_Load(s.file.c_str());
  SDL_Surface* rgba = img ? SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
  if (img) SDL_FreeSurface(img);
  if (!rgba) {
    std::fprintf(stderr, "sprite %s: cannot load %s: %s\n", s.name.c_str(), s.file.c_str(), IMG_GetError());
    return;
  }
  // No more frames than pixel columns, so fw stays at least 1. A 100-pixel strip of 3 frames gives
  // 33-pixel frames and leaves out the last column.
  int n = std::clamp(s.frames, 1, std::min(kMaxFrames, std::max(1, rgba->w)));
  int fw = rgba->w / n, fh = rgba->h;
  if (fw > 0 && fh > 0) {
    std::vector<unsigned char> buf(static_cast<size_t>(fw) * fh * 4);
    const auto* px = static_cast<const unsigned char*>(rgba->pixels);
    for (int f = 0; f < n; ++f) {
      for (int row = 0; row < fh; ++row)
        std::memcpy(&buf[static_cast<size_t>(row) * fw * 4], px + row * rgba->pitch + f * fw * 4,
                    static_cast<size_t>(fw) * 4);
      e.frames.push_back(make_texture(fw, fh, buf.data(), false, true));
    }
  }
  SDL_FreeSurface(rgba);
}

GLuint SpriteCache::frame(int id, const SpriteInfo& s, int frame) {
  auto it = sprites_.find(id);
  if (it == sprites_.end()) {
    it = sprites_.emplace(id, Entry{}).first;
    load(it->second, s);
  } else if (it->second.file != s.file || it->second.version != s.version) {
    load(it->second, s);
  }
  const std::vector<GLuint>& fr = it->second.frames;
  if (fr.empty()) return 0;
  int n = static_cast<int>(fr.size());
  // The second modulo brings negative numbers into range: of 4 frames, -1 picks (-1 + 4) % 4 = 3.
  return fr[((frame % n) + n) % n];
}

}  // namespace plat::sdl
