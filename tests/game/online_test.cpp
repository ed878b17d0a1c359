// Whole games against the local service over loopback: the guest login of the
// login screen, and two players who see each other's avatars walk and who
// chat through the world room's chat entry.
#include <functional>

#include "game_fixture.h"
#include "loopback.h"
#include "tools/local-service/service.h"

namespace game_test {
namespace {

constexpr double kGuestX = 320, kGuestY = 230, kCharX = 320, kCharY = 170, kAcceptX = 320, kAcceptY = 290;

struct Player : GameOnHost {
  using GameOnHost::GameOnHost;
  kiv::Client* client() { return g->client.get(); }
  std::vector<std::string> messages() const { return messages_of(host); }
  // This game's avatar of the other player, when there is exactly one.
  game::ObjPlayerOther* other() {
    auto list = e().instances(g->type.objPlayerOther);
    return list.size() == 1 ? dynamic_cast<game::ObjPlayerOther*>(list[0]) : nullptr;
  }
  game::ObjPlayer* own() { return dynamic_cast<game::ObjPlayer*>(e().first(g->type.objPlayer)); }
};

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.listen(0));
    service.ping_interval_ms = 0;
  }
  Player& add() {
    players_.push_back(std::make_unique<Player>(service.port()));
    return *players_.back();
  }
  // One frame of every game in turn, with the service between them.
  void frame() {
    for (auto& p : players_) {
      p->host.step();
      service.poll();
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Frames until the condition holds (bounded); the sleep lets loopback bytes land.
  bool run_until(const std::function<bool()>& done, int limit = 400) {
    return loopback::run_until([&] { frame(); }, done, limit);
  }
  // Starts the game (its controller connects) and goes to the login screen.
  void to_login(Player& p) {
    p.e().start();
    p.e().room_goto(p.g->room.login);
    frame();
  }
  // Clicks the guest button; the user-name dialog it opens is answered with `name`.
  void guest_login(Player& p, const std::string& name) {
    p.host.dialogs.answer_next(true, name);
    p.host.input.click(kGuestX, kGuestY);
  }
  // From the login screen to the world as `name`, choosing character set `set`.
  void to_world(Player& p, const std::string& name, int set) {
    to_login(p);
    guest_login(p, name);
    ASSERT_TRUE(run_until([&] { return p.e().room() == p.g->room.character; })) << name;
    for (int i = 0; i < set; ++i) {
      p.host.input.click(kCharX, kCharY);
      frames(2);
    }
    p.host.input.click(kAcceptX, kAcceptY);
    ASSERT_TRUE(run_until([&] { return p.e().room() == p.g->room.world; }, 100)) << name;
  }

  kiv::local::LocalService service;

 private:
  std::vector<std::unique_ptr<Player>> players_;
};

TEST_F(OnlineTest, GuestLoginRefusedShowsWhyThenAcceptedReachesTheWorld) {
  Player& p = add();
  service.accounts["Ann"] = kiv::local::Account{};
  to_login(p);
  struct Refusal {
    std::string name, message;
  };
  const Refusal refusals[] = {
      {"Ann", "This username is taken. You must choose something else."},  // an account's name
      {"Ann Lee", "Something went wrong!"},                                // not a valid name
  };
  for (const Refusal& r : refusals) {
    const size_t before = p.messages().size();
    guest_login(p, r.name);
    ASSERT_TRUE(run_until([&] { return p.messages().size() > before; })) << r.name;
    EXPECT_EQ(p.messages().back(), r.message) << r.name;
    EXPECT_EQ(p.e().room(), p.g->room.login);
    EXPECT_EQ(p.client()->kiv_info_isloggedin(), 0);
    frames(61);  // the guest button re-arms
  }

  guest_login(p, "Bob");
  ASSERT_TRUE(run_until([&] { return p.e().room() == p.g->room.character; }));
  EXPECT_EQ(p.client()->kiv_info_isloggedin(), 1);
  EXPECT_EQ(p.client()->kiv_self_name(), "Bob");
  ASSERT_EQ(service.players().size(), 1u);
  EXPECT_EQ(service.players()[0]->name, "Bob");

  p.host.input.click(kAcceptX, kAcceptY);  // released in the second frame
  frames(61);
  EXPECT_EQ(p.e().room(), p.g->room.character) << "the world starts 60 frames after the click";
  frame();
  EXPECT_EQ(p.e().room(), p.g->room.world);
  EXPECT_TRUE(p.own());
  EXPECT_EQ(p.messages().size(), 2u) << "nothing more is shown";
}

// The text drawn in the last frame that contains `part`.
bool drew_text(const Player& p, const std::string& part) {
  for (const auto& c : p.host.draw.last_frame())
    if (c.op == "text" && c.text.find(part) != std::string::npos) return true;
  return false;
}

// The sprites drawn in the last frame.
std::vector<int> drawn_sprites(const Player& p) {
  std::vector<int> out;
  for (const auto& c : p.host.draw.last_frame())
    if (c.op == "sprite") out.push_back(static_cast<int>(c.n[0]));
  return out;
}

TEST_F(OnlineTest, TwoPlayersSeeEachOtherWalkAndChat) {
  Player& ann = add();
  Player& bob = add();
  to_world(ann, "Ann", 0);
  to_world(bob, "Bob", 2);  // set 2: sprites 31 to 34
  const double ann_id = static_cast<double>(ann.client()->kiv_self_playerid());
  const double bob_id = static_cast<double>(bob.client()->kiv_self_playerid());

  // Each sees the other's avatar, with the other's character and name.
  ASSERT_TRUE(run_until([&] {
    return ann.other() && bob.other() && ann.other()->WalkUp == 34 && bob.other()->WalkUp == 6 &&
           ann.other()->visible && bob.other()->visible;
  }));
  game::ObjPlayerOther* bob_at_ann = ann.other();
  game::ObjPlayerOther* ann_at_bob = bob.other();
  EXPECT_EQ(bob_at_ann->get("player_id").number(), bob_id);
  EXPECT_EQ(ann_at_bob->get("player_id").number(), ann_id);
  EXPECT_EQ(bob_at_ann->get("name").text(), "Bob");
  EXPECT_EQ((std::vector<double>{bob_at_ann->WalkDown, bob_at_ann->WalkLeft, bob_at_ann->WalkRight}),
            (std::vector<double>{31, 32, 33}));
  EXPECT_EQ((std::vector<double>{ann_at_bob->WalkDown, ann_at_bob->WalkLeft, ann_at_bob->WalkRight}),
            (std::vector<double>{3, 4, 5}));
  EXPECT_EQ(bob_at_ann->Forwards, -100);
  EXPECT_EQ(bob_at_ann->Direction, 270);
  // Ann's camera is right behind both avatars, so she sees Bob's back: his walk-up sprite.
  frame();
  auto sprites = drawn_sprites(ann);
  EXPECT_NE(std::find(sprites.begin(), sprites.end(), 34), sprites.end());
  EXPECT_TRUE(drew_text(ann, "Bob"));

  // Bob walks forward and turns: Ann's avatar of him moves and animates.
  bob.host.input.key_down(plat::vk_up);
  double first_frame = -1;
  bool animated = false;
  ASSERT_TRUE(run_until([&] {
    if (bob_at_ann->image_speed > 0 && first_frame < 0) first_frame = bob_at_ann->image_index;
    animated = animated || (first_frame >= 0 && bob_at_ann->image_index != first_frame);
    return bob_at_ann->Forwards < -200 && animated;
  }));
  EXPECT_NEAR(bob_at_ann->image_speed, 1.0 / 12, 1e-12);
  bob.host.input.key_up(plat::vk_up);
  bob.host.input.key_down(plat::vk_left, 1);
  bob.host.input.key_up(plat::vk_left, 11);  // ten frames: +20 degrees
  ASSERT_TRUE(run_until([&] {
    return bob_at_ann->Forwards == bob.own()->Forwards && bob_at_ann->Direction == 290 &&
           bob_at_ann->image_speed == 0;
  }));
  EXPECT_EQ(bob.own()->direction, 290);
  EXPECT_EQ(ann.own()->Forwards, -100) << "Ann stood still";

  // Ann types a line through the chat entry: F1 turns the chat on, F3 opens the dialog.
  ann.host.input.tap(plat::vk_f1);
  ann.host.input.tap(plat::vk_f3, 2);
  ann.host.dialogs.answer_next(true, "Hello Bob");
  frames(5);
  ASSERT_EQ(ann.host.dialogs.requests().back().text, "Enter Your Message (Max 49 Characters)");
  bob.host.input.tap(plat::vk_f1);  // Bob's chat box on, to see the line drawn
  kiv::Client* bc = bob.client();
  ASSERT_TRUE(run_until([&] { return bc->kiv_chat_num() > 0 && drew_text(bob, "Ann: Hello Bob"); }));
  const double last = bc->kiv_chat_num() - 1;
  EXPECT_EQ(bc->kiv_chat_get_text(last), "Hello Bob");
  EXPECT_EQ(bc->kiv_chat_get_sendername(last), "Ann");
  EXPECT_EQ(bc->kiv_chat_get_color(last), plat::c_yellow);
  EXPECT_EQ(ann_at_bob->get("last_chat_message").text(), "Hello Bob");
  EXPECT_TRUE(drew_text(ann, "Ann: Hello Bob")) << "the sender's own box shows the line";
}

// A player who joins later is announced to one already in the world; the
// notice is drawn flat over the screen although the world is drawn in 3D.
TEST_F(OnlineTest, AJoinInTheWorldShowsItsNoticeOverTheScreen) {
  Player& ann = add();
  to_world(ann, "Ann", 0);
  frames(120);  // notices are held back for two seconds after a login
  Player& bob = add();
  to_login(bob);
  guest_login(bob, "Bob");
  bool flat = false;
  ASSERT_TRUE(run_until([&] {
    // The recorder logs changes only: a world frame starts in 3D, as the
    // camera turned it on and the GUI pass turns it back on at its end.
    bool in3d = true;
    for (const auto& c : ann.host.draw.last_frame()) {
      if (c.op == "3d") in3d = c.n[0] != 0;
      if (c.op == "text" && c.text == "Bob logged in") {
        flat = !in3d;
        return true;
      }
    }
    return false;
  }));
  EXPECT_TRUE(flat) << "the notice went through the camera";
}

}  // namespace
}  // namespace game_test
