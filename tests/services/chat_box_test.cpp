// The chat box against the recording backend: which lines are drawn where, at
// what scale and opacity, the typing line over its animation, the keys (read
// once per frame although the box is drawn twice), and the view binding.
#include <cmath>

#include "client/client_fixture.h"

namespace kiv::test {
namespace {

// Draws like the game: the box in the world pass (through kiv_draw) and
// again in the GUI pass.
struct Drawer : plat::Instance {
  Client* client = nullptr;
  bool gui = true;
  void on_draw() override { client->kiv_draw(); }
  void on_draw_gui() override {
    if (gui) client->kiv_chat_draw();
  }
};

struct Text {
  std::string text;
  double x, y, ys, alpha, colour;
  bool operator==(const Text&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Text& t) {
  return o << "\"" << t.text << "\" at " << t.x << "," << t.y << " ys " << t.ys << " alpha " << t.alpha
           << " colour " << t.colour;
}

struct Rect {
  double x1, y1, x2, y2, colour, alpha, outline;
  bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << r.x1 << "," << r.y1 << "-" << r.x2 << "," << r.y2 << " colour " << r.colour << " alpha "
           << r.alpha << (r.outline != 0 ? " outline" : "");
}

class ChatBoxTest : public ClientTest {
 protected:
  Drawer* drawer = nullptr;
  int hook_draws = 0;

  void SetUp() override {
    const int type = engine.add_object<Drawer>("objChatDraw");
    set_up();
    engine.start();
    drawer = static_cast<Drawer*>(engine.create(type, 0, 0));
    drawer->client = &c;
    c.windows.draw = [this] { ++hook_draws; };
    c.accounts.name = "me";
    c.accounts.player_id = 42;
    c.kiv_chat_toggle(1.0);
    c.kiv_chat_bind_pos(10.0, 20.0, 210.0, 100.0);  // 200 wide: 33 characters of 6 units a line
  }

