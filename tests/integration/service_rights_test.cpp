// Rights and the soundness of what the local service stores, judged by what a
// second client sees: what a connection may do before its login, who may change
// a synchronised instance, SyncId ranges per game and a leaver's instances, a
// guest's identity ending at its logout, crossing writes converging, a lock
// wait that ends with its close, and notices that stay within their game.
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/sync/instance_block.h"
#include "raw_client.h"
#include "service_fixture.h"

namespace {

using itest::RawClient;

constexpr double kOtherGame = 4242;

struct Game : itest::Game {
  int thing = -1;
  std::vector<double> login_codes, opened;
  plat::ScriptHandle on_open = -1;

  explicit Game(int port, double game_id = wire::kDefaultGameId)
      : itest::Game(port, {.players = true, .game_id = game_id}) {
    thing = engine.add_object<plat::Instance>("objThing");
    on_login = code_recorder("on_login", login_codes);
    on_open = code_recorder("on_open", opened);
  }
  bool logged_in() const { return client->kiv_info_isloggedin() > 0.5; }
  double id() const { return static_cast<double>(client->kiv_self_playerid()); }
  // The live copies of a SyncId in this game.
  std::vector<plat::Instance*> things(double sid) {
    std::vector<plat::Instance*> out;
    for (plat::Instance* i : engine.instances(thing))
      if (i->get("syncID").number() == sid) out.push_back(i);
    return out;
  }
  bool knows(double player) { return client->others.find(static_cast<wire::PlayerId>(player)) != nullptr; }
};

class RightsTest : public itest::LocalServiceTest {
 protected:
  // A game that logs in (a name, or "" and a token) and waits for the answer.
  Game* join(const std::string& name, double game_id = wire::kDefaultGameId, const std::string& token = "") {
    Game* g = add_game<Game>(game_id);
    g->login(name, token);
    EXPECT_TRUE(run_until([&] { return !g->login_codes.empty(); })) << name;
    return g;
  }
  // A raw client logged in as a guest of the game, once the service has it.
  std::unique_ptr<RawClient> raw_join(const std::string& name, double game_id = wire::kDefaultGameId) {
    auto raw = std::make_unique<RawClient>(service.port());
    raw->request(game_id);
    raw->guest_login(name);
    EXPECT_TRUE(loopback::run_until(
        [&] {
          frame();
          service.poll();
        },
        [&] {
          const int id = conn_of(name);
          return id && service.connection(id)->logged_in;
        },
        400))
        << name;
    return raw;
  }
  int conn_of(const std::string& name) {
    for (int id : service.connections())
      if (service.connection(id)->name == name) return id;
    return 0;
  }
  // Sends a chat line from `from` and waits until `at` has it: whatever `from`
  // sent before has then been handled by the service and by `at`.
  bool heard(const std::function<void(const std::string&)>& from, Game* at) {
    const std::string line = "marker " + std::to_string(++markers_);
    from(line);
    return run_until([&] {
      kiv::Client& c = *at->client;
      return c.kiv_chat_num() > 0 && c.kiv_chat_get_text(c.kiv_chat_num() - 1) == line;
    });
  }
  bool heard_from(Game* from, Game* at) {
    return heard([&](const std::string& line) { from->client->kiv_chat(line, 255.0); }, at);
  }
  static void raw_chat(RawClient& raw, const std::string& line) {
    plat::Buffer body;
    body.write_u32(255);
    wire::XServer_writestring(body, line);
    raw.send_frame(10, body);
  }
  size_t log_lines_with(const std::string& part) const {
    return static_cast<size_t>(
        std::count_if(service_log.begin(), service_log.end(),
                      [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
  kiv::local::SharedGame& shared_game(double game_id = wire::kDefaultGameId) {
    return service.shared.games.at(game_id);
  }
  // A sync (full, or the kind given) of a new instance of the owner's at (100, 120) with "hp" 5; its SyncId.
  double sync_thing(Game* owner, int kind = 7) {
    plat::Instance* i = owner->engine.create(owner->thing, 100, 120);
    owner->client->kiv_instance_sync_var_add("hp", 5.0);
    owner->client->kiv_instance_sync(i->id, kind);
    return i->get("syncID").number();
  }

 private:
  int markers_ = 0;
};

// ---- before the login

// A guest highscore acts only for a logged-in player, and its replace flag
// (the client always sends 0) never takes a player's entries away.
TEST_F(RightsTest, GuestHighscoresNeedALoginAndNeverReplace) {
  service.lists.defaults.highscores[1].title = "Best";
  Game* ann = join("Guest_ann");
  ann->client->kiv_highscore_add(1, 100);
  ASSERT_TRUE(run_until([&] { return ann->client->kiv_highscore_count(1) == 1; }));

  auto guest_score = [](RawClient& raw, const std::string& name, double score) {
    plat::Buffer body;
    body.write_u32(1);
    wire::XServer_writestring(body, name);
    body.write_f64(score);
    body.write_u8(1);  // replace
    raw.send_frame(45, body);
  };
  // Without a login: refused with result 0, the list as it was.
  RawClient stranger(service.port());
  stranger.request();
  guest_score(stranger, "Guest_ann", 1);
  ASSERT_TRUE(run_until([&] {
    stranger.read_frames();
    return stranger.first(45).size() > 0;
  }));
  EXPECT_EQ(stranger.first(45).read_u8(), 0);
  Game* bob = join("Guest_bob");
  ASSERT_TRUE(heard_from(bob, ann));
  EXPECT_EQ(ann->client->kiv_highscore_count(1), 1);
  EXPECT_EQ(bob->client->kiv_highscore_count(1), 1);
  EXPECT_EQ(ann->client->kiv_highscore_score(1, 0), plat::Value(100.0));
  EXPECT_EQ(log_lines_with("message 45"), 1u);

  // Logged in: added beside Ann's entry, which stays.
  std::unique_ptr<RawClient> raw = raw_join("Guest_raw");
  guest_score(*raw, "Guest_ann", 1);
  ASSERT_TRUE(run_until([&] { return bob->client->kiv_highscore_count(1) == 2; }));
  EXPECT_EQ(bob->client->kiv_highscore_name(1, 0), "Guest_ann");
  EXPECT_EQ(bob->client->kiv_highscore_score(1, 0), plat::Value(100.0));
  EXPECT_EQ(bob->client->kiv_highscore_score(1, 1), plat::Value(1.0));
}

// Player-store writes and deletes made after connecting but before the login
// are held and applied, in order, to the player who then logs in; past the
// setting's bytes a write is refused with a log line.
TEST_F(RightsTest, PlayerStoreWritesBeforeTheLoginAreAppliedInOrder) {
  service.limits.max_early_store_bytes = 512;
  service.tokens["ann-token"] = "Ann";
  Game* ann = add_game<Game>();
  kiv::Client& a = *ann->client;
  ASSERT_TRUE(run_until([&] { return a.kiv_info_isresponding() > 0.5; }));
  a.kiv_ini_player_write("save", "level", 1.0);
  a.kiv_ini_player_write("save", "level", 2.0);
  a.kiv_ini_player_write("save", "note", "draft");
  a.kiv_ini_player_delete("save", "note");
  a.kiv_ini_player_write("save", "coins", 7.0);
  a.kiv_ini_player_write("save", "story", std::string(300, 'x'));  // past the 512 bytes
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(service.shared.players.count("Ann"), 0u);  // nothing is anyone's before the login
  EXPECT_EQ(log_lines_with("before its login, past its 512 bytes"), 1u);

  ann->login("", "ann-token");
  ASSERT_TRUE(run_until([&] { return ann->logged_in(); }));
  a.kiv_logout();
  ann->login("", "ann-token");
  ASSERT_TRUE(run_until([&] { return ann->logged_in() && a.kiv_ini_player_exists("save", "coins"); }));
  EXPECT_EQ(a.kiv_ini_player_read("save", "level"), plat::Value(2.0));
  EXPECT_EQ(a.kiv_ini_player_read("save", "coins"), plat::Value(7.0));
  EXPECT_EQ(a.kiv_ini_player_exists("save", "note"), 0);
  EXPECT_EQ(a.kiv_ini_player_exists("save", "story"), 0);
}

// Held deletes are applied before held writes: at the store's cap a delete
// made first makes room for a write made after it, whatever their keys.
TEST_F(RightsTest, HeldDeletesMakeRoomForHeldWrites) {
  service.limits.max_store_values = 2;
  service.tokens["ann-token"] = "Ann";
  Game* ann = join("", wire::kDefaultGameId, "ann-token");
  kiv::Client& a = *ann->client;
  a.kiv_ini_player_write("s", "m", 1.0);
  a.kiv_ini_player_write("s", "n", 2.0);
  ASSERT_TRUE(run_until([&] {
    auto it = service.shared.players.find("Ann");
    return it != service.shared.players.end() && it->second.values.size() == 2;
  }));
  a.kiv_logout();
  ASSERT_TRUE(run_until([&] { return !ann->logged_in(); }));
  a.kiv_ini_player_delete("s", "n");
  a.kiv_ini_player_write("s", "a", 3.0);  // a key before the deleted one
  ann->login("", "ann-token");
  ASSERT_TRUE(run_until([&] { return ann->logged_in() && a.kiv_ini_player_exists("s", "a"); }));
  const kiv::local::ValueMap& mine = service.shared.players.at("Ann").values;
  EXPECT_EQ(mine.count("s>a"), 1u);
  EXPECT_EQ(mine.count("s>m"), 1u);
  EXPECT_EQ(mine.count("s>n"), 0u);
  EXPECT_EQ(log_lines_with("the store would hold"), 0u);
}

// ---- synchronised instances

// Another player's destroy, move, variable or sync of an instance is dropped
// with a log line: the owner's and a third player's copies stay as they were.
TEST_F(RightsTest, OnlyTheOwnerChangesAnInstance) {
  Game* ann = join("Guest_ann");
  Game* bob = join("Guest_bob");
  Game* cat = join("Guest_cat");
  std::unique_ptr<RawClient> raw = raw_join("Guest_raw");
  struct Case {
    const char* name;
    std::function<void(double sid)> act;
    bool from_raw;
  };
  const std::vector<Case> cases = {
      {"move", [&](double sid) { bob->client->kiv_instance_set(sid, "x", 400.0); }, false},
      {"variable", [&](double sid) { bob->client->kiv_instance_set(sid, "hp", 0.0); }, false},
      {"sync over it",
       [&](double sid) {
         plat::Buffer body;
         body.write_u16(static_cast<uint32_t>(sid - kiv::kSyncIdBase));
         kiv::sync::write_instance_block(body, ann->thing, 400, 20, 0, 0, 0);
         raw->send_frame(29, body);
       },
       true},
      {"destroy", [&](double sid) { bob->client->kiv_instance_sync_destroy(sid); }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double sid = sync_thing(ann);
    ASSERT_TRUE(run_until([&] { return bob->things(sid).size() == 1 && cat->things(sid).size() == 1; }));
    const int mine = ann->things(sid).at(0)->id;
    const size_t refusals = log_lines_with("is not its owner");
    k.act(sid);
    frame();
    if (k.from_raw)
      ASSERT_TRUE(heard([&](const std::string& line) { raw_chat(*raw, line); }, cat));
    else
      ASSERT_TRUE(heard_from(bob, cat));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(log_lines_with("is not its owner"), refusals + 1);
    EXPECT_TRUE(ann->engine.exists(mine));
    EXPECT_EQ(ann->client->kiv_instance_is_owner(sid), 1);
    kiv::Client& c = *cat->client;
    ASSERT_EQ(cat->things(sid).size(), 1u);
    EXPECT_EQ(c.kiv_instance_get_owner(sid), ann->id());
    EXPECT_NEAR(cat->things(sid)[0]->x, 100, 1);
    EXPECT_EQ(c.kiv_instance_get(sid, "hp"), plat::Value(5.0));
  }
}

// A game has as many SyncId ranges as fit the wire; each login of the game
// holds one of its own, counted per game. A login past them is refused with
// the "server full" code, and gets in once a range is free again.
TEST_F(RightsTest, EveryLoginOfAGameHoldsARangeOfItsOwn) {
  std::vector<std::unique_ptr<RawClient>> raws;
  std::set<uint32_t> starts;
  for (int i = 0; i < 65; ++i) raws.push_back(raw_join("Guest_r" + std::to_string(i)));
  for (auto& r : raws) {
    ASSERT_TRUE(run_until([&] {
      r->read_frames();
      return r->first(25).size() > 0;
    }));
    starts.insert(r->first(25).read_u16());
  }
  EXPECT_EQ(starts.size(), 65u);
  EXPECT_LE(*starts.rbegin() + kiv::kSyncRangeSize - 1, 65535u);

  Game* late = join("Guest_late");
  EXPECT_EQ(late->login_codes, std::vector<double>{4});
  EXPECT_EQ(late->client->kiv_login_error_tostring(4), "Server full: there's too many people playing!");
  EXPECT_EQ(log_lines_with("no SyncId range is free"), 1u);

  // Another game's ranges are its own.
  Game* elsewhere = join("Guest_elsewhere", kOtherGame);
  EXPECT_EQ(elsewhere->login_codes, std::vector<double>{0});
  EXPECT_EQ(elsewhere->client->inst.sync_pos_start, 0);

  // A leaver's range goes to the next login.
  const uint32_t freed = raws[7]->first(25).read_u16();
  raws[7]->send_frame(255, plat::Buffer());
  ASSERT_TRUE(run_until([&] { return !service.connection(conn_of("Guest_r7"))->logged_in; }));
  late->login("Guest_late");
  ASSERT_TRUE(run_until([&] { return late->logged_in(); }));
  EXPECT_EQ(late->client->inst.sync_pos_start, freed);
}

// A player who logs out or whose connection drops takes its full and extended
// instances with it on every peer; the next login takes its range afresh.
TEST_F(RightsTest, ALeaversInstancesVanishForThePeers) {
  Game* cat = join("Guest_cat");
  struct Case {
    const char* name;
    bool drops;  // a raw client whose socket closes, else a real client that logs out
  };
  for (const Case& k : {Case{"logout", false}, Case{"dropped connection", true}}) {
    SCOPED_TRACE(k.name);
    std::vector<double> sids;
    Game* ann = nullptr;
    std::unique_ptr<RawClient> raw;
    uint32_t start = 0;
    if (k.drops) {
      raw = raw_join("Guest_raw");
      ASSERT_TRUE(run_until([&] {
        raw->read_frames();
        return raw->first(25).size() > 0;
      }));
      start = raw->first(25).read_u16();
      for (uint8_t id : {uint8_t{29}, uint8_t{8}}) {
        plat::Buffer body;
        body.write_u16(start + id);
        kiv::sync::write_instance_block(body, cat->thing, 50, 60, 0, 0, 0);
        raw->send_frame(id, body);
        sids.push_back(kiv::kSyncIdBase + start + id);
      }
    } else {
      ann = join("Guest_ann");
      start = static_cast<uint32_t>(ann->client->inst.sync_pos_start);
      sids = {sync_thing(ann, 7), sync_thing(ann, 3)};
    }
    ASSERT_TRUE(
        run_until([&] { return cat->things(sids[0]).size() == 1 && cat->things(sids[1]).size() == 1; }));

    if (k.drops)
      raw.reset();
    else
      ann->client->kiv_logout();
    ASSERT_TRUE(run_until([&] { return cat->client->kiv_other_count() == 0; }));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(cat->things(sids[0]).empty());
    EXPECT_TRUE(cat->things(sids[1]).empty());
    EXPECT_EQ(cat->client->XServer_instanceN(), 0);

    // The next login holds the same range; its instance is the only one the peer has.
    Game* dan = join("Guest_dan" + std::to_string(k.drops));
    ASSERT_EQ(dan->client->inst.sync_pos_start, start);
    const double sid = sync_thing(dan);
    ASSERT_TRUE(run_until([&] { return cat->things(sid).size() == 1; }));
    EXPECT_EQ(cat->client->kiv_instance_get_owner(sid), dan->id());
    EXPECT_EQ(cat->client->XServer_instanceN(), 1);
    EXPECT_EQ(cat->engine.instances(cat->thing).size(), 1u);
    dan->client->kiv_logout();
    ASSERT_TRUE(run_until([&] { return cat->engine.instances(cat->thing).empty(); }));
  }
}

// ---- identities

// A guest's friends, achievements and statistics end with its logout: a
// later guest of the same name starts with none, and no friend list keeps it.
TEST_F(RightsTest, AGuestsIdentityEndsAtItsLogout) {
  kiv::local::GameScores& lists = service.lists.defaults;
  lists.achievements.push_back({3, "win", "Win a round"});
  lists.statistics.push_back({4, "rounds", "Rounds played"});
  service.tokens["ann-token"] = "Ann";
  Game* ann = join("", wire::kDefaultGameId, "ann-token");
  Game* bob = join("Guest_bob");
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  itest::Calls answers;
  b.kiv_friend_send_request("Ann", bob->recorder("on_request", answers));
  a.kiv_friend_send_request("Guest_bob", ann->recorder("on_request", answers));
  b.kiv_achievement_reach("win");
  b.kiv_statistic_set("rounds", 3.0);
  ASSERT_TRUE(run_until([&] { return answers.size() == 2 && b.kiv_friend_count() == 1; }));
  ASSERT_TRUE(heard_from(bob, ann));
  const double old_bob = a.kiv_friend_get(0);

  b.kiv_logout();
  ASSERT_TRUE(run_until([&] { return a.kiv_friend_isonline(old_bob) == 0; }));
  EXPECT_EQ(service.lists.friends.user_ids.count("Guest_bob"), 0u);

  Game* again = join("Guest_bob");
  kiv::Client& g = *again->client;
  ASSERT_TRUE(run_until([&] { return g.kiv_statistic_count() == 1 && g.kiv_achievement_count() == 1; }));
  ASSERT_TRUE(heard_from(ann, again));
  EXPECT_EQ(g.kiv_friend_count(), 0);
  EXPECT_EQ(g.kiv_achievement_isreached("win"), 0);
  EXPECT_EQ(g.kiv_statistic_get("rounds"), 0);
  EXPECT_EQ(g.kiv_info_login_count(), 1);
  EXPECT_EQ(a.kiv_friend_isonline(old_bob), 0);  // Ann's friend was the first Guest_bob
}

// ---- crossing writes

// Two clients write the same global or game-store key in the same step (both
// writes leave before the service reads either): the service and both clients
// agree within a few steps, and stay so.
TEST_F(RightsTest, CrossingWritesConverge) {
  Game* ann = join("Guest_ann");
  Game* bob = join("Guest_bob");
  using Write = std::function<void(kiv::Client&)>;
  using Read = std::function<plat::Value(kiv::Client&)>;
  struct Case {
    const char* name;
    Write ann_writes, bob_writes;
    Read read;                            // a client's value; "absent" when it has none
    std::function<plat::Value()> stored;  // the service's
  };
  auto global = [](double v) { return [v](kiv::Client& c) { c.kiv_global_set("g", v); }; };
  auto store = [](double v) { return [v](kiv::Client& c) { c.kiv_ini_game_write("s", "k", v); }; };
  const Read read_global = [](kiv::Client& c) {
    return c.kiv_global_exists("g") ? c.kiv_global_get("g") : plat::Value("absent");
  };
  const Read read_store = [](kiv::Client& c) {
    return c.kiv_ini_game_exists("s", "k") ? c.kiv_ini_game_read("s", "k") : plat::Value("absent");
  };
  auto stored = [&](bool is_global) {
    return [&, is_global]() {
      const kiv::local::ValueMap& m = (is_global ? shared_game().globals : shared_game().store).values;
      auto it = m.find(is_global ? "g" : "s>k");
      return it == m.end() ? plat::Value("absent") : it->second;
    };
  };
  const std::vector<Case> cases = {
      {"two globals", global(1), global(2), read_global, stored(true)},
      {"two store writes", store(1), store(2), read_store, stored(false)},
      {"a store write and a delete", store(3), [](kiv::Client& c) { c.kiv_ini_game_delete("s", "k"); },
       read_store, stored(false)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.ann_writes(*ann->client);
    k.bob_writes(*bob->client);
    ann->host.step();
    bob->host.step();
    auto agree = [&] {
      const plat::Value v = k.stored();
      return k.read(*ann->client) == v && k.read(*bob->client) == v;
    };
    ASSERT_TRUE(run_until(agree, 40));
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(agree()) << k.read(*ann->client).text() << " " << k.read(*bob->client).text() << " "
                         << k.stored().text();
  }
}

// A game that sets a global every step, with nobody else writing it: every
// client follows it to its last value (what the service sends the writer back
// never holds it at an old one).
TEST_F(RightsTest, AGlobalSetEveryStepEndsAtItsLastValue) {
  Game* ann = join("Guest_ann");
  Game* bob = join("Guest_bob");
  for (int i = 1; i <= 40; ++i) {
    ann->client->kiv_global_set("clock", static_cast<double>(i));
    frame();
  }
  ASSERT_TRUE(run_until([&] { return bob->client->kiv_global_get_real("clock") == 40; }));
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(ann->client->kiv_global_get_real("clock"), 40);
  EXPECT_EQ(bob->client->kiv_global_get_real("clock"), 40);
  EXPECT_EQ(shared_game().globals.values.at("clock"), plat::Value(40.0));
}

// A write the service refuses (past a value's cap) is neither kept nor
// relayed, and goes back to its writer as the service holds the key: the
// writer ends agreeing with the service and the others.
TEST_F(RightsTest, ARefusedWriteIsUndoneAtItsWriter) {
  service.limits.max_value_bytes = 64;
  Game* ann = join("Guest_ann");
  Game* bob = join("Guest_bob");
  const std::string too_long(100, 'x');
  using Read = std::function<plat::Value(kiv::Client&)>;
  struct Case {
    const char* name;
    std::function<void(kiv::Client&)> before, refused;
    Read read;  // a client's value; "absent" when it has none
    plat::Value expected;
    bool shared;  // the other players hold the key too
  };
  const Read read_global = [](kiv::Client& c) {
    return c.kiv_global_exists("g") ? c.kiv_global_get("g") : plat::Value("absent");
  };
  const Read read_store = [](kiv::Client& c) {
    return c.kiv_ini_game_exists("s", "k") ? c.kiv_ini_game_read("s", "k") : plat::Value("absent");
  };
  const Read read_own = [](kiv::Client& c) {
    return c.kiv_ini_player_exists("s", "k") ? c.kiv_ini_player_read("s", "k") : plat::Value("absent");
  };
  const Case cases[] = {
      {"a global it held", [](kiv::Client& c) { c.kiv_global_set("g", 1.0); },
       [&](kiv::Client& c) { c.kiv_global_set("g", too_long); }, read_global, plat::Value(1.0), true},
      {"a game-store key it did not hold", [](kiv::Client&) {},
       [&](kiv::Client& c) { c.kiv_ini_game_write("s", "k", too_long); }, read_store, plat::Value("absent"),
       true},
      {"a player-store key it held", [](kiv::Client& c) { c.kiv_ini_player_write("s", "k", 2.0); },
       [&](kiv::Client& c) { c.kiv_ini_player_write("s", "k", too_long); }, read_own, plat::Value(2.0),
       false},
      {"a player-store key it did not hold", [](kiv::Client& c) { c.kiv_ini_player_delete("s", "k"); },
       [&](kiv::Client& c) { c.kiv_ini_player_write("s", "k", too_long); }, read_own, plat::Value("absent"),
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.before(*ann->client);
    ASSERT_TRUE(heard_from(ann, bob));
    const size_t refusals = log_lines_with("its key and value are");
    k.refused(*ann->client);
    EXPECT_EQ(k.read(*ann->client).text(), too_long);  // the client shows its write at once
    ASSERT_TRUE(run_until([&] { return k.read(*ann->client) == k.expected; }));
    ASSERT_TRUE(heard_from(ann, bob));
    EXPECT_EQ(log_lines_with("its key and value are"), refusals + 1);
    if (k.shared) {
      EXPECT_EQ(k.read(*bob->client), k.expected);
    }
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(k.read(*ann->client), k.expected);
  }
}

// A sync of an instance the service could not keep track of (its owner not
// kept, the memory budget being full) is dropped with a log line rather than
// relayed: it would outlive its owner's login on every peer.
TEST_F(RightsTest, ASyncTheServiceCannotTrackIsNotRelayed) {
  Game* ann = join("Guest_ann");
  Game* bob = join("Guest_bob");
  ASSERT_TRUE(heard_from(ann, bob));
  service.limits.memory_budget_bytes =
      service.limits.max_buffered_bytes + service.held_bytes() + kiv::local::kEntryCost - 1;
  const double refused = sync_thing(ann);
  ASSERT_TRUE(heard_from(ann, bob));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_TRUE(bob->things(refused).empty());
  EXPECT_EQ(log_lines_with("refused an instance sync from connection"), 1u);

  service.limits.memory_budget_bytes = service.limits.max_buffered_bytes + (size_t{1} << 20);
  const double kept = sync_thing(ann);
  ASSERT_TRUE(run_until([&] { return bob->things(kept).size() == 1; }));
  ann->client->kiv_logout();
  ASSERT_TRUE(run_until([&] { return bob->things(kept).empty(); }));
}

// ---- data blocks

// A client waiting for a block's lock that closes the block, logs out or
// drops its connection is never handed the lock later: when the holder lets
// go the block is free, and the next locked open gets it at once.
TEST_F(RightsTest, ALockWaitEndsWithItsCloseLogoutOrDrop) {
  Game* ann = join("Guest_ann");
  Game* bob = join("Guest_bob");
  Game* cat = join("Guest_cat");
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  enum class Leave { kClose, kLogout, kDrop };
  struct Case {
    const char* name;
    Leave leave;
    double block;
  };
  const Case cases[] = {
      {"close", Leave::kClose, 3}, {"logout", Leave::kLogout, 4}, {"drop", Leave::kDrop, 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ann->opened.clear();
    bob->opened.clear();
    cat->opened.clear();
    a.kiv_bdb_open(k.block, 1.0, ann->on_open);
    ASSERT_TRUE(run_until([&] { return ann->opened.size() == 1; }));
    const auto key = std::make_pair(wire::kDefaultGameId, static_cast<int32_t>(k.block));
    const kiv::local::StoredBlock& stored = service.blocks.blocks.at(key);

    std::unique_ptr<RawClient> raw;
    if (k.leave == Leave::kDrop) {
      raw = raw_join("Guest_raw");
      plat::Buffer body;
      body.write_s32(static_cast<int32_t>(k.block));
      raw->send_frame(76, body);
    } else {
      b.kiv_bdb_open(k.block, 1.0, bob->on_open);
    }
    ASSERT_TRUE(run_until([&] { return stored.waiting.size() == 1; }));
    if (k.leave != Leave::kDrop) {  // Bob has heard that he waits
      ASSERT_TRUE(run_until([&] { return b.blocks.blocks.at(static_cast<int32_t>(k.block)).locked != 0; }));
    }

    if (k.leave == Leave::kClose) b.kiv_bdb_close(k.block);
    if (k.leave == Leave::kLogout) b.kiv_logout();
    if (k.leave == Leave::kDrop) raw.reset();
    ASSERT_TRUE(run_until([&] { return stored.waiting.empty(); }));

    a.kiv_bdb_seek(k.block, 0);
    a.kiv_bdb_write(k.block, kiv::kBdbU8, 9.0);
    a.kiv_bdb_close(k.block);
    ASSERT_TRUE(run_until([&] { return stored.holder == 0 && stored.exists; }));
    cat->client->kiv_bdb_open(k.block, 1.0, cat->on_open);
    ASSERT_TRUE(run_until([&] { return cat->opened.size() == 1; }));
    EXPECT_EQ(cat->client->blocks.blocks.at(static_cast<int32_t>(k.block)).locked, 1);
    EXPECT_EQ(stored.holder, conn_of("Guest_cat"));
    cat->client->kiv_bdb_close(k.block);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(bob->opened.empty());
    if (k.leave == Leave::kLogout) {
      bob->login("Guest_bob");
      ASSERT_TRUE(run_until([&] { return bob->logged_in(); }));
    }
  }
}

// ---- notices within their game

// At a versus end the players of the round are told anew of the players of
// their own game only.
TEST_F(RightsTest, AVersusEndRetellsOnlyItsOwnGame) {
  Game* ann = join("Guest_ann");
  Game* bob = join("Guest_bob");
  Game* cy = join("Guest_cy", kOtherGame);
  kiv::Client& a = *ann->client;
  int ends = 0;
  a.kiv_script_set_vs_end(
      ann->engine.add_script("on_end", [&](plat::Instance*, const std::vector<plat::Value>&) {
        ++ends;
        return plat::Value(0.0);
      }));
  ASSERT_TRUE(service.begin_versus(wire::kDefaultGameId, 0));
  ASSERT_TRUE(run_until([&] { return ends == 1; }));
  ASSERT_TRUE(run_until([&] { return ann->knows(bob->id()); }));
  ASSERT_TRUE(heard_from(bob, ann));
  EXPECT_FALSE(ann->knows(cy->id()));
}

// An administrator's rights are told to the players of its own game only.
TEST_F(RightsTest, AdministratorRightsAreToldWithinTheirGame) {
  service.lists.admins = {"Boss"};
  service.tokens["boss-token"] = "Boss";
  Game* ann = join("Guest_ann");
  Game* cy = join("Guest_cy", kOtherGame);
  Game* boss = join("", kOtherGame, "boss-token");
  Game* dee = join("Guest_dee");
  ASSERT_TRUE(run_until([&] { return cy->client->kiv_other_admin_rights(boss->id()) == 1; }));
  ASSERT_TRUE(heard_from(boss, ann));
  ASSERT_TRUE(heard_from(boss, dee));
  EXPECT_EQ(ann->client->kiv_other_admin_rights(boss->id()), 0);
  EXPECT_EQ(dee->client->kiv_other_admin_rights(boss->id()), 0);
}

}  // namespace
