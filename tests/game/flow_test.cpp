// The screens before the world: logo, login, character choice, music.
#include "game_fixture.h"

namespace game_test {
namespace {

using game::spr::FirstWalk;

// The first step already passes through the start room into the logo room. After it, 149 steps
// stay there and the 150th leaves.
TEST_F(GameTest, StartRoomSetsDefaultsAndLogoLeavesAfter150Frames) {
  e().start();
  host.step();
  EXPECT_EQ(e().room(), g->room.logo);
  // The default is the first walking set, sprites 3 to 6 in the order down, left, right, up.
  EXPECT_EQ(g->GlobalWalkDown, 3);
  EXPECT_EQ(g->GlobalWalkUp, 6);
  ASSERT_TRUE(e().exists(g->type.KIV));
  ASSERT_TRUE(g->client);
  const auto& calls = host.audio.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().op, "play");
  EXPECT_EQ(calls.back().sound, game::snd::Logo);
  EXPECT_EQ(calls.back().priority, 3);
  EXPECT_FALSE(calls.back().loop);
  host.step(149);
  EXPECT_EQ(e().room(), g->room.logo);
  host.step();
  EXPECT_EQ(e().room(), g->room.login);
  EXPECT_TRUE(e().exists(g->type.KIV)) << "the controller is persistent";
}

TEST_F(GameTest, AdvertsStartWithKeyMaskAndCaches) {
  e().start();
  const auto& c = host.adverts.calls();
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[0].op, "init");
  // The mask joins the kinds cached below: 3 | 4 | 128 | 256 = 391. A kind added to one list must
  // be added to the other.
  EXPECT_EQ(c[0].kind, 391);
  EXPECT_EQ(c[0].key, "00112233445566778899aabbccddeeff0011223344556677");
  std::vector<int> cached;
  // A call other than "cache" is recorded as -1, so the comparison checks the operation and the
  // kind together.
  for (size_t i = 1; i < c.size(); ++i) cached.push_back(c[i].op == "cache" ? c[i].kind : -1);
  EXPECT_EQ(cached, (std::vector<int>{3, 4, 128, 256}));
}

// A missing setting quietly gives the default key, while a malformed one gives the default and
// also fills the warning text. The bad values are one character short, in upper case, and just
// past the hex digits.
TEST(AdKey, SettingMustBe48LowerCaseHex) {
  std::string w;
  std::string good(48, 'a');
  EXPECT_EQ(game::ad_key_from(good.c_str(), &w), good);
  EXPECT_EQ(game::ad_key_from(nullptr, &w), game::kDefaultAdKey);
  EXPECT_TRUE(w.empty());
  for (std::string bad : {std::string(47, 'a'), std::string(48, 'A'), std::string(48, 'g')}) {
    w.clear();
    EXPECT_EQ(game::ad_key_from(bad.c_str(), &w), game::kDefaultAdKey) << bad;
    EXPECT_FALSE(w.empty());
  }
  EXPECT_EQ(std::string(game::kDefaultAdKey).size(), 48u);
}

constexpr double kGuestX = 320, kGuestY = 230, kLoginX = 320, kLoginY = 150;

// Clicks made while the button is disarmed restart the wait as well. The third click comes more
// than 87 frames after the first, so it would open a second dialog if the wait ran from the click
// that opened the first one.
TEST_F(GameTest, GuestButtonOpensOneDialogAndRearms60FramesAfterLastClick) {
  enter(g->room.login);
  click(kGuestX, kGuestY);
  ASSERT_EQ(text_inputs(), 1);
  EXPECT_EQ(host.dialogs.requests().back().text, "Enter Your Username");
  EXPECT_EQ(host.dialogs.requests().back().initial, "");
  host.step(30);
  click(kGuestX, kGuestY);  // restarts the wait
  host.step(57);
  click(kGuestX, kGuestY);  // 59 frames after the last: still disarmed
  EXPECT_EQ(text_inputs(), 1);
  host.step(60);
  click(kGuestX, kGuestY);
  EXPECT_EQ(text_inputs(), 2);
}

TEST_F(GameTest, GuestDialogResults) {
  enter(g->room.login);
  auto* guest = first<game::ObjGuest>(g->type.objGuest);
  ASSERT_TRUE(guest);
  // The answer is queued before the click, so it is ready when the dialog opens.
  host.dialogs.answer_next(true, "");
  click(kGuestX, kGuestY);
  host.step();
  EXPECT_EQ(messages(), (std::vector<std::string>{"No name!? But you must have a name!"}));
  // A cancelled dialog and another dialog's result do nothing.
  host.dialogs.answer(static_cast<int>(guest->Message), false, "");
  // A confirmed empty name would bring up the message again if the handler did not compare the
  // dialog's id with Message.
  host.dialogs.answer(static_cast<int>(guest->Message) + 100, true, "");
  host.step();
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(e().room(), g->room.login);
}

// Runs the result script directly, with no service involved. Codes 24 and 2 share the general
// message, and only 0 leaves the room.
TEST_F(GameTest, GuestLoginResultCodes) {
  enter(g->room.login);
  const std::vector<std::pair<double, std::string>> cases = {
      {1, "This username is taken. You must choose something else."},
      {4, "Sorry! Server is full. Try again later."},
      {5, "Someone is already using this username in this game right now. You must choose something else."},
      {24, "Something went wrong!"},
      {2, "Something went wrong!"},
  };
  for (const auto& [code, text] : cases) {
    e().script_execute(g->guest_login, {code});
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), text) << code;
  }
  host.step();
  EXPECT_EQ(e().room(), g->room.login);
  e().script_execute(g->guest_login, {0.0});
  host.step();
  EXPECT_EQ(e().room(), g->room.character);
}

