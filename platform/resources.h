#pragma once
// Resource tables: sprites, sounds and fonts by number and by name. Numbers
// are handed out in the order resources are added, from 0.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct SpriteInfo {
  std::string name;
  int width = 0, height = 0;  // size of one frame
  int frames = 1;
  int xorigin = 0, yorigin = 0;
  std::string file;  // a horizontal strip of `frames` frames; empty: drawn as a flat box
  int version = 0;   // bumped when the sprite is replaced, so backends reload it
  // Bounding box in frame pixels; a right or bottom of -1 reaches the frame's edge.
  int bbox_left = 0, bbox_top = 0, bbox_right = -1, bbox_bottom = -1;
};

struct SoundInfo {
  std::string name;
  std::string file;
  int version = 0;
};

struct FontInfo {
  std::string name;
  std::string family;  // a system family name ("DejaVu Sans") or a file path
  double size = 12;
  bool bold = false, italic = false;
  int first = 32, last = 127;
};

class Resources {
 public:
  int sprite_add(SpriteInfo s);
  bool sprite_exists(int id) const { return id >= 0 && id < static_cast<int>(sprites_.size()); }
  const SpriteInfo* sprite(int id) const { return sprite_exists(id) ? &sprites_[id] : nullptr; }
  int sprite_find(const std::string& name) const;
  // Replaces a sprite's image from a file; metrics are given by the caller.
  bool sprite_replace(int id, const std::string& file, int frames, int width, int height, int xorigin,
                      int yorigin);
  int sprite_count() const { return static_cast<int>(sprites_.size()); }

  int sound_add(SoundInfo s);
  bool sound_exists(int id) const { return id >= 0 && id < static_cast<int>(sounds_.size()); }
  const SoundInfo* sound(int id) const { return sound_exists(id) ? &sounds_[id] : nullptr; }
  int sound_find(const std::string& name) const;
  bool sound_replace(int id, const std::string& file);

  // Fonts: added at start-up or at run time from a family name.
  int font_add(FontInfo f);
  bool font_exists(int id) const {
    return id >= 0 && id < static_cast<int>(fonts_.size()) && fonts_[id].has_value();
  }
  const FontInfo* font(int id) const { return font_exists(id) ? &*fonts_[id] : nullptr; }
  int font_find(const std::string& name) const;
  void font_delete(int id);

  // The font used when none (or one that does not exist) is selected.
  const FontInfo& default_font() const { return default_font_; }

 private:
  std::vector<SpriteInfo> sprites_;
  std::vector<SoundInfo> sounds_;
  std::vector<std::optional<FontInfo>> fonts_;
  FontInfo default_font_{"", "DejaVu Sans", 12, false, false, 32, 127};
};

}  // namespace plat
