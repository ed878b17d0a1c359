// The world room: the own avatar, the camera, billboards, the GUI layer and the level.
#include <cmath>

#include "game_fixture.h"

namespace game_test {
namespace {

// Plays the world room on a headless host: each fixture test starts in the world, then drives
// keys, touches or fields directly and reads back instance fields and the recorded draw calls.
// SetUp finds the avatar and the camera once, so a test that leaves or re-enters the room must not
// go on using those two pointers. The angle, sprite and name-label rules are plain functions and
// are tested from tables without a game. Movement and animation are counted in frames, so the
// number of steps in a test is part of what it checks.
class WorldTest : public GameTest {
 protected:
  void SetUp() override {
    // The base builds the game, so it must run first: `g` is null until then and the next line
    // reads a room number through it.
    GameTest::SetUp();
    enter(g->room.world);
    player = first<game::ObjPlayer>(g->type.objPlayer);
    camera = first<game::ObjCamera>(g->type.objCamera);
    // A fatal failure here keeps the test body from running, so the tests use both pointers
    // without checking them again.
    ASSERT_TRUE(player && camera);
  }
  // The key acts for exactly `frames` frames. The further step after the release lets the game see
  // the key up, so a following hold starts from rest; it adds no movement, as ten frames of
  // walking come to exactly 40 units.
  void hold(int key, int frames) {
    host.input.key_down(key);
    host.step(frames);
    host.input.key_up(key);
    host.step();
  }
  // Returns copies in drawing order, so the result outlives later frames. It is empty when the
  // last frame had no such call.
  std::vector<plat::DrawCall> last(const std::string& op) const {
    std::vector<plat::DrawCall> out;
    for (const auto& c : host.draw.last_frame())
      if (c.op == op) out.push_back(c);
    return out;
  }
  // Both are borrowed from the engine, which holds the instances; the fixture never frees them.
  game::ObjPlayer* player = nullptr;
  game::ObjCamera* camera = nullptr;
};

TEST_F(WorldTest, AvatarStartsWithTheChosenCharacter) {
  EXPECT_EQ(player->direction, 270);
  EXPECT_EQ(player->Sideways, 0);
  EXPECT_EQ(player->Forwards, -100);
  EXPECT_EQ(player->WalkUp, 6);
  // At the start the camera is behind the avatar, so it shows its back: the sprite in use is the
  // walk-up one.
  EXPECT_EQ(player->sprite_index, 6);
}

TEST_F(WorldTest, KeysWalkAndTurn) {
  hold(plat::vk_up, 10);  // facing 270: forward is -Forwards
  // Walking covers 4 units a frame: -100 - 10 * 4 = -140.
  EXPECT_NEAR(player->Forwards, -140, 1e-9);
  EXPECT_NEAR(player->Sideways, 0, 1e-9);
  hold(plat::vk_left, 45);  // +90 degrees
  // Turning is 2 degrees a frame: 270 + 45 * 2 = 360, which must wrap to 0.
  EXPECT_NEAR(player->direction, 0, 1e-9);
  hold(plat::vk_up, 10);  // facing 0: forward is -Sideways, clamped at 0
  EXPECT_NEAR(player->Sideways, 0, 1e-9);
  hold(plat::vk_down, 10);
  // Starts from the clamped 0, not from -40: had the blocked steps been stored, walking back would
  // end at 0 instead of 40.
  EXPECT_NEAR(player->Sideways, 40, 1e-9);
  hold(plat::vk_right, 1);
  EXPECT_NEAR(player->direction, 358, 1e-9) << "direction stays in [0, 360)";
}

// Opposed keys cancel in position and in direction, yet the walk animation runs as long as any of
// them is held.
TEST_F(WorldTest, OpposedKeysAndAnimation) {
  host.input.key_down(plat::vk_up);
  host.input.key_down(plat::vk_down);
  host.step(5);
  EXPECT_NEAR(player->Forwards, -100, 1e-9);
  EXPECT_NEAR(player->image_speed, 1.0 / 12, 1e-12);
  host.input.key_up(plat::vk_up);
  host.input.key_up(plat::vk_down);
  host.input.key_down(plat::vk_left);
  host.input.key_down(plat::vk_right);
  host.step(5);
  EXPECT_EQ(player->direction, 270);
  EXPECT_NEAR(player->image_speed, 1.0 / 12, 1e-12) << "turning keeps the walk animation";
  host.input.key_up(plat::vk_left);
  host.input.key_up(plat::vk_right);
  // The releases need a frame to take effect. Standing still then also rewinds the animation to
  // image 0, not just its speed to 0.
  host.step();
  EXPECT_EQ(player->image_speed, 0);
  EXPECT_EQ(player->image_index, 0);
}

// The walkable area is 0 to 1000 in Sideways and -4000 to 0 in Forwards.
TEST_F(WorldTest, WalkingStopsAtTheBounds) {
  struct Case {
    double direction;
    int key;
    double sideways, forwards;
  };
  // Facing 90 the up arrow walks +Forwards; facing 180 it walks +Sideways.
  const Case cases[] = {{90, plat::vk_up, 0, 0},
                        {270, plat::vk_down, 0, 0},
                        {180, plat::vk_up, 1000, -100},
                        {270, plat::vk_up, 0, -4000}};
  for (const Case& c : cases) {
    // The cases share one avatar, so each puts it back; otherwise it would start at the bound the
    // previous case reached.
    player->Sideways = 0;
    player->Forwards = -100;
    player->direction = c.direction;
    // At 4 units a frame this allows 4400 units, more than the longest way here, the 3900 from
    // -100 to -4000.
    hold(c.key, 1100);
    EXPECT_NEAR(player->Sideways, c.sideways, 1e-6) << c.direction;
    EXPECT_NEAR(player->Forwards, c.forwards, 1e-6) << c.direction;
  }
}

// Camera holds the eye's Sideways and Forwards, then those of the point looked at, which is the
// avatar.
TEST_F(WorldTest, CameraFollows100UnitsBehind) {
  host.step();
  EXPECT_NEAR(camera->Camera[0], 0, 1e-9);
  EXPECT_NEAR(camera->Camera[1], 0, 1e-9);  // -100 + 100 behind
  EXPECT_EQ(camera->Camera[3], -100);
  player->Sideways = 500;
  player->Forwards = -2000;
  player->direction = 180;
  host.step();
  // Facing 180 walks towards +Sideways, so 100 behind is 500 - 100 = 400, with Forwards unchanged.
  EXPECT_NEAR(camera->Camera[0], 400, 1e-9);
  EXPECT_NEAR(camera->Camera[1], -2000, 1e-9);
  EXPECT_EQ(camera->Camera[2], 500);
  // The view of the frame looks from the eye, 15 up, at the avatar, and its
  // far plane reaches the far corner of the level.
  host.step();
  auto p = last("projection");
  ASSERT_FALSE(p.empty());
  const auto& n = p.front().n;
  EXPECT_NEAR(n[0], 400, 1e-9);
  // Heights grow downwards: 15 units up is -15. Eye and target share the height, so the view is
  // level.
  EXPECT_EQ(n[1], -15);
  EXPECT_NEAR(n[2], -2000, 1e-9);
  EXPECT_EQ(n[3], 500);
  EXPECT_EQ(n[4], -15);
  double zfar = n.back();
  // The level's rough extents are each widened by the camera's distance of 100: hypot(1250, 4600)
  // is about 4767. A nearer far plane could cut off the far end of the level.
  EXPECT_GT(zfar, std::hypot(1150 + 100, 4500 + 100));
}

// A whole turn depends on its sign: 360 gives 0 but -360 gives 360, so callers can't count on a
// result below 360.
TEST(AngleWrap, Cases) {
  const std::pair<double, double> cases[] = {{370, 10}, {-10, 350}, {-360, 360}, {0, 0}, {360, 0}, {725, 5}};
  for (auto [a, r] : cases) EXPECT_DOUBLE_EQ(game::angle_wrap(a), r) << a;
}

// Angles just short of 90 and 270 are pushed past them: 80 becomes 92 and 260 becomes 272, while
// 74 and 252 pass unchanged.
TEST(ViewRotation, DirectionToCameraWithDeadZones) {
  // Camera 100 units at the avatar's direction d (on the plane Forwards, Sideways).
  const std::pair<double, double> cases[] = {{0, 0},     {45, 45},   {74, 74},   {80, 92},   {92, 92},
                                             {180, 180}, {252, 252}, {260, 272}, {272, 272}, {300, 300}};
  for (auto [d, v] : cases) {
    double r = d * M_PI / 180;
    // Angle 0 puts the camera at +Forwards of the avatar and 90 at -Sideways, so 0 is the view
    // from behind an avatar that faces 270.
    std::array<double, 4> cam{-100 * std::sin(r), 100 * std::cos(r), 0, 0};
    EXPECT_NEAR(game::view_rotation(cam, 0, 0), v, 1e-9) << d;
  }
}

// The four sprites have distinct numbers, so a result names the side shown. An avatar facing 270
// shows its back (4) at view 45 or 315, and its front (1) from 135 to 225.
TEST(OtherSprite, DirectionTable) {
  const game::WalkSet w{1, 2, 3, 4};  // down, left, right, up
  struct Case {
    double d, v, sprite;
  };
  // Diagonals test which facing wins: 225 and 315 still count as 270, as {225, 100} gives 2 where
  // facing 180 gives 4 around that view. Likewise 135 counts as 90.
  const Case cases[] = {
      {270, 90, 2},  {270, 135, 1}, {270, 225, 1}, {270, 270, 3}, {270, 315, 4}, {270, 45, 4},  {225, 100, 2},
      {315, 300, 3}, {0, 45, 1},    {0, 135, 1},   {0, 180, 3},   {0, 225, 4},   {0, 315, 4},   {0, 316, 2},
      {350, 10, 2},  {44, 90, 1},   {90, 45, 3},   {90, 180, 4},  {90, 225, 2},  {90, 320, 1},  {135, 135, 3},
      {180, 90, 4},  {180, 135, 4}, {180, 200, 2}, {180, 300, 1}, {180, 0, 3},   {224, 225, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(game::other_sprite(c.d, c.v, w), c.sprite) << c.d << " " << c.v;
}

// The guest prefix is cut from the label and turns it white, even when nothing is left after it.
// The red name keeps its full text, and the five letters it begins with are not enough for red.
TEST(NameLabel, ColourRule) {
  struct Case {
    std::string name, label;
    plat::Colour colour;
  };
  const Case cases[] = {{"Guest_Ann", "Ann", plat::c_white}, {"Guest_", "", plat::c_white},
                        {"TarvikX", "TarvikX", plat::c_red}, {"Tarvi", "Tarvi", plat::c_yellow},
                        {"Ann", "Ann", plat::c_yellow},      {"", "", plat::c_yellow}};
  for (const Case& c : cases) {
    EXPECT_EQ(game::name_label(c.name), c.label) << c.name;
    EXPECT_EQ(game::name_colour(c.name), c.colour) << c.name;
  }
}

TEST_F(WorldTest, BillboardFacesTheCameraWithLabelAbove) {
  player->Sideways = 300;
  player->Forwards = -500;
  // A diagonal direction gives the plane normal two non-zero parts, so a swapped axis or a wrong
  // sign shows up.
  player->direction = 225;
  host.step(2);
  // The own avatar's sprite call, under the transform set just before it.
  const auto& calls = host.draw.last_frame();
  const plat::DrawCall* transform = nullptr;
  const plat::DrawCall* sprite = nullptr;
  const plat::DrawCall* label = nullptr;
  // The transform is overwritten until the avatar's sprite turns up, which leaves the one set last
  // before it; the label is the first text after that sprite. The pointers refer into the recorded
  // calls, so no frame may be stepped while they are in use.
  for (const auto& c : calls) {
    if (c.op == "transform" && !sprite) transform = &c;
    if (c.op == "sprite" && !sprite && c.n[0] == 6) sprite = &c;
    if (c.op == "text" && sprite && !label) label = &c;
  }
  ASSERT_TRUE(transform && sprite && label);
  const auto& m = transform->n;  // column-major
  // The sprite's plane normal (local +z) points from the avatar to the camera.
  double nx = m[8], nz = m[10];
  // The vector from avatar to camera; the avatar's Forwards is -500, hence the plus sign.
  double cx = camera->Camera[0] - 300, cz = camera->Camera[1] + 500;
  double len = std::hypot(cx, cz);
  EXPECT_NEAR(nx, cx / len, 1e-9);
  EXPECT_NEAR(nz, cz / len, 1e-9);
  EXPECT_NEAR(m[12], 300, 1e-9);
  EXPECT_NEAR(m[14], -500, 1e-9);
  EXPECT_EQ(label->n[7], game::fnt::Names);
}

// The walk sprite of another player is a number that may hold anything, so the draw must fall back
// to sprite 3 for whatever is no whole number from 3 to 42.
TEST_F(WorldTest, OtherAvatarDrawsOnlyWalkSprites) {
  auto* other = e().create_as<game::ObjPlayerOther>(g->type.objPlayerOther, 0, 0);
  ASSERT_TRUE(other);
  other->set("name", plat::Value("Guest_Bob"));
  // Seen from the front (camera at -Forwards of it, facing the camera) it shows WalkDown.
  other->Forwards = 200;
  other->Sideways = 0;
  // The camera is placed by hand and on_draw is called directly; a full frame would let the camera
  // follow the own avatar again.
  camera->Camera = {0, 100, 0, 0};
  other->Direction = 270;
  // 2 and 43 lie just outside the range and 42 is its last value. NaN and 1e300 have no int value,
  // and converting them is undefined in C++, so they must be caught while still doubles.
  const std::pair<double, int> cases[] = {{0, 3},   {2, 3},   {43, 3},    {75, 3},  {-5, 3},
                                          {7.5, 3}, {NAN, 3}, {1e300, 3}, {42, 42}, {27, 27}};
  for (auto [n, drawn] : cases) {
    other->WalkDown = n;
    // Clearing per case keeps the counts at one sprite and one text, and leaves just the last
    // case's calls for the checks after the loop.
    host.draw.clear_calls();
    other->on_draw();
    auto sprites = host.draw.find("sprite");
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].n[0], drawn) << n;
    auto texts = host.draw.find("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Bob");
    EXPECT_EQ(texts[0].n[5], plat::c_white);
  }
  // Other avatars are alpha-tested at 200, and the test is off again
  // afterwards; the label is drawn without it, so its letters stay whole.
  auto tests = host.draw.find("alpha_test");
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0].n, (std::vector<double>{1, 200}));
  EXPECT_EQ(tests[1].n[0], 0);
  std::vector<std::string> order;
  for (const auto& c : host.draw.calls())
    if (c.op == "alpha_test" || c.op == "sprite" || c.op == "text") order.push_back(c.op);
  EXPECT_EQ(order, (std::vector<std::string>{"alpha_test", "sprite", "alpha_test", "text"}));
}

