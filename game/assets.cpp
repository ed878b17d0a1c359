/*
 * Turns a tab-separated manifest into checked entries and registers them with the engine, so that
 * each resource's id equals its number in the manifest. load_assets reads the file, has
 * parse_manifest check the whole text, then confirms that the sprite and sound files exist and
 * that the tables are empty, and only then adds resources in manifest order. Problems come back as
 * text in the result, with file and line where a manifest line is at fault. Choosing the directory
 * is a separate step, done by find_asset_dir.
 */
#include "game/assets.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace game {
namespace {

namespace fs = std::filesystem;

// Empty fields are kept, so positions and counts stay exact: two tabs in a row give an empty field
// between them, and a trailing tab gives one at the end.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// from_chars stops at the first character that does not fit, so the end must be compared too:
// "12px" fails, as do " 5", "+5" and a number too large for int, while "-5" passes.
bool to_int(const std::string& s, int& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool to_double(const std::string& s, double& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

const char* kind_name(AssetKind k) {
  switch (k) {
    case AssetKind::sprite:
      return "sprite";
    case AssetKind::sound:
      return "sound";
    case AssetKind::font:
      return "font";
  }
  return "?";
}

// Fills `e` from the fields after kind and number; returns an error text or "".
std::string parse_fields(const std::vector<std::string>& f, AssetEntry& e) {
  // The caller has already made sure of three fields; each branch below checks its exact count
  // before it reads further.
  e.name = f[2];
  if (e.name.empty()) return "empty name";
  if (e.kind == AssetKind::sprite) {
    if (f.size() != 9)
      return "a sprite needs 9 fields: sprite number name file frames width height xorigin yorigin";
    e.file = f[3];
    if (!to_int(f[4], e.frames) || !to_int(f[5], e.width) || !to_int(f[6], e.height) ||
        !to_int(f[7], e.xorigin) || !to_int(f[8], e.yorigin))
      return "sprite metrics must be whole numbers";
    // Only these three have a lower bound; an origin may be negative or lie outside the image.
    if (e.frames < 1 || e.width < 1 || e.height < 1)
      return "sprite frames, width and height must be at least 1";
  } else if (e.kind == AssetKind::sound) {
    if (f.size() != 4) return "a sound needs 4 fields: sound number name file";
    e.file = f[3];
  } else {
    if (f.size() != 7) return "a font needs 7 fields: font number name - family size bold";
    e.family = f[4];
    if (e.family.empty()) return "empty font family";
    // Written as a negation so that NaN, which from_chars can parse, is refused as well.
    if (!to_double(f[5], e.size) || !(e.size > 0)) return "font size must be a positive number";
    if (f[6] != "0" && f[6] != "1") return "font bold flag must be 0 or 1";
    e.bold = f[6] == "1";
  }
  if (e.kind != AssetKind::font && e.file.empty()) return "empty file";
  return "";
}

}  // namespace

// Each kind counts from 0 on its own: sprite 0, sound 0, sprite 1 is valid, while sprite 0
// followed by sprite 2 fails with "expected 1".
ManifestResult parse_manifest(const std::string& text, const std::string& where) {
  ManifestResult r;
  // Indexed by the kind's enum value, which must therefore stay within 0 to 2.
  int next[3] = {0, 0, 0};
  std::set<std::string> names[3];
  std::istringstream in(text);
  std::string line;
  int lineno = 0;
  // Clears the entries so that a failed result never carries half a manifest.
  auto fail = [&](const std::string& what) {
    r.entries.clear();
    r.error = where + ":" + std::to_string(lineno) + ": " + what;
    return r;
  };
  while (std::getline(in, line)) {
    ++lineno;
    // getline removes only the newline; a carriage return left in place would stick to the last
    // field and make a bold flag of "1" invalid.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = split_tabs(line);
    if (f.size() < 3) return fail("expected tab-separated fields: kind number name ...");
    AssetEntry e;
    e.line = lineno;
    if (f[0] == "sprite")
      e.kind = AssetKind::sprite;
    else if (f[0] == "sound")
      e.kind = AssetKind::sound;
    else if (f[0] == "font")
      e.kind = AssetKind::font;
    else
      return fail("unknown kind \"" + f[0] + "\"");
    const int k = static_cast<int>(e.kind);
    if (!to_int(f[1], e.number)) return fail("number must be a whole number");
    if (e.number != next[k])
      return fail(std::string(kind_name(e.kind)) + " number " + f[1] + " out of order, expected " +
                  std::to_string(next[k]));
    if (std::string err = parse_fields(f, e); !err.empty()) return fail(err);
    if (!names[k].insert(e.name).second)
      return fail("duplicate " + std::string(kind_name(e.kind)) + " name " + e.name);
    ++next[k];
    r.entries.push_back(std::move(e));
  }
  if (r.entries.empty()) return fail("no resources listed");
  r.ok = true;
  return r;
}

AssetLoadResult load_assets(plat::Resources& res, const std::string& dir) {
  AssetLoadResult out;
  std::error_code ec;
  // An absolute path keeps the stored file names valid if the working directory changes later.
  const fs::path base = fs::absolute(fs::path(dir), ec).lexically_normal();
  if (ec) {
    out.error = "cannot resolve assets directory " + dir;
    return out;
  }
  const fs::path manifest = base / "manifest.txt";
  std::ifstream in(manifest, std::ios::binary);
  if (!in) {
    out.error = "cannot read " + manifest.string();
    return out;
  }
  std::ostringstream text;
  text << in.rdbuf();
  ManifestResult m = parse_manifest(text.str(), manifest.string());
  if (!m.ok) {
    out.error = m.error;
    return out;
  }
  // All files are checked before anything is added, so a missing one leaves the resource tables
  // untouched. Fonts name a family, not a file.
  for (AssetEntry& e : m.entries) {
    if (e.kind == AssetKind::font) continue;
    fs::path file = (base / e.file).lexically_normal();
    if (!fs::is_regular_file(file, ec)) {
      out.error = manifest.string() + ":" + std::to_string(e.line) + ": missing file " + file.string();
      return out;
    }
    e.file = file.string();
  }
  // An earlier resource would shift the ids: with one sprite present, the manifest's sprite 0
  // could not get id 0.
  if (res.sprite_count() != 0 || res.sound_exists(0) || res.font_exists(0)) {
    out.error = "resources were added before the manifest, so its numbers would not hold";
    return out;
  }
  for (const AssetEntry& e : m.entries) {
    int id = -1;
    int* count = nullptr;
    switch (e.kind) {
      case AssetKind::sprite:
        id = res.sprite_add({e.name, e.width, e.height, e.frames, e.xorigin, e.yorigin, e.file, 0});
        count = &out.sprites;
        break;
      case AssetKind::sound:
        id = res.sound_add({e.name, e.file, 0});
        count = &out.sounds;
        break;
      case AssetKind::font:
        id = res.font_add({e.name, e.family, e.size, e.bold, false, 32, 127});
        count = &out.fonts;
        break;
    }
    if (id != e.number) {  // cannot happen with empty tables, but the numbers are wire vocabulary
      out.error = std::string(kind_name(e.kind)) + " " + e.name + " got id " + std::to_string(id) +
                  " instead of " + std::to_string(e.number);
      return out;
    }
    ++*count;
  }
  out.ok = true;
  return out;
}

// An empty string counts as not given, like null. The last resort is relative to the working
// directory.
std::string choose_asset_dir(const char* env_value, const char* compiled_dir) {
  if (env_value && *env_value) return env_value;
  if (compiled_dir && *compiled_dir) return compiled_dir;
  return "assets";
}

std::string find_asset_dir() {
#ifdef WALKCHAT_ASSET_DIR
  const char* compiled = WALKCHAT_ASSET_DIR;
#else
  const char* compiled = nullptr;
#endif
  // The environment variable is read at run time and wins over the compiled-in directory.
  return choose_asset_dir(std::getenv("WALKCHAT_ASSETS"), compiled);
}

}  // namespace game
