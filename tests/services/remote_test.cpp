// The service's room and sound commands, resource reports, the update answer,
// the features this edition lacks, location, data-update requests and tokens.
#include <cmath>

#include "client/client_fixture.h"

namespace kiv::test {
namespace {

// The cast wraps modulo 2^32, so -1 is sent as 4294967295, the same four bytes a signed -1 has.
// Cases with negative indices rely on this.
Bytes s32(int32_t v) { return u32(static_cast<uint32_t>(v)); }

// Runs the fixture's set_up() before each test. A subclass that needs rooms, sounds or a running
// engine first overrides SetUp and calls this one last, as CommandTest does.
class RemoteTest : public ClientTest {
 protected:
  void SetUp() override { set_up(); }
};

// Three rooms (0, 1, 2) and one sound (0); the game runs in room 1.
class CommandTest : public RemoteTest {
 protected:
  // The rooms must exist before room_goto(1), and host.step() carries the change out, so the
  // client is set up with the game already in room 1. Room 0 comes from the fixture, so the two
  // rooms added here get the indices 1 and 2.
  void SetUp() override {
    engine.add_room(plat::RoomInfo{"rmTwo"});
    engine.add_room(plat::RoomInfo{"rmThree"});
    engine.resources().sound_add(plat::SoundInfo{"sndBeep", ""});
    engine.start();
    engine.room_goto(1);
    host.step();
    RemoteTest::SetUp();
  }
};

TEST_F(CommandTest, RoomAndSoundCommandsNameWhatExists) {
  // One command sent from start_room, with the room, the new audio calls and the filtered debug
  // lines expected afterwards.
  struct Case {
    const char* name;
    int start_room;
    Bytes frames;
    int room;
    std::vector<std::string> audio;  // op:sound:loop
    std::vector<std::string> lines;  // "Server command" and "Skipped" debug lines
  };
  // An index that names nothing, whether too high or negative, leaves no trace: no room change, no
  // audio call and no debug line. Stepping past either end differs, since the command is still
  // logged while the room stays the same. Sound operations above 2 are skipped with a line that
  // gives their number.
  const std::vector<Case> cases = {
      {"go to a room", 1, frame(80, s32(2)), 2, {}, {"Server command: 2"}},
      {"go to a missing room", 1, frame(80, s32(9)), 1, {}, {}},
      {"go to a negative room", 1, frame(80, s32(-1)), 1, {}, {}},
      {"next room", 1, frame(81), 2, {}, {"Server command: room_goto_next"}},
      {"next after the last", 2, frame(81), 2, {}, {"Server command: room_goto_next"}},
      {"previous room", 1, frame(82), 0, {}, {"Server command: room_goto_previous"}},
      {"previous before the first", 0, frame(82), 0, {}, {"Server command: room_goto_previous"}},
      {"restart", 1, frame(83), 1, {}, {"Server command: room_restart"}},
      {"play", 1, frame(21, s32(0) + Bytes{0}), 1, {"play:0:0"}, {}},
      {"loop", 1, frame(21, s32(0) + Bytes{1}), 1, {"play:0:1"}, {}},
      {"stop", 1, frame(21, s32(0) + Bytes{2}), 1, {"stop:0:0"}, {}},
      {"play a missing sound", 1, frame(21, s32(4) + Bytes{0}), 1, {}, {}},
      {"stop a missing sound", 1, frame(21, s32(-3) + Bytes{2}), 1, {}, {}},
      {"operation 3", 1, frame(21, s32(0) + Bytes{3}), 1, {}, {"Skipped sound command with operation 3"}},
      {"operation 255",
       1,
       frame(21, s32(0) + Bytes{255}),
       1,
       {},
       {"Skipped sound command with operation 255"}},
      {"stop one", 1, frame(84, s32(0)), 1, {"stop:0:0"}, {}},
      {"stop a missing one", 1, frame(84, s32(1)), 1, {}, {}},
      {"stop all", 1, frame(85), 1, {"stop_all:-1:0"}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // An earlier case may have ended in another room, so each one first moves to its own start.
    // The assertion stops the test if that move failed, because the expected rooms would then mean
    // nothing.
    engine.room_goto(k.start_room);
    host.step();
    ASSERT_EQ(engine.room(), k.start_room);
    // The audio call list grows across cases. Remembering its length here lets the loop below look
    // only at calls this case caused; the log is simply cleared instead.
    const size_t calls = host.audio.calls().size();
    engine.log().clear();
    receive(k.frames);
    // kiv_step() handles the received command, and the host step after it lets a requested room
    // change take effect before the room is compared.
    c.kiv_step();
    host.step();
    EXPECT_EQ(engine.room(), k.room);
    std::vector<std::string> audio;
    for (size_t i = calls; i < host.audio.calls().size(); ++i) {
      const auto& a = host.audio.calls()[i];
      // A looped play of sound 0 becomes "play:0:1". Stopping everything has no sound index and
      // shows as "stop_all:-1:0".
      audio.push_back(a.op + ":" + std::to_string(a.sound) + ":" + std::to_string(a.loop));
    }
    EXPECT_EQ(audio, k.audio);
    std::vector<std::string> lines;
    // Other debug lines may appear as well, so only the two kinds that the cases describe are
    // kept.
    for (const std::string& l : engine.log().debug_lines())
      if (l.rfind("Server command", 0) == 0 || l.rfind("Skipped", 0) == 0) lines.push_back(l);
    EXPECT_EQ(lines, k.lines);
    EXPECT_TRUE(messages().empty());  // no "Unknown action ID"
  }
}

TEST_F(RemoteTest, ResourceReportsListEachKindByIndex) {
  // Objects 0 objController, 1 objPlayerOther and room 0 come from the fixture.
  plat::Resources& res = engine.resources();
  res.sound_add(plat::SoundInfo{"sndA", ""});
  res.sound_add(plat::SoundInfo{"sndB", ""});
  engine.add_room(plat::RoomInfo{"rmWorld"});
  engine.add_script("scrOne", [](plat::Instance*, const std::vector<plat::Value>&) { return plat::Value(); });
  // No bounding box is set on this sprite, so its report must fall back to the full image: 16 by 8
  // gives left 0, top 0, right 15, bottom 7. The second sprite sets its own box, which must be
  // reported unchanged.
  plat::SpriteInfo plain{"sprBox", 16, 8};
  plain.xorigin = 3;
  plain.yorigin = 4;
  res.sprite_add(plain);
  plat::SpriteInfo boxed{"sprHit", 32, 32};
  boxed.bbox_left = 2;
  boxed.bbox_top = 5;
  boxed.bbox_right = 29;
  boxed.bbox_bottom = 30;
  res.sprite_add(boxed);

  auto entry = [](uint8_t kind, int32_t index, const std::string& name) {
    return client_frame(20, Bytes{kind} + s32(index) + wire_string(name));
  };
  // Sprites travel in message 31 rather than 20. The metrics follow the name in the order width,
  // height, x origin, y origin, then box left, top, right and bottom.
  auto sprite = [](int32_t index, const std::string& name, std::vector<int32_t> metrics) {
    Bytes b = s32(index) + wire_string(name);
    for (int32_t m : metrics) b = b + s32(m);
    return client_frame(31, b);
  };
  struct Case {
    uint8_t kind;
    Bytes sent;
  };
  // Room 0 has an empty name and is still listed, so the indices have no gaps. Kinds 5 and 255
  // name no resource type and get no answer at all.
  const std::vector<Case> cases = {
      {0, entry(0, 0, "sndA") + entry(0, 1, "sndB")},
      {1, entry(1, 0, "objController") + entry(1, 1, "objPlayerOther")},
      {2, entry(2, 0, "") + entry(2, 1, "rmWorld")},
      {3, entry(3, 0, "scrOne")},
      {4,
       sprite(0, "sprBox", {16, 8, 3, 4, 0, 0, 15, 7}) + sprite(1, "sprHit", {32, 32, 0, 0, 5, 2, 29, 30})},
      {5, {}},
      {255, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.kind));
    receive(frame(20, Bytes{k.kind}));
    c.kiv_step();
    EXPECT_EQ(flushed(), k.sent);
  }
  EXPECT_TRUE(messages().empty());
  // Reporting sprites leaves the last reported name staged, and the two unknown kinds requested
  // afterwards do not change it.
  EXPECT_EQ(c.remote.sprite_resource, plat::Value("sprHit"));
}

// 1002 sounds occupy indices 0 to 1001, so the last two must be missing and the output must end
// with index 999.
TEST_F(RemoteTest, AReportCoversTheFirstThousandIndicesOnly) {
  for (int i = 0; i < 1002; ++i) engine.resources().sound_add(plat::SoundInfo{"s" + std::to_string(i), ""});
  receive(frame(20, Bytes{0}));
  c.kiv_step();
  const Bytes out = flushed();
  const Bytes last = client_frame(20, Bytes{0} + s32(999) + wire_string("s999"));
  // Without this check, stepping back by last.size() from the end of a shorter output would leave
  // the buffer.
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(Bytes(out.end() - static_cast<long>(last.size()), out.end()), last);
  size_t frames = 0;
  // Walks from frame to frame: a length byte of 24 means 12 bytes follow, so the next frame starts
  // 13 bytes further on.
  for (size_t at = 0; at < out.size(); at += 1 + out[at] / 2) ++frames;  // one-byte lengths, 2 x L
  EXPECT_EQ(frames, 1000u);
}

// A name staged as a number goes out in its text form.
TEST_F(RemoteTest, SpriteNameTravelsAsText) {
  // No name has been staged yet, so this sprite goes out with "0". The name set next applies only
  // to the sprite sent after it, where 12.5 is written with two decimals as "12.50".
  c.XServer_set_resource_sprite(2, 1, 1, 0, 0, 0, 0, 0, 0);
  c.XServer_set_resource_spritename(12.5);
  c.XServer_set_resource_sprite(3, 1, 1, 0, 0, 0, 0, 0, 0);
  const Bytes zeros = s32(1) + s32(1) + s32(0) + s32(0) + s32(0) + s32(0) + s32(0) + s32(0);
  EXPECT_EQ(flushed(), client_frame(31, s32(2) + wire_string("0") + zeros) +
                           client_frame(31, s32(3) + wire_string("12.50") + zeros));
}

// The cases share one client, so their order matters: -1 is only seen before the first answer.
// Later answers replace earlier ones, and when 65 and 66 arrive in the same step the last one, 66,
// decides and gives 0.
TEST_F(RemoteTest, UpdateAnswerAndTheUnsupportedUpdateScripts) {
  struct Case {
    Bytes frames;
    double check;
  };
  const std::vector<Case> cases = {
      {{}, -1}, {frame(66), 0}, {frame(65), 1}, {frame(66), 0}, {frame(65) + frame(66), 0},
  };
  for (const Case& k : cases) {
    receive(k.frames);
    c.kiv_step();
    EXPECT_EQ(c.kiv_update_check(), k.check);
  }
  c.kiv_logout();
  EXPECT_EQ(c.kiv_update_check(), 0);  // kept at logout

  const std::string tail = " is not supported in the Networking API version of Kivelo Server :(";
  EXPECT_THROW(c.kiv_update_start(), plat::FatalError);
  EXPECT_THROW(c.kiv_update_progress(), plat::FatalError);
  EXPECT_THROW(c.kiv_update_isfinished(), plat::FatalError);
  EXPECT_THROW(c.kiv_request_resource(1.0, "a", 2.0, "b"), plat::FatalError);
  EXPECT_EQ(engine.log().fatals(),
            (std::vector<std::string>{"kiv_update_start" + tail, "kiv_update_progress" + tail,
                                      "kiv_update_isfinished" + tail,
                                      "File downloading is not supported in the Networking API version of "
                                      "Kivelo Server :("}));
  // Apply lets what was queued leave, then ends the game; only the first call works.
  engine.start();
  // Clears what was sent before, so the comparison covers just the version message that
  // kiv_update_apply() pushes out.
  net.sent.clear();
  c.kiv_setversion(3);
  c.kiv_update_apply();
  EXPECT_EQ(net.sent, client_frame(65, f64(3)));
  EXPECT_FALSE(c.remote.update_canapply);
  host.step();
  EXPECT_FALSE(engine.running());
  // After the first apply, neither call puts anything more on the wire: net.sent still holds only
  // the message for version 3.
  c.kiv_setversion(4);
  c.kiv_update_apply();
  EXPECT_EQ(net.sent, client_frame(65, f64(3)));
}

// The version can also come from the second argument of kiv_settings, where the text "2.5" is sent
// as the number 2.5. Each flushed() result holds only the message queued since the previous one.
TEST_F(RemoteTest, VersionMessageCarriesTheGameVersion) {
  c.kiv_setversion(1.25);
  EXPECT_EQ(flushed(), client_frame(65, f64(1.25)));
  c.kiv_settings(1, "2.5", -1, -1);
  EXPECT_EQ(flushed(), client_frame(65, f64(2.5)));
}

TEST_F(RemoteTest, StartedByAnUpdateOnlyForExactlyMinusUpdateFirst) {
  struct Case {
    std::vector<std::string> parameters;
    double updated;
  };
  // Only the second entry counts, and it must match exactly, including case and trailing spaces.
  // Further parameters after it do no harm, but "--headless" in front pushes "-update" to third
  // place and gives 0. Lists with one entry or none also give 0.
  const std::vector<Case> cases = {
      {{"walkchat", "-update"}, 1},
      {{"walkchat", "-update", "--headless"}, 1},
      {{"walkchat", "-Update"}, 0},
      {{"walkchat", "-update "}, 0},
      {{"walkchat", "-updates"}, 0},
      {{"walkchat", "update"}, 0},
      {{"walkchat", "--headless", "-update"}, 0},
      {{"walkchat"}, 0},
      {{}, 0},
  };
  for (const Case& k : cases) {
    engine.parameters = k.parameters;
    EXPECT_EQ(c.kiv_update_has_updated(), k.updated) << testing::PrintToString(k.parameters);
  }
}

TEST_F(RemoteTest, DataUpdateRequestsAndTheirResults) {
  Calls results;
  c.kiv_script_set_data_update_result(recorder("on_result", results));
  const double first = c.kiv_optimize_request_data_update(5, -6, "which");
  const double second = c.kiv_optimize_request_data_update(7, 8, 9.5);
  EXPECT_NE(first, second);
  // An id must be a whole number from 1 to 2147483647, so that the int32_t casts below reproduce
  // it exactly on the wire.
  for (double id : {first, second}) {
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 2147483647);
    EXPECT_EQ(id, std::floor(id));
  }
  EXPECT_EQ(flushed(),
            client_frame(144, s32(static_cast<int32_t>(first)) + s32(5) + s32(-6) + wire_string("which")) +
                client_frame(144, s32(static_cast<int32_t>(second)) + s32(7) + s32(8) + wire_string("9.50")));

