/*
 * Checks the asset manifest from its text to the loaded resource tables, and the choice of the
 * asset folder. One group loads the real assets folder and verifies what the game relies on: fixed
 * sprite number ranges, names looked up at run time, and image and sound files whose headers agree
 * with the manifest. The manifest tests feed text straight to the parser, while the temporary
 * folder tests run the loader on small made-up trees. Both expect all or nothing: an error leaves
 * no entries and adds no resources. Loading also needs empty tables, so each fixture test starts
 * with its own.
 */
#include "game/assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// A non-empty WALKCHAT_ASSETS wins. Otherwise the folder is found from this source file's path,
// two levels up: tests/game becomes assets beside tests. The path is normalized as text only,
// without looking at the disk.
std::string committed_assets() {
  if (const char* env = std::getenv("WALKCHAT_ASSETS"); env && *env) return env;
  return (fs::path(__FILE__).parent_path() / ".." / ".." / "assets").lexically_normal().string();
}

// Returns fewer than n bytes when the file is shorter, and an empty string when it can't be
// opened, so callers must check the size before indexing.
std::string read_bytes(const std::string& path, size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

// Reads a big-endian number; the caller must ensure that at + 3 is inside the string. The cast to
// uint8_t comes first because a plain char may be negative and would spread its sign over the
// higher bytes. Example: 00 00 01 40 gives 320.
uint32_t be32(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
         (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

class CommittedAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    result = game::load_assets(res, committed_assets());
    // A fatal failure here keeps the test body from running, so the tests can use the tables
    // without checking the load again.
    ASSERT_TRUE(result.ok) << result.error;
  }
  plat::Resources res;
  game::AssetLoadResult result;
};

TEST_F(CommittedAssets, WalkSpritesAreFourViewsOfTenCharacters) {
  const char* views[] = {"Down", "Left", "Right", "Up"};
  std::set<std::string> characters;
  for (int c = 0; c < 10; ++c) {
    std::string who;
    for (int v = 0; v < 4; ++v) {
      // Four consecutive numbers per character: c = 0 covers 3 to 6, and c = 9 ends at 42, right
      // before the first texture at 43.
      const int id = 3 + 4 * c + v;
      const plat::SpriteInfo* s = res.sprite(id);
      ASSERT_NE(s, nullptr) << id;
      const std::string view = views[v];
      // Guarantees that the substr calls below can't underflow, and that more than three
      // characters remain once the view is cut off.
      ASSERT_GT(s->name.size(), 3 + view.size()) << s->name;
      EXPECT_EQ(s->name.substr(s->name.size() - view.size()), view) << id;
      std::string prefix = s->name.substr(0, s->name.size() - view.size());
      // The first view sets the name that the other three must share.
      if (v == 0) who = prefix;
      EXPECT_EQ(prefix, who) << "sprite " << id << " belongs to another character";
      EXPECT_GE(s->frames, 2) << s->name << " needs walking frames";
      // Billboards stand on their origin and must all be the same size.
      EXPECT_EQ(s->width, res.sprite(3)->width) << s->name;
      EXPECT_EQ(s->height, res.sprite(3)->height) << s->name;
      EXPECT_EQ(s->xorigin, s->width / 2) << s->name;
      EXPECT_EQ(s->yorigin, s->height) << s->name;
    }
    characters.insert(who);
  }
  // A set drops duplicates, so a character used for two groups of four would leave fewer than 10.
  EXPECT_EQ(characters.size(), 10u);
  for (int id : {0, 1, 2, 43, 69}) EXPECT_EQ(res.sprite(id)->name.find("Down"), std::string::npos) << id;
}

TEST_F(CommittedAssets, TexturesFillFortyThreeToSixtyEight) {
  for (int id = 43; id <= 68; ++id) {
    ASSERT_TRUE(res.sprite_exists(id)) << id;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the name begins with "tex".
    EXPECT_EQ(res.sprite(id)->name.rfind("tex", 0), 0u) << id << " " << res.sprite(id)->name;
  }
  // The reverse check: a texture added outside 43 to 68 fails here, even though the range itself
  // is full.
  for (int id = 0; id < res.sprite_count(); ++id)
    if (id < 43 || id > 68) {
      EXPECT_NE(res.sprite(id)->name.rfind("tex", 0), 0u) << id;
    }
}

TEST_F(CommittedAssets, NamesTheGameUsesArePresent) {
  struct Want {
    game::AssetKind kind;
    const char* name;
    int frames;  // 0: any
  };
  const Want wants[] = {
      {game::AssetKind::sprite, "sprController", 1}, {game::AssetKind::sprite, "sprChat", 2},
      {game::AssetKind::sprite, "sprSend", 1},       {game::AssetKind::sprite, "sprLogo", 0},
      {game::AssetKind::sprite, "sprLogin", 0},      {game::AssetKind::sprite, "sprGuest", 0},
      {game::AssetKind::sprite, "sprAccept", 0},     {game::AssetKind::sprite, "sprMusic", 2},
      {game::AssetKind::sound, "sfxLogo", 0},        {game::AssetKind::sound, "BGM", 0},
      {game::AssetKind::font, "fntNames", 0},
  };
  for (const Want& w : wants) {
    if (w.kind == game::AssetKind::sprite) {
      const int id = res.sprite_find(w.name);
      ASSERT_GE(id, 0) << w.name;
      // Numbers 3 to 68 belong to the walking sprites and textures, which are addressed by number.
      // A named sprite placed there would push them out of place.
      EXPECT_TRUE(id <= 2 || id >= 69) << w.name << " sits in a numbered range";
      if (w.frames) {
        EXPECT_EQ(res.sprite(id)->frames, w.frames) << w.name;
      }
    } else if (w.kind == game::AssetKind::sound) {
      EXPECT_GE(res.sound_find(w.name), 0) << w.name;
    } else {
      EXPECT_GE(res.font_find(w.name), 0) << w.name;
    }
  }
  EXPECT_TRUE(res.font_exists(0)) << "the chat box uses font 0";
}

TEST_F(CommittedAssets, FilesExistAndMatchTheirMetrics) {
  for (int id = 0; id < res.sprite_count(); ++id) {
    const plat::SpriteInfo* s = res.sprite(id);
    ASSERT_TRUE(fs::path(s->file).is_absolute()) << s->file;
    // 24 bytes reach just past the two sizes in a PNG: 8 of signature, 8 of chunk length and type,
    // then width at 16 and height at 20. The loader accepts a file holding just "x", as the
    // temporary folder tests show, so the contents are checked here.
    const std::string head = read_bytes(s->file, 24);
    ASSERT_EQ(head.size(), 24u) << s->file;
    ASSERT_EQ(head.substr(1, 3), "PNG") << s->file;
    // The frames lie side by side in one image: 4 frames of 32 pixels need a width of 128.
    EXPECT_EQ(be32(head, 16), uint32_t(s->width * s->frames)) << s->name << ": strip width";
    EXPECT_EQ(be32(head, 20), uint32_t(s->height)) << s->name;
  }
  // Stops at the first unused number, which covers the whole table because the manifest numbers
  // each kind without gaps.
  for (int id = 0; res.sound_exists(id); ++id) {
    const std::string head = read_bytes(res.sound(id)->file, 12);
    EXPECT_EQ(head.substr(0, 4), "RIFF") << res.sound(id)->file;
    EXPECT_EQ(head.substr(8, 4), "WAVE") << res.sound(id)->file;
  }
}

TEST(Manifest, MalformedLinesAreRefusedWithTheirLine) {
  const std::string ok = "sprite\t0\ta\ta.png\t1\t8\t8\t0\t0\n";
  struct Case {
    std::string text, fragment;
  };
  const Case cases[] = {
      {"", "no resources"},
      {"# only a comment\n\n", "no resources"},
      {ok + "sprite\t2\tb\tb.png\t1\t8\t8\t0\t0\n", ":2: sprite number 2 out of order, expected 1"},
      {"sprite\t1\ta\ta.png\t1\t8\t8\t0\t0\n", ":1: sprite number 1 out of order"},
      {ok + "sprite\t1\ta\tb.png\t1\t8\t8\t0\t0\n", ":2: duplicate sprite name a"},
      {ok + "sprite\t1\tb\tb.png\t1\t8\t8\t0\n", ":2: a sprite needs 9 fields"},
      {ok + "sprite\t1\tb\tb.png\t0\t8\t8\t0\t0\n", ":2: sprite frames"},
      {ok + "sprite\t1\tb\tb.png\t1\t8x\t8\t0\t0\n", ":2: sprite metrics must be whole numbers"},
      {ok + "sprite\tone\tb\tb.png\t1\t8\t8\t0\t0\n", ":2: number must be a whole number"},
      {ok + "sprite\t1\t\tb.png\t1\t8\t8\t0\t0\n", ":2: empty name"},
      {ok + "sprite 1 b b.png 1 8 8 0 0\n", ":2: expected tab-separated"},
      {ok + "texture\t0\tb\tb.png\n", ":2: unknown kind \"texture\""},
      {"sound\t0\ts\t\n", ":1: empty file"},
      {"sound\t0\ts\ts.wav\textra\n", ":1: a sound needs 4 fields"},
      {"font\t0\tf\t-\tDejaVu Sans\t0\t0\n", ":1: font size"},
      {"font\t0\tf\t-\tDejaVu Sans\t10\tyes\n", ":1: font bold flag"},
      {"font\t0\tf\t-\t\t10\t0\n", ":1: empty font family"},
  };
  for (const Case& c : cases) {
    game::ManifestResult r = game::parse_manifest(c.text, "m.txt");
    EXPECT_FALSE(r.ok) << c.text;
    // Holds also for the cases whose first line was valid: one bad line discards everything parsed
    // before it.
    EXPECT_TRUE(r.entries.empty());
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << "got: " << r.error << "\nfor: " << c.text;
  }
}

// A sound and a font, both numbered 0, stand between sprites 0 and 1 without breaking the sprite
// count. A carriage return left in place would show up in the file name "s.wav" or spoil the bold
// flag.
TEST(Manifest, KindsNumberIndependentlyAndCarriageReturnsAreIgnored) {
  game::ManifestResult r = game::parse_manifest(
      "sprite\t0\ta\ta.png\t2\t8\t9\t4\t9\r\n"
      "sound\t0\ts\ts.wav\r\n"
      "font\t0\tf\t-\tLiberation Sans\t10.5\t1\r\n"
      "sprite\t1\tb\tb.png\t1\t8\t8\t0\t0\r\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.entries.size(), 4u);
  EXPECT_EQ(r.entries[0].frames, 2);
  EXPECT_EQ(r.entries[0].yorigin, 9);
  EXPECT_EQ(r.entries[1].file, "s.wav");
  EXPECT_EQ(r.entries[2].family, "Liberation Sans");
  EXPECT_DOUBLE_EQ(r.entries[2].size, 10.5);
  EXPECT_TRUE(r.entries[2].bold);
  EXPECT_EQ(r.entries[3].number, 1);
  EXPECT_EQ(r.entries[3].file, "b.png");
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs and neighbouring tests out of each other's
    // folder, which TearDown deletes with all its contents.
    dir = fs::temp_directory_path() / ("walkchat-assets-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "sprites");
  }
  void TearDown() override { fs::remove_all(dir); }
  // The stream is a temporary, so the file is flushed and closed before the next statement loads
  // it. The parent folder must already exist.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  fs::path dir;
};

TEST_F(TempDir, MissingManifestOrFileAddsNothing) {
  plat::Resources res;
  game::AssetLoadResult r = game::load_assets(res, dir.string());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("manifest.txt"), std::string::npos) << r.error;

  write("sprites/a.png", "x");
  write("manifest.txt",
        "sprite\t0\ta\tsprites/a.png\t1\t8\t8\t0\t0\n"
        "sprite\t1\tb\tsprites/b.png\t1\t8\t8\t0\t0\n");
  r = game::load_assets(res, dir.string());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(":2: missing file"), std::string::npos) << r.error;
  EXPECT_EQ(res.sprite_count(), 0);
}

