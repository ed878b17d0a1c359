/*
 * Keeps sprites, sounds and fonts in vectors where the position is the number callers hold.
 * Entries are never erased, so numbers stay valid: a replacement overwrites in place.
 */
#include "platform/resources.h"

namespace plat {

int Resources::sprite_add(SpriteInfo s) {
  // Growing the vector can move its entries, so a pointer from sprite() must not be kept across an
  // add.
  sprites_.push_back(std::move(s));
  return static_cast<int>(sprites_.size()) - 1;
}

int Resources::sprite_find(const std::string& name) const {
  for (size_t i = 0; i < sprites_.size(); ++i)
    if (sprites_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Resources::sprite_replace(int id, const std::string& file, int frames, int width, int height,
                               int xorigin, int yorigin) {
  // Checked before the first write, so a refused call leaves the sprite unchanged.
  if (!sprite_exists(id) || frames < 1 || width < 1 || height < 1) return false;
  SpriteInfo& s = sprites_[id];
  s.file = file;
  s.frames = frames;
  s.width = width;
  s.height = height;
  s.xorigin = xorigin;
  s.yorigin = yorigin;
  // Counted up even for the same file name, which alone would not show a change.
  ++s.version;
  return true;
}

int Resources::sound_add(SoundInfo s) {
  sounds_.push_back(std::move(s));
  return static_cast<int>(sounds_.size()) - 1;
}

int Resources::sound_find(const std::string& name) const {
  for (size_t i = 0; i < sounds_.size(); ++i)
    if (sounds_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Resources::sound_replace(int id, const std::string& file) {
  if (!sound_exists(id)) return false;
  sounds_[id].file = file;
  ++sounds_[id].version;
  return true;
}

int Resources::font_add(FontInfo f) {
  fonts_.push_back(std::move(f));
  return static_cast<int>(fonts_.size()) - 1;
}

int Resources::font_find(const std::string& name) const {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] && fonts_[i]->name == name) return static_cast<int>(i);
  return -1;
}

void Resources::font_delete(int id) {
  // Empties the slot without closing the gap, so later fonts keep their numbers.
  if (font_exists(id)) fonts_[id].reset();
}

}  // namespace plat