TEST_F(WorldTest, TouchKeysAndGuiLayer) {
  EXPECT_EQ(e().input().virtual_key_count(), 6);
  auto* ctl = first<game::ObjController>(g->type.objController);
  ASSERT_TRUE(ctl);
  // Press and release fall in different frames, hence two steps.
  host.input.click(300, 300);  // the F1 key
  host.step(2);
  EXPECT_EQ(ctl->Chat, 1);
  // One more frame, so that the calls examined were drawn with the chat already on.
  host.step();
  int chat_frame = -1, sends = 0;
  for (const auto& c : last("sprite")) {
    if (c.n[0] == game::spr::Chat) chat_frame = static_cast<int>(c.n[1]);
    sends += c.n[0] == game::spr::Send;
  }
  EXPECT_EQ(chat_frame, 1);
  EXPECT_EQ(sends, 1);
  // The left touch key turns the avatar while held.
  host.input.mouse_down(50, 280);
  host.step(10);
  host.input.mouse_up(50, 280);
  host.step();
  // Ten frames at 2 degrees: 270 + 20 = 290.
  EXPECT_NEAR(player->direction, 290, 1e-9);
}

TEST_F(WorldTest, ChatDialogOnlyWhileChatIsOn) {
  auto* ctl = first<game::ObjController>(g->type.objController);
  host.input.tap(plat::vk_f3);
  host.step(2);
  EXPECT_EQ(text_inputs(), 0);
  host.input.tap(plat::vk_f1);
  // F3 comes two frames after F1, so the chat is already on when it arrives.
  host.input.tap(plat::vk_f3, 2);
  host.step(4);
  ASSERT_EQ(text_inputs(), 1);
  EXPECT_EQ(host.dialogs.requests().back().text, "Enter Your Message (Max 49 Characters)");
  // The controller keeps the id of the dialog it opened, by which an answer can be matched to it.
  EXPECT_EQ(ctl->Message, host.dialogs.requests().back().id);
}

