#pragma once
// The game's object types. Each keeps a reference to the Game it belongs to;
// the sources are one per object type (obj_*.cpp, kiv.cpp).
#include <array>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/instance.h"

namespace game {

class GameInstance : public plat::Instance {
 public:
  explicit GameInstance(Game& g) : game(g) {}
  Game& game;
};

// Start room: display set-up and defaults at game start; F2 restarts.
class ObjBackbone : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_game_start() override;
  void on_key_press(int key) override;
};

// The controller that hosts the multiplayer client (persistent).
class KIV : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void on_game_end() override;
  void on_async_networking(const plat::NetEvent& e) override;
};

class ObjLogo : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_create() override;
  void on_alarm(int n) override;
};

// The account button (the LoginObject).
class ObjLogin : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_step() override;
  void on_user(int n) override;
  double Pressed = 0;
};

class ObjGuest : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_step() override;
  void on_alarm(int n) override;
  void on_async_dialog(const plat::DialogResult& r) override;
  double Message = -4;
  double Good = 1;
};

class ObjCharSelect : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_create() override;
  void on_step() override;
  void on_draw() override;
  int Char = 0;
};

class ObjAccept : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_step() override;
  void on_alarm(int n) override;
};

class ObjMusic : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_create() override;
  void on_step() override;
  double Music = 0;
};

class ObjAds : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_create() override;
};

// The own avatar (the PlayerObject).
class ObjPlayer : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_create() override;
  void on_step() override;
  void on_draw() override;
  double Sideways = 0, Forwards = -100;
  double WalkDown = 0, WalkLeft = 0, WalkRight = 0, WalkUp = 0;
};

// Another player's avatar (the OtherPlayerObject); made and removed by the client.
class ObjPlayerOther : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_step() override;
  void on_draw() override;
  double Sideways = 0, Forwards = 0, Direction = 0;
  double WalkDown = 0, WalkLeft = 0, WalkRight = 0, WalkUp = 0;
};

class ObjCamera : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_create() override;
  void on_step() override;
  void on_draw() override;  // runs first in the room's draw (highest depth): sets the view
  std::array<double, 4> Camera{0, 0, 0, -1};
  static constexpr double kDepth = 1e9;
  // Reaches past the farthest corner of the level seen from anywhere in it.
  static constexpr double kFar = 6000;
};

// Touch keys, chat entry and the GUI layer of the world room.
class ObjController : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_create() override;
  void on_destroy() override { release_keys(); }
  void on_room_end() override { release_keys(); }
  void on_game_end() override { release_keys(); }
  void on_key_press(int key) override;
  void on_async_dialog(const plat::DialogResult& r) override;
  void on_draw_gui() override;
  double Chat = 0;
  double Message = -4;

 private:
  void release_keys();
  std::vector<int> keys_;
};

// The level geometry and the advert timers.
class ObjLevel0 : public GameInstance {
 public:
  using GameInstance::GameInstance;
  void on_create() override;
  void on_alarm(int n) override;
  void on_draw() override;
  plat::Colour GreyFloorColor = 0, BlueGreyFloorColor = 0, DarkGreyWallColor = 0, BrownFloorColor = 0,
               LightBrownFloorColor = 0;
};

// Avatar drawing shared by both avatar types.
// ViewRot: the direction from the avatar to the camera, with the two dead zones.
double view_rotation(const std::array<double, 4>& camera, double sideways, double forwards);
// The sprite of another avatar by its player's direction and the view rotation.
double other_sprite(double direction, double view_rot, const WalkSet& w);
// A sprite number another player sent: a walk sprite, or `fallback`.
int walk_sprite_or(double n, int fallback);
// Draws the billboard and the name label; alpha-tested for other avatars.
void draw_avatar(plat::Engine& e, int sprite, double frame, double sideways, double forwards, double view_rot,
                 const std::string& name, bool alpha_test);
const std::array<double, 4>& camera_of(const Game& g);

}  // namespace game
