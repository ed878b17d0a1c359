/*
 * Loads the assets, registers the object types, scripts and rooms in the engine, and holds helpers
 * the objects share. build_game works in a fixed order: assets first, since a failure there
 * returns before anything is registered, then the object types, whose numbers the room setups
 * copy, then the scripts and rooms. The object factories and the guest_login script keep a
 * reference to the Game, so it must live as long as the engine can call them.
 */
#include "game/game.h"

#include <array>
#include <cctype>

#include "game/assets.h"
#include "game/objects.h"

namespace game {

namespace {

template <class T>
int add(Game& g, const std::string& name, bool persistent = false, int sprite = -1, double depth = 0) {
  return g.engine.add_object(
      plat::ObjectType{name, [&g] { return std::make_unique<T>(g); }, persistent, sprite, depth, true});
}

plat::RoomInfo room(const std::string& name, plat::Colour background,
                    std::function<void(plat::Engine&)> setup) {
  plat::RoomInfo r;
  r.name = name;
  r.background = background;
  r.setup = std::move(setup);
  return r;
}

constexpr plat::Colour kMenuBackground = 0x402818;  // a dark blue

}  // namespace

// Each set is four sprites in a row from its down sprite: n = 2 gives 31, 32, 33, 34. The ten sets
// together fill FirstWalk to LastWalk (3 to 42) without overlap. An n outside 0 to 9 gives set 0,
// which is also what a new Game's GlobalWalk fields hold.
WalkSet character_set(int n) {
  static constexpr std::array<int, 10> kDown{3, 7, 31, 23, 35, 19, 11, 39, 15, 27};
  int d = kDown[static_cast<size_t>(n >= 0 && n < 10 ? n : 0)];
  return {d, d + 1, d + 2, d + 3};
}

void set_globals(Game& g, const WalkSet& w) {
  g.GlobalWalkDown = w.down;
  g.GlobalWalkLeft = w.left;
  g.GlobalWalkRight = w.right;
  g.GlobalWalkUp = w.up;
}

std::string ad_key_from(const char* env_value, std::string* warning) {
  // Unset and empty both mean no key was given, so neither sets a warning.
  if (!env_value || !*env_value) return kDefaultAdKey;
  std::string v = env_value;
  bool ok = v.size() == 48;
  // The cast matters: isdigit is undefined for a negative char, which a non-ASCII byte can be.
  // Capital A to F fail the test.
  for (char c : v) ok = ok && (std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'));
  if (ok) return v;
  if (warning)
    *warning = "WALKCHAT_AD_KEY must be 48 lower-case hexadecimal characters; using the built-in key";
  return kDefaultAdKey;
}

std::unique_ptr<Game> build_game(plat::Engine& engine, GameOptions options, std::string* error) {
  auto g = std::make_unique<Game>(engine);
  std::string dir = options.asset_dir.empty() ? find_asset_dir() : options.asset_dir;
  AssetLoadResult loaded = load_assets(engine.resources(), dir);
  if (!loaded.ok) {
    if (error) *error = "cannot load the game's assets from " + dir + ": " + loaded.error;
    return nullptr;
  }
  g->service = options.service;
  // A key in the options wins, and the environment is then not read.
  g->ad_key = options.ad_key.empty() ? ad_key_from(std::getenv("WALKCHAT_AD_KEY")) : options.ad_key;

  Game& gm = *g;
  Types& t = gm.type;
  t.objBackbone = add<ObjBackbone>(gm, "objBackbone", true);
  t.KIV = add<KIV>(gm, "KIV", true);
  t.objLogo = add<ObjLogo>(gm, "objLogo", false, spr::Logo);
  t.objLogin = add<ObjLogin>(gm, "objLogin", false, spr::Login);
  t.objGuest = add<ObjGuest>(gm, "objGuest", false, spr::Guest);
  t.objCharSelect = add<ObjCharSelect>(gm, "objCharSelect", false, spr::FirstWalk);
  t.objAccept = add<ObjAccept>(gm, "objAccept", false, spr::Accept);
  t.objMusic = add<ObjMusic>(gm, "objMusic", false, spr::Music);
  t.objAds = add<ObjAds>(gm, "objAds");
  // Sprite 6, the up sprite of character set 0.
  t.objPlayer = add<ObjPlayer>(gm, "objPlayer", false, spr::FirstWalk + 3);
  t.objPlayerOther = add<ObjPlayerOther>(gm, "objPlayerOther", true);
  t.objCamera = add<ObjCamera>(gm, "objCamera", false, -1, ObjCamera::kDepth);
  t.objController = add<ObjController>(gm, "objController");
  t.objLevel0 = add<ObjLevel0>(gm, "objLevel0");

  gm.guest_login =
      engine.add_script("guest_login", [&gm](plat::Instance*, const std::vector<plat::Value>& a) {
        // A call without arguments passes -1, which guest_login answers with its general error
        // message rather than a room change.
        guest_login(gm, a.empty() ? -1 : a[0].number());
        return plat::Value(0.0);
      });
  gm.angle_wrap = engine.add_script("angle_wrap", [](plat::Instance*, const std::vector<plat::Value>& a) {
    return plat::Value(angle_wrap(a.empty() ? 0 : a[0].number()));
  });

  // The room order is the game's flow: each screen goes to the next room.
  gm.room.start = engine.add_room(room("rmStart", 0, [t](plat::Engine& e) {
    e.create(t.KIV, 0, 0);
    e.create(t.objAds, 0, 0);
    e.create(t.objBackbone, 0, 0);
  }));
  // The setups capture t by value, so each holds the type numbers as they are now. A type
  // registered after its room was added would still be -1 in that room's setup.
  gm.room.logo = engine.add_room(room("rmLogo", 0, [t](plat::Engine& e) { e.create(t.objLogo, 320, 170); }));
  gm.room.login = engine.add_room(room("rmLogin", kMenuBackground, [t](plat::Engine& e) {
    e.create(t.objLogin, 320, 150);
    e.create(t.objGuest, 320, 230);
    e.create(t.objMusic, 596, 44);
  }));
  gm.room.character = engine.add_room(room("rmCharacter", kMenuBackground, [t](plat::Engine& e) {
    e.create(t.objCharSelect, 320, 190);
    e.create(t.objAccept, 320, 290);
  }));
  gm.room.world = engine.add_room(room("rmWorld", 0, [t](plat::Engine& e) {
    e.create(t.objLevel0, 0, 0);
    e.create(t.objPlayer, 0, 0);
    e.create(t.objCamera, 0, 0);
    e.create(t.objController, 0, 0);
  }));
  // Only the pointer moves to the caller. The Game keeps its address, so the references captured
  // above stay valid.
  return g;
}

void play_sound(plat::Engine& e, int sound, int priority, bool loop) {
  if (const plat::SoundInfo* s = e.resources().sound(sound)) e.audio().play(sound, *s, priority, loop);
}

void show_message(plat::Engine& e, const std::string& text) { e.dialogs().show_message(text); }

bool clicked(const Game& g, const plat::Instance& inst) {
  plat::Engine& e = inst.engine();
  if (!e.input().mouse_released(plat::mb_left)) return false;
  const plat::SpriteInfo* s = e.resources().sprite(inst.sprite_index);
  if (!s) return false;
  // The origin is the point of the sprite that lies on (x, y). With x = 320, xorigin 50, width 100
  // and scale 1 the box runs from 270 to 370.
  double x1 = inst.x - s->xorigin * inst.image_xscale, y1 = inst.y - s->yorigin * inst.image_yscale;
  double x2 = x1 + s->width * inst.image_xscale, y2 = y1 + s->height * inst.image_yscale;
  double mx = e.mouse_x(), my = e.mouse_y();
  if (g.windows && g.windows->covers(mx, my)) return false;
  // A negative scale swaps the corners, hence min and max. The far edges are left out, so boxes
  // that touch do not both take one click.
  return mx >= std::min(x1, x2) && mx < std::max(x1, x2) && my >= std::min(y1, y2) && my < std::max(y1, y2);
}

plat::Colour name_colour(const std::string& name) {
  // A name shorter than six characters gives a shorter head, matches neither prefix and ends up
  // yellow.
  std::string head = name.substr(0, 6);
  if (head == "Guest_") return plat::c_white;
  if (head == "Tarvik") return plat::c_red;
  return plat::c_yellow;
}

std::string name_label(const std::string& name) {
  // rfind from position 0 can match only at the start: "Guest_12" becomes "12", while "MyGuest_1"
  // stays whole.
  return name.rfind("Guest_", 0) == 0 ? name.substr(6) : name;
}

}  // namespace game
