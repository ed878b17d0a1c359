#pragma once
// Fonts: a FontInfo's family is found through fontconfig (or is a path to a
// font file), opened with SDL_ttf once per family, size and style, and asked
// for advances and line heights. Kerning is off so that a line is as wide as
// the sum of its advances, which is how the drawing front lays text out.
#include <SDL2/SDL_ttf.h>

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "platform/resources.h"

struct _FcConfig;

namespace plat::sdl {

inline constexpr const char* kDefaultFamily = "DejaVu Sans";

class FontCache {
 public:
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The open font for f, or null when neither its family nor the default opens.
  TTF_Font* get(const FontInfo& f);
  double advance(const FontInfo& f, char32_t cp);
  double line_height(const FontInfo& f);
  // One line rendered white on transparent, as RGBA bytes (SDL_PIXELFORMAT_ABGR8888);
  // null for an empty line or when it cannot be rendered. The caller frees it.
  SDL_Surface* render(const FontInfo& f, std::string_view line);
  // A text naming the opened font of f (family, pixel size, style).
  static std::string key(const FontInfo& f);
  // The font file fontconfig picks for a family ("" when none).
  std::string find_file(const std::string& family, bool bold, bool italic);

 private:
  struct Entry {
    TTF_Font* font = nullptr;
    std::array<float, 128> ascii{};  // advances of the ASCII range, -1 not yet asked
  };
  Entry& entry(const FontInfo& f);
  TTF_Font* open(const FontInfo& f, int px);

  std::map<std::string, Entry> fonts_;
  // The last font asked for: text is measured glyph by glyph in one font, so
  // this spares building a key per glyph.
  Entry* last_ = nullptr;
  FontInfo last_info_;
  _FcConfig* fc_ = nullptr;
};

}  // namespace plat::sdl
