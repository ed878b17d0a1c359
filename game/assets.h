#pragma once
// The game's resource manifest (assets/manifest.txt, written by tools/assetgen) and its
// loading into the engine's resource tables. Sprite numbers are shared between players
// (they send each other their character's sprite numbers), so loading insists that every
// number in the manifest is the id the engine hands out for it.
#include <string>
#include <vector>

#include "platform/resources.h"

namespace game {

enum class AssetKind { sprite, sound, font };

// One line of the manifest.
struct AssetEntry {
  AssetKind kind = AssetKind::sprite;
  int number = 0;
  std::string name;
  std::string file;  // relative to the assets directory; empty for fonts
  int frames = 1, width = 0, height = 0, xorigin = 0, yorigin = 0;  // sprites only
  std::string family;                                               // fonts only
  double size = 0;
  bool bold = false;
  int line = 0;  // where it came from, for messages
};

struct ManifestResult {
  bool ok = false;
  std::string error;  // "<where>:<line>: <what>" when not ok
  std::vector<AssetEntry> entries;
};

// Parses manifest text: tab-separated lines, '#' comments, numbers counting from 0 in
// file order within each kind. `where` names the source in error messages.
ManifestResult parse_manifest(const std::string& text, const std::string& where = "manifest.txt");

struct AssetLoadResult {
  bool ok = false;
  std::string error;
  int sprites = 0, sounds = 0, fonts = 0;
};

// Reads <dir>/manifest.txt and adds every resource to `res` with absolute file paths.
// `res` must hold no sprites, sounds or fonts yet. Every sprite and sound file must exist.
// A bad manifest, a missing file or tables that are not empty add nothing; the result
// says what is wrong.
AssetLoadResult load_assets(plat::Resources& res, const std::string& dir);

// The assets directory: `env_value` when set and not empty, else `compiled_dir` when set
// and not empty, else "assets" (relative to the working directory).
std::string choose_asset_dir(const char* env_value, const char* compiled_dir);

// choose_asset_dir with the environment variable WALKCHAT_ASSETS and, when the build
// defines it, WALKCHAT_ASSET_DIR.
std::string find_asset_dir();

}  // namespace game