  // The answers arrive in reverse order, which shows that the callback follows the order of
  // arrival and passes the id from the answer, not that of the oldest open request.
  receive(frame(144, s32(static_cast<int32_t>(second))) + frame(144, s32(static_cast<int32_t>(first))));
  c.kiv_step();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0][0].number(), second);
  EXPECT_EQ(results[1][0].number(), first);

  // The first argument keeps its sign in four bytes, while the second is cut to one byte: 300 -
  // 256 = 44.
  c.kiv_optimize_set_sending_policy(-2, 300);
  EXPECT_EQ(flushed(), client_frame(143, s32(-2) + Bytes{44}));
}

TEST_F(RemoteTest, LocationIsStoredAndTheTokenReachesOnlyItsCallback) {
  EXPECT_EQ(c.kiv_location_isonum(), 0);
  EXPECT_EQ(c.kiv_location_countrycode(), "");
  receive(frame(132, u32(276) + wire_string("DE") + wire_string("Germany") + wire_string("de,en")));
  c.kiv_step();
  EXPECT_EQ(c.kiv_location_isonum(), 276);
  EXPECT_EQ(c.kiv_location_countrycode(), "DE");
  EXPECT_EQ(c.kiv_location_countryname(), "Germany");
  EXPECT_EQ(c.kiv_location_languages(), "de,en");
  c.kiv_logout();
  EXPECT_EQ(c.kiv_location_countrycode(), "DE");

  Calls tokens;
  // Debug output is switched on so that the search at the end has lines to look through; with it
  // off, a token written to the log could go unnoticed.
  engine.debug_mode = true;
  c.kiv_debug_enable();
  receive(frame(145, wire_string("s3cr3t-token")));
  c.kiv_step();  // no callback yet: dropped
  c.kiv_script_set_authentication_token_received(recorder("on_token", tokens));
  receive(frame(145, wire_string("s3cr3t-token")));
  c.kiv_step();
  // The token was received twice, but only the one that came after the callback was set is
  // delivered; the earlier one is not kept for later.
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0][0], plat::Value("s3cr3t-token"));
  // Searches for just the start of the token, so a line that printed it cut short would fail too.
  for (const std::string& line : engine.log().debug_lines())
    EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
  EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace kiv::test