  // The calls of the last frame's first pass (the world pass).
  std::vector<plat::DrawCall> world_pass() {
    const auto& all = host.draw.last_frame();
    std::vector<plat::DrawCall> out;
    int views = 0;
    for (const auto& call : all) {
      if (call.op == "view" && ++views > 1) break;
      out.push_back(call);
    }
    return out;
  }
  std::vector<Text> texts() {
    std::vector<Text> out;
    for (const auto& k : world_pass())
      if (k.op == "text") out.push_back({k.text, k.n[0], k.n[1], k.n[3], k.n[6], k.n[5]});
    return out;
  }
  std::vector<Rect> rects() {
    std::vector<Rect> out;
    for (const auto& k : world_pass())
      if (k.op == "rect") out.push_back({k.n[0], k.n[1], k.n[2], k.n[3], k.n[4], k.n[8], k.n[9]});
    return out;
  }
  int sent_chat_frames() {
    c.XServer_flush();
    int n = 0;
    // Short frames only here: a one-byte FrameLength of L << 1, then L bytes.
    for (size_t i = 0; i + 1 < net.sent.size(); i += 1 + (net.sent[i] >> 1)) n += net.sent[i + 1] == 10;
    net.sent.clear();
    return n;
  }
};

constexpr double kBox = 12632256, kWhite = 16777215;

TEST_F(ChatBoxTest, HistoryIsDrawnFromTheNewestUpAndTheTopLineShrinksIntoTheEdge) {
  const std::string server_text = "abcdefghij abcdefghij abcdefgh";  // one line alone, two with "SERVER: "
  struct Case {
    const char* name;
    int local_lines;  // "l1" .. "lN" after the service's line, then "a#b"
    std::vector<Text> want;
  };
  auto local = [](int n, double y) { return Text{"l" + std::to_string(n), 15, y, 1, 1, 255}; };
  const std::vector<Case> cases = {
      // Six lines fill 88 down to 28; the service's two-line text then starts
      // at 4, more than its own height above the edge: scale 0, never
      // negative, and moved back down by the two lines of t + "xXgYg".
      {"top line above the edge",
       5,
       {{"a#b", 15, 88, 1, 1, 65280},
        local(5, 76),
        local(4, 64),
        local(3, 52),
        local(2, 40),
        local(1, 28),
        {"SERVER: abcdefghij abcdefghij", 15, 28, 0, 1, 65535},
        {"abcdefgh", 15, 28, 0, 1, 65535}}},
      // Seven lines: the seventh starts at 16, within 5 of the edge: scale
      // 1 - 4 / 12, moved down by 12 x 4 / 12 to the edge.
      {"top line at the edge",
       6,
       {{"a#b", 15, 88, 1, 1, 65280},
        local(6, 76),
        local(5, 64),
        local(4, 52),
        local(3, 40),
        local(2, 28),
        {"l1", 15, 20, 2.0 / 3, 1, 255}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c.chat.history.clear();
    c.chat.add(ChatLine{0, server_text, 65535, kServerSender, "SERVER"});
    for (int i = 1; i <= k.local_lines; ++i) c.kiv_chat_local("l" + std::to_string(i), 255.0);
    c.kiv_chat_local("a#b", 65280.0);
    host.step();
    const std::vector<Text> got = texts();
    ASSERT_EQ(got.size(), k.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, k.want[i].text);
      EXPECT_DOUBLE_EQ(got[i].y, k.want[i].y) << got[i];
      EXPECT_DOUBLE_EQ(got[i].ys, k.want[i].ys) << got[i];
      EXPECT_EQ(got[i].colour, k.want[i].colour) << got[i];
      EXPECT_EQ(got[i].alpha, 1) << got[i];
    }
    // The box, then the highlight of the newest line fading by 3 / 60 a frame.
    const std::vector<Rect> want_rects = {{10, 20, 210, 100, kBox, 0.6, 0},
                                          {10, 20, 210, 100, kBox, 0.6, 1},
                                          {10, 100, 210, 88, kWhite, 0.6 / 2 * 0.95, 0}};
    ASSERT_EQ(rects().size(), want_rects.size());
    for (size_t i = 0; i < want_rects.size(); ++i) {
      EXPECT_DOUBLE_EQ(rects()[i].alpha, want_rects[i].alpha) << rects()[i];
      EXPECT_EQ((std::vector<double>{rects()[i].x1, rects()[i].y1, rects()[i].x2, rects()[i].y2,
                                     rects()[i].colour, rects()[i].outline}),
                (std::vector<double>{want_rects[i].x1, want_rects[i].y1, want_rects[i].x2, want_rects[i].y2,
                                     want_rects[i].colour, want_rects[i].outline}))
          << rects()[i];
    }
  }
}

TEST_F(ChatBoxTest, EnterOpensSendsAndClosesOncePerFrameWithTheAnimation) {
  host.input.key_down(plat::vk_enter);
  host.step();
  // Drawn twice in the frame, the press counted once: the line is open.
  EXPECT_EQ(c.kiv_chat_istyping(), 1);
  EXPECT_DOUBLE_EQ(c.chat.openani, 5.0 / 60);

  host.input.key_up(plat::vk_enter);
  host.input.type("x#y");
  host.step();
  const double ani = 10.0 / 60;
  std::vector<Text> t = texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "me: x#y|");  // not broken at the "#"
  EXPECT_DOUBLE_EQ(t[0].y, 100 - ani * 12);
  EXPECT_DOUBLE_EQ(t[0].ys, ani);
  ASSERT_EQ(rects().size(), 3u);
  EXPECT_DOUBLE_EQ(rects()[2].y2, 100 - ani * 12);
  EXPECT_DOUBLE_EQ(rects()[2].alpha, 0.6 / (ani + 1));

  // Team-only while typing: the line says so and the service is told.
  host.input.key_down(plat::vk_control);
  host.step();
  EXPECT_EQ(c.kiv_chat_team_only_get(), 1);
  EXPECT_EQ(texts().at(0).text, "me [TEAM]: x#y|");
  host.input.key_up(plat::vk_control);
  host.step(12);
  EXPECT_EQ(c.chat.openani, 1);

  sent_chat_frames();
  host.input.key_down(plat::vk_enter);
  host.step();
  EXPECT_EQ(c.kiv_chat_istyping(), 0);
  EXPECT_EQ(sent_chat_frames(), 1);
  ASSERT_EQ(c.kiv_chat_num(), 1);
  EXPECT_EQ(c.kiv_chat_get_text(0), "x#y");
  EXPECT_EQ(c.kiv_chat_get_sendername(0), "me");
  EXPECT_DOUBLE_EQ(c.chat.highl, 1 - 3.0 / 60);
  EXPECT_TRUE(engine.input().keyboard_string().empty());
  // The sent line vanishes at once; the history fades back in as the band closes.
  t = texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "me: x#y");
  EXPECT_DOUBLE_EQ(t[0].y, 88);
  EXPECT_DOUBLE_EQ(t[0].alpha, 1 / (1 + 55.0 / 60));