TEST_F(WorldTest, TouchKeysDoNotPileUpOverRestartsAndReentries) {
  e().room_goto(g->room.world);  // re-entering the room
  host.step();
  // Entering again must replace the six keys; adding to them would give 12.
  EXPECT_EQ(e().input().virtual_key_count(), 6);
  host.input.tap(plat::vk_f2);
  host.step();
  EXPECT_EQ(e().input().virtual_key_count(), 0);
  e().room_goto(g->room.world);
  host.step();
  EXPECT_EQ(e().input().virtual_key_count(), 6);
}

TEST_F(WorldTest, LevelDrawsEveryBlockAndAdvertTimersAlternate) {
  host.step();
  auto blocks = last("block");
  // 87 blocks in all, of which the first term, 30, are the untextured ones; those carry a negative
  // sprite number.
  EXPECT_EQ(blocks.size(), 30u + 31u + 15 + 6 + 5);
  int textured = 0;
  for (const auto& b : blocks) textured += b.n[6] >= 0;
  EXPECT_EQ(textured, 31 + 15 + 6 + 5);

  auto* level = first<game::ObjLevel0>(g->type.objLevel0);
  ASSERT_TRUE(level);
  // Rebuilds the whole log of shows and hides on each call, so each expected list below contains
  // the one before it.
  auto shown = [&] {
    std::vector<std::string> out;
    for (const auto& c : host.adverts.calls())
      if (c.op == "show" || c.op == "hide") out.push_back(c.op + std::to_string(c.kind));
    return out;
  };
  host.step(598);  // 599 frames after the room's first
  EXPECT_TRUE(shown().empty());
  host.step();
  EXPECT_EQ(shown(), (std::vector<std::string>{"show3"}));
  // An alarm set to 1 fires in the next step. The two alarms take turns: firing 1 arms 2, and
  // firing 2 arms 1 again with 25200 frames.
  level->alarm[1] = 1;  // skip to frame 25200
  host.step();
  EXPECT_GT(level->alarm[2], 25000);
  level->alarm[2] = 1;
  host.step();
  EXPECT_EQ(shown(), (std::vector<std::string>{"show3", "show256", "hide4", "show3", "show16"}));
  EXPECT_EQ(level->alarm[1], 25200);
}