TEST_F(TempDir, PathsBecomeAbsoluteAndTablesMustStartEmpty) {
  write("sprites/a.png", "x");
  write("manifest.txt", "sprite\t0\ta\tsprites/a.png\t1\t8\t8\t0\t0\nfont\t0\tf\t-\tDejaVu Sans\t9\t0\n");
  plat::Resources res;
  game::AssetLoadResult r = game::load_assets(res, dir.string());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.sprites, 1);
  EXPECT_EQ(r.fonts, 1);
  EXPECT_EQ(fs::path(res.sprite(0)->file), (dir / "sprites" / "a.png").lexically_normal());
  EXPECT_EQ(res.font(0)->family, "DejaVu Sans");

  // A second load would shift every number, so it is refused.
  r = game::load_assets(res, dir.string());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(res.sprite_count(), 1);
}

// An empty string counts as unset at both levels, so the choice falls through to the next one just
// as it does for null.
TEST(AssetDir, EnvironmentThenCompiledThenWorkingDirectory) {
  struct Case {
    const char *env, *compiled, *want;
  };
  const Case cases[] = {
      {"/from/env", "/built/in", "/from/env"},
      {"", "/built/in", "/built/in"},
      {nullptr, "/built/in", "/built/in"},
      {nullptr, nullptr, "assets"},
      {"", "", "assets"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::choose_asset_dir(c.env, c.compiled), c.want);
}

}  // namespace