  host.input.key_up(plat::vk_enter);
  host.step(10);
  EXPECT_EQ(c.chat.directclose, 1);
  host.step(2);
  EXPECT_EQ(c.chat.openani, 0);
  EXPECT_EQ(c.chat.directclose, 0);

  // Enter on an empty line closes it and sends nothing.
  host.input.tap(plat::vk_enter);
  host.step(2);
  host.input.key_down(plat::vk_enter);
  host.step();
  EXPECT_EQ(c.kiv_chat_istyping(), 0);
  EXPECT_EQ(sent_chat_frames(), 0);
  EXPECT_EQ(c.kiv_chat_num(), 1);
}

TEST_F(ChatBoxTest, DistinctToggleKeyDropsTheTextAndTheBoxOffReadsNoKeys) {
  c.kiv_chat_keys(plat::vk_tab, plat::vk_enter, "17");
  host.input.tap(plat::vk_tab);
  host.step(2);
  host.input.type("lost");
  host.input.tap(plat::vk_tab);
  host.step(2);
  EXPECT_EQ(c.kiv_chat_istyping(), 0);
  EXPECT_EQ(c.kiv_chat_num(), 0);
  EXPECT_TRUE(engine.input().keyboard_string().empty());

  c.kiv_chat_toggle(0.0);
  host.input.tap(plat::vk_tab);
  host.step(2);
  EXPECT_EQ(c.kiv_chat_istyping(), 0);
  EXPECT_TRUE(texts().empty());
  EXPECT_TRUE(rects().empty());
}

TEST_F(ChatBoxTest, DrawchatScriptGetsEachLineAndTheTypedTextUnescaped) {
  std::vector<std::vector<plat::Value>> calls;
  c.kiv_script_set_drawchat(recorder("drawchat", calls));
  c.kiv_chat_local("p#q", 255.0);
  drawer->gui = false;
  host.input.key_down(plat::vk_enter);
  host.input.type("r#s", 1);
  host.step(2);
  EXPECT_TRUE(texts().empty());
  ASSERT_EQ(calls.size(), 4u);  // two frames of the typing line and the history line
  const double ani = 10.0 / 60;
  EXPECT_EQ(calls[2], (std::vector<plat::Value>{15.0, 100 - ani * 12, "me", 42.0, "r#s|", 190.0, ani, 0.0}));
  EXPECT_EQ(calls[3], (std::vector<plat::Value>{15.0, 100 - ani * 12 - 12, "", kLocalSender, "p\\#q", 200.0,
                                                1.0, 255.0}));
}

TEST_F(ChatBoxTest, ViewBindingDrawsInItsViewOnlyAndTheWindowsInEvery) {
  plat::RoomInfo& room = engine.room_info_mut();
  room.views_enabled = true;
  room.views[0] = {true, 0, 0, 320, 360};
  room.views[1] = {true, 320, 40, 320, 300};
  drawer->gui = false;
  c.kiv_chat_bind_view(1.0, 1.0, 50.0);
  host.step();
  EXPECT_EQ(hook_draws, 2);
  std::vector<Rect> boxes;
  int view = -1, box_view = -1;
  for (const auto& k : host.draw.last_frame()) {
    if (k.op == "view") ++view;
    if (k.op == "rect" && k.n[9] == 0) {
      boxes.push_back({k.n[0], k.n[1], k.n[2], k.n[3], k.n[4], k.n[8], k.n[9]});
      box_view = view;
    }
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(box_view, 1);
  EXPECT_EQ((std::vector<double>{boxes[0].x1, boxes[0].y1, boxes[0].x2, boxes[0].y2}),
            (std::vector<double>{320, 290, 640, 340}));

  c.kiv_draw_toggle(0.0);
  host.step();
  EXPECT_EQ(hook_draws, 4);
  EXPECT_TRUE(host.draw.find("rect").empty());
}

}  // namespace
}  // namespace kiv::test