TEST_F(GameTest, LateLoginResultDoesNotSkipTheCharacterRoom) {
  enter(g->room.login);
  e().script_execute(g->guest_login, {0.0});
  host.step();
  ASSERT_EQ(e().room(), g->room.character);
  // If a result of 0 simply moved one room on, this repeat would carry the player past the
  // character choice into the world.
  e().script_execute(g->guest_login, {0.0});
  host.step();
  EXPECT_EQ(e().room(), g->room.character);
}

TEST_F(GameTest, AccountButtonRemovesGuestOnceAndWindowResultsMoveOrRestart) {
  enter(g->room.login);
  auto* login = first<game::ObjLogin>(g->type.objLogin);
  ASSERT_TRUE(login);
  click(kLoginX, kLoginY);
  EXPECT_EQ(login->Pressed, 1);
  EXPECT_FALSE(e().exists(g->type.objGuest));
  // The guest button is gone, so a click at its old place must open no dialog.
  click(kGuestX, kGuestY);
  EXPECT_EQ(text_inputs(), 0);

  e().event_user(login, 14);  // closed without a login: restart
  host.step();
  EXPECT_EQ(e().room(), g->room.start);
  e().room_goto(g->room.login);
  host.step();
  // Changing rooms made a new login button, so it is looked up again; the pointer taken at the top
  // belongs to the earlier visit.
  e().event_user(e().first(g->type.objLogin), 15);
  host.step();
  EXPECT_EQ(e().room(), g->room.character);
}

TEST_F(GameTest, CharacterButtonCyclesTheTenSets) {
  enter(g->room.character);
  auto* sel = first<game::ObjCharSelect>(g->type.objCharSelect);
  ASSERT_TRUE(sel);
  EXPECT_EQ(sel->sprite_index, FirstWalk);
  // The down-facing sprite of each set in cycling order, which is not numeric order. The ten sets
  // appear once each, and the eleventh click wraps round to 7.
  const int downs[] = {7, 31, 23, 35, 19, 11, 39, 15, 27, 3, 7};
  for (int expected : downs) {
    // The walking sprites have their origin at the bottom edge, so the click goes 20 pixels above
    // it to land on the figure.
    click(sel->x, sel->y - 20);
    EXPECT_EQ(sel->sprite_index, expected);
    EXPECT_EQ(g->GlobalWalkDown, expected);
    EXPECT_EQ(g->GlobalWalkLeft, expected + 1);
    EXPECT_EQ(g->GlobalWalkRight, expected + 2);
    EXPECT_EQ(g->GlobalWalkUp, expected + 3);
  }
  // After eleven clicks the counter has wrapped with the sets, so it is 1 and not 11.
  EXPECT_EQ(sel->Char, 1);
}

TEST_F(GameTest, AcceptEntersWorld60FramesAfterLastClick) {
  enter(g->room.character);
  click(320, 290);
  EXPECT_FALSE(first<game::ObjAccept>(g->type.objAccept)->visible);
  host.step(30);
  click(320, 290);  // hidden, still restarts the timer
  // By now 89 frames have been stepped since the first click, so still being in this room shows
  // that the second click restarted the timer. The single step that follows completes the 60.
  host.step(59);
  EXPECT_EQ(e().room(), g->room.character);
  host.step();
  EXPECT_EQ(e().room(), g->room.world);
}

TEST_F(GameTest, MusicToggleStopsEverythingAndLoopsBgm) {
  enter(g->room.login);
  auto* music = first<game::ObjMusic>(g->type.objMusic);
  ASSERT_TRUE(music);
  // Gives the button a sound to silence; the check of what is playing then shows that the logo
  // sound was stopped.
  game::play_sound(e(), game::snd::Logo, 3, false);
  click(music->x, music->y);
  EXPECT_EQ(music->Music, 1);
  EXPECT_EQ(music->image_index, 1);
  EXPECT_EQ(host.audio.playing(), (std::vector<int>{game::snd::BGM}));
  const auto& calls = host.audio.calls();
  ASSERT_GE(calls.size(), 2u);
  // The order matters: stopping everything after starting the music would silence the music too.
  EXPECT_EQ(calls[calls.size() - 2].op, "stop_all");
  EXPECT_EQ(calls.back().op, "play");
  EXPECT_TRUE(calls.back().loop);
  EXPECT_EQ(calls.back().priority, 3);
  EXPECT_EQ(messages().back(), "Halvern Shopkeep - Maro Feld");
  click(music->x, music->y);
  EXPECT_EQ(music->Music, 0);
  EXPECT_EQ(music->image_index, 0);
  EXPECT_TRUE(host.audio.playing().empty());
}

TEST_F(GameTest, F2RestartsFromTheStartRoomWithDefaults) {
  enter(g->room.character);
  click(320, 170);
  // Moves the walking set away from its default, so that the 3 expected after the restart proves a
  // reset.
  ASSERT_EQ(g->GlobalWalkDown, 7);
  host.input.tap(plat::vk_f2);
  host.step();
  EXPECT_EQ(e().room(), g->room.start);
  EXPECT_EQ(g->GlobalWalkDown, 3);
  host.step();
  EXPECT_EQ(e().room(), g->room.logo);
  // The controller outlives room changes, so passing through the start room again must not leave a
  // second one beside it.
  EXPECT_EQ(e().count(g->type.KIV), 1);
}

}  // namespace
}  // namespace game_test
