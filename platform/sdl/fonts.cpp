/*
 * Turns font descriptions into open SDL_ttf fonts and uses them to measure and render text.
 * Requests go through entry(), which returns a cached font or has open() find a file, through
 * fontconfig unless the family is a path, and fall back to the default family. A failed open is
 * cached too, as a null font; measuring then works from the pixel size and rendering gives null.
 * render() adds up the same advances that callers measure with to decide where an overlong line is
 * cut.
 */
#include "platform/sdl/fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/utf8.h"

namespace plat::sdl {

namespace {
constexpr int kMinPx = 1, kMaxPx = 400;
// Longest line rendered at once; a longer one is cut so a runaway text cannot
// ask for a huge bitmap.
constexpr double kMaxLinePx = 8192;

// Rounds to whole pixels within the limits, so 11.6 and 12.3 share one cached font of 12. A NaN or
// infinite size becomes 12 as well.
int pixel_size(const FontInfo& f) {
  double s = std::isfinite(f.size) ? std::round(f.size) : 12;
  return static_cast<int>(std::clamp(s, double(kMinPx), double(kMaxPx)));
}

// A slash anywhere, or a font extension in any letter case, makes the name a path: "Foo.TTF" is
// opened directly and skips fontconfig.
bool looks_like_path(const std::string& s) {
  if (s.find('/') != std::string::npos) return true;
  if (s.size() < 4) return false;
  std::string ext = s.substr(s.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}
}  // namespace

FontCache::FontCache() { fc_ = FcInitLoadConfigAndFonts(); }

// The fonts are closed here, so the cache has to be destroyed before TTF_Quit runs.
FontCache::~FontCache() {
  for (auto& [key, e] : fonts_)
    if (e.font) TTF_CloseFont(e.font);
  if (fc_) FcConfigDestroy(fc_);
}

std::string FontCache::find_file(const std::string& family, bool bold, bool italic) {
  if (!fc_ || family.empty()) return {};
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // FcFontMatch expects a pattern already completed by the configured rules and then the defaults,
  // so both substitutions come before it.
  FcConfigSubstitute(fc_, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  FcPattern* match = FcFontMatch(fc_, pat, &res);
  std::string path;
  FcChar8* file = nullptr;
  // The file string belongs to match, so it is copied into path before match is destroyed.
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    path = reinterpret_cast<const char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pat);
  return path;
}

TTF_Font* FontCache::open(const FontInfo& f, int px) {
  std::string path = looks_like_path(f.family) ? f.family : find_file(f.family, f.bold, f.italic);
  TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), px);
  if (!font && f.family != kDefaultFamily) {
    std::fprintf(stderr, "font \"%s\" not found, using %s\n", f.family.c_str(), kDefaultFamily);
    path = find_file(kDefaultFamily, f.bold, f.italic);
    font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), px);
  }
  if (!font) {
    std::fprintf(stderr, "no font could be opened for \"%s\"\n", f.family.c_str());
    return nullptr;
  }
  TTF_SetFontKerning(font, 0);
  // When the file found is not itself bold or italic, let SDL_ttf make it so.
  int want = (f.bold ? TTF_STYLE_BOLD : 0) | (f.italic ? TTF_STYLE_ITALIC : 0);
  const char* style = TTF_FontFaceStyleName(font);
  std::string st = style ? style : "";
  int have =
      (st.find("Bold") != std::string::npos ? TTF_STYLE_BOLD : 0) |
      (st.find("Italic") != std::string::npos || st.find("Oblique") != std::string::npos ? TTF_STYLE_ITALIC
                                                                                         : 0);
  // Only the missing part is synthesised: bold italic wanted and a face named "Bold" found leaves
  // just italic, so the strokes are not thickened twice.
  TTF_SetFontStyle(font, want & ~have);
  return font;
}

std::string FontCache::key(const FontInfo& f) {
  return f.family + '|' + std::to_string(pixel_size(f)) + (f.bold ? "|b" : "|") + (f.italic ? "i" : "");
}

FontCache::Entry& FontCache::entry(const FontInfo& f) {
  int px = pixel_size(f);
  if (last_ && px == pixel_size(last_info_) && f.bold == last_info_.bold && f.italic == last_info_.italic &&
      f.family == last_info_.family)
    return *last_;
  std::string key = FontCache::key(f);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    Entry e;
    e.font = open(f, px);
    e.ascii.fill(-1);
    it = fonts_.emplace(std::move(key), e).first;
  }
  // Inserting into a std::map does not move its other elements, so this pointer stays valid while
  // fonts_ grows.
  last_ = &it->second;
  last_info_ = f;
  return *last_;
}

TTF_Font* FontCache::get(const FontInfo& f) { return entry(f).font; }

double FontCache::advance(const FontInfo& f, char32_t cp) {
  Entry& e = entry(f);
  // Without a font, layout still gets a plausible width: half the pixel size, so 6 for size 12.
  if (!e.font) return pixel_size(f) / 2.0;
  if (cp < 128 && e.ascii[cp] >= 0) return e.ascii[cp];
  int adv = 0;
  if (TTF_GlyphMetrics32(e.font, static_cast<Uint32>(cp), nullptr, nullptr, nullptr, nullptr, &adv) != 0)
    adv = 0;
  if (cp < 128) e.ascii[cp] = static_cast<float>(adv);
  return adv;
}

double FontCache::line_height(const FontInfo& f) {
  Entry& e = entry(f);
  return e.font ? TTF_FontLineSkip(e.font) : pixel_size(f);
}

SDL_Surface* FontCache::render(const FontInfo& f, std::string_view line) {
  Entry& e = entry(f);
  if (!e.font || line.empty()) return nullptr;
  // Cut at the longest drawable width, at a character boundary.
  std::string text;
  double w = 0;
  for (size_t i = 0; i < line.size();) {
    // utf8_next moves i past the character it reads, so start to i spans that whole character and
    // the cut cannot split one.
    size_t start = i;
    w += advance(f, utf8_next(line, i));
    if (w > kMaxLinePx) break;
    text.append(line.substr(start, i - start));
  }
  if (text.empty()) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended(e.font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  return rgba;
}

}  // namespace plat::sdl