// Every level entry in drawing order: corners, fill colour or texture, and
// the repeat of a texture once across each face.
TEST_F(WorldTest, LevelTableCornersFillsAndRepeats) {
  struct Entry {
    int fill;  // a colour (untextured) or, with `sprite`, a sprite number
    bool sprite;
    double x1, y1, z1, x2, y2, z2;
  };
  // Colours are packed with the first number in the lowest byte: 58 + 57 * 256 + 72 * 65536 =
  // 4733242. Shifts bind tighter than |, so no brackets are needed.
  const int grey = 58 | 57 << 8 | 72 << 16, blue_grey = 133 | 163 << 8 | 216 << 16,
            dark = 19 | 28 << 8 | 39 << 16, brown = 219 | 148 << 8 | 68 << 16,
            light = 249 | 210 << 8 | 97 << 16, black = 0;
  std::vector<Entry> want = {
      {grey, false, 0, 0, 30, 100, 10, -130},
      {grey, false, 0, 0, -25, 499, 10, -75},
      {black, false, 500, 100, 240, 500, -100, -340},
      {black, false, 500, 100, 240, -150, -100, 240},
      {black, false, 500, 100, -340, -150, -100, -340},
      {black, false, 500, 100, 240, -150, 100, -340},
      {black, false, 500, -100, 240, -150, -100, -340},
      {black, false, -150, 100, 240, -150, -100, -340},
      {dark, false, 501, 100, 240, 501, -100, -340},
      {blue_grey, false, 502, 0, 500, 1000, 10, -1000},
      {blue_grey, false, 502, 0, -1200, 1000, 10, -4000},
      {brown, false, 502, 0, -1000, 1000, 10, -1200},
      {brown, false, 502, 0, -1401, 502, -101, -1712},
      {brown, false, 900, 0, -1401, 900, -101, -1712},
      {brown, false, 502, 0, -1401, 900, -101, -1401},
      {brown, false, 502, 0, -1712, 900, -101, -1712},
      {brown, false, 502, -101, -1401, 900, -101, -1712},
      {brown, false, 602, 0, -2534, 602, -167, -2934},
      {brown, false, 800, 0, -2534, 800, -167, -2934},
      {brown, false, 602, 0, -2535, 800, -167, -2535},
      {brown, false, 602, 0, -2934, 800, -167, -2934},
      {brown, false, 602, -167, -2534, 800, -167, -2934},
      {brown, false, 612, 0, -3500, 612, -78, -4000},
      {brown, false, 766, 0, -3500, 766, -78, -4000},
      {brown, false, 612, 0, -3500, 766, -78, -3500},
      {brown, false, 612, 0, -4000, 766, -78, -4000},
      {brown, false, 612, -78, -3500, 766, -78, -4000},
      {light, false, 502, -1, -1401, 900, -1, -1712},
      {light, false, 602, -1, -2534, 800, -1, -2934},
      {light, false, 612, -1, -3500, 766, -1, -4000},
      {43, true, 25, -1, 0, 75, -1, -100},
      {44, true, 499, 0, -5, 499, -65, -95},
      {45, true, 502, 0, -5, 502, -65, -95},
  };
  // Sixteen panels, each 32 wide, from the far end inwards: the first spans 982 to 1014, the last
  // 502 to 534. The loops count down because the comparison is by position in drawing order.
  for (int i = 15; i >= 0; --i) want.push_back({46, true, 502.0 + 32 * i, 0, 1, 534.0 + 32 * i, -100, 1});
  const std::vector<Entry> middle = {
      {47, true, 552, 0, -1282, 850, -45, -1282},   {48, true, 552, 0, -1283, 850, -45, -1283},
      {49, true, 502, 0, -1400, 900, -141, -1400},  {50, true, 602, 0, -2534, 800, -167, -2534},
      {51, true, 602, 0, -3499, 800, -167, -3499},  {52, true, 502, 0, 30, 1155, -175, 30},
      {52, true, 502, 0, -4001, 1155, -175, -4001},
  };
  want.insert(want.end(), middle.begin(), middle.end());
  // Seven lengths of 653 that meet end to end: the first drawn runs from -3888 to -4541, the last
  // from 30 to -623.
  for (int i = 6; i >= 0; --i)
    want.push_back({53, true, 1000, 0, 30.0 - 653 * i, 1000, -175, -623.0 - 653 * i});
  // Six lengths of the same size on the facing side; the last drawn runs from -339 to -992.
  for (int i = 5; i >= 0; --i)
    want.push_back({54, true, 501, 0, -339.0 - 653 * i, 501, -175, -992.0 - 653 * i});
  const std::vector<Entry> rest = {
      {55, true, 767, 0, -2114, 827, -81, -2114}, {56, true, 889, 0, -326, 943, -60, -326},
      {56, true, 641, 0, -491, 695, -60, -491},   {56, true, 655, 0, -843, 709, -60, -843},
      {56, true, 874, 0, -3683, 928, -60, -3683}, {58, true, 839, 0, -563, 859, -30, -563},
      {57, true, 852, 0, -89, 910, -40, -89},     {59, true, 641, 0, -2719, 683, -47, -2719},
      {59, true, 757, 0, -2719, 799, -47, -2719}, {60, true, 0, 0, -4000, 19, -48, -4000},
      {61, true, 702, 0, -2830, 726, -50, -2830}, {62, true, 828, 0, -3852, 902, -60, -3852},
      {63, true, 648, 0, -2452, 682, -46, -2452}, {64, true, 552, 0, -2155, 582, -42, -2155},
      {65, true, 557, 0, -2295, 577, -35, -2295}, {67, true, 816, 0, -2245, 839, -43, -2245},
      {68, true, 809, 0, -2195, 846, -37, -2195}, {66, true, 562, 0, -3204, 600, -84, -3204},
  };
  want.insert(want.end(), rest.begin(), rest.end());

  host.step();
  const auto blocks = last("block");
  // Stops the test on a different count, as the loop indexes both lists with the same `i`.
  ASSERT_EQ(blocks.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("block " + std::to_string(i));
    const Entry& w = want[i];
    const auto& n = blocks[i].n;  // corners, sprite, frame, repeats, colour, alpha
    EXPECT_EQ(std::vector<double>(n.begin(), n.begin() + 6),
              (std::vector<double>{w.x1, w.y1, w.z1, w.x2, w.y2, w.z2}));
    EXPECT_EQ(n[6], w.sprite ? w.fill : -1);
    EXPECT_EQ(n[7], 0);
    EXPECT_EQ(n[8], 1);
    EXPECT_EQ(n[9], 1);
    // A textured block is drawn in white, which leaves the texture's own colours as they are; an
    // untextured one carries its fill here.
    EXPECT_EQ(n[10], w.sprite ? plat::c_white : w.fill);
  }
}

}  // namespace
}  // namespace game_test
