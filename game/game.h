#pragma once
// The walking-and-chat game: its state in one object, and the setup that
// registers its object types, scripts, rooms and assets in an engine. main()
// and the tests build the same game through build_game().
#include <memory>
#include <string>

#include "client/client.h"
#include "client/service_settings.h"
#include "platform/engine.h"
#include "windows/windows.h"

namespace game {

// Resource numbers of the asset manifest (the loader insists on them).
namespace spr {
constexpr int Controller = 0, Chat = 1, Send = 2, FirstWalk = 3, LastWalk = 42, Logo = 69, Background = 70,
              Login = 71, Guest = 72, Accept = 73, Music = 74, CharHint = 75;
}
namespace snd {
constexpr int Logo = 0, BGM = 1;
}
namespace fnt {
constexpr int Chat = 0, Names = 1;
}

// Object type numbers, filled in by build_game in registration order.
struct Types {
  int objBackbone = -1, KIV = -1, objLogo = -1, objLogin = -1, objGuest = -1, objCharSelect = -1,
      objAccept = -1, objMusic = -1, objAds = -1, objPlayer = -1, objPlayerOther = -1, objCamera = -1,
      objController = -1, objLevel0 = -1;
};

struct Rooms {
  int start = -1, logo = -1, login = -1, character = -1, world = -1;
};

// The four sprite numbers of one character.
struct WalkSet {
  int down, left, right, up;
};

struct Game {
  explicit Game(plat::Engine& e) : engine(e) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  plat::Engine& engine;
  Types type;
  Rooms room;
  plat::ScriptHandle guest_login = plat::kNoScript;
  plat::ScriptHandle angle_wrap = plat::kNoScript;

  // The chosen character, read by the own avatar when it is created.
  double GlobalWalkDown = 3, GlobalWalkLeft = 4, GlobalWalkRight = 5, GlobalWalkUp = 6;

  // Settings.
  kiv::ServiceSettings service;
  std::string ad_key;

  // The multiplayer client and its service windows; KIV makes new ones each
  // time it is created.
  std::unique_ptr<kiv::Client> client;
  std::unique_ptr<win::Windows> windows;
};

struct GameOptions {
  kiv::ServiceSettings service = kiv::ServiceSettings::from_environment();
  std::string ad_key;     // empty: from the environment (ad_key_from)
  std::string asset_dir;  // empty: find_asset_dir()
};

// Registers everything in `engine` (which must be new) and loads the assets.
// Null with the reason in *error when the assets cannot be loaded.
std::unique_ptr<Game> build_game(plat::Engine& engine, GameOptions options = {},
                                 std::string* error = nullptr);

// The ten character sets, in the order the character button steps through.
WalkSet character_set(int n);
void set_globals(Game& g, const WalkSet& w);

// The advert application key: `env_value` when it is 48 lower-case
// hexadecimal characters, else the built-in key (with a warning in *warning
// when a value was given but is not such a key).
std::string ad_key_from(const char* env_value, std::string* warning = nullptr);
constexpr const char* kDefaultAdKey = "5f1c9a7e03b24d68a1e9c0f7b3d58e2a46c19b07e8d3f5a2";

// The game's two scripts.
double angle_wrap(double a);
void guest_login(Game& g, double code);

// Small helpers shared by the object types.
void play_sound(plat::Engine& e, int sound, int priority, bool loop);
void show_message(plat::Engine& e, const std::string& text);
// A left-button release over the instance's sprite (its frame box, scaled)
// where no open service window lies over it.
bool clicked(const Game& g, const plat::Instance& inst);
// The label rule for a player name: its colour and the text drawn.
plat::Colour name_colour(const std::string& name);
std::string name_label(const std::string& name);

}  // namespace game
