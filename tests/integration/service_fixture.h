#pragma once
// The integration fixture: the local service on a free loopback port and
// headless games, each with its client, stepped in turn against it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/client.h"
#include "loopback.h"
#include "platform/headless/host.h"
#include "tools/local-service/service.h"

namespace itest {

// The arguments of each call a recorder script saw.
using Calls = std::vector<std::vector<plat::Value>>;

// Hands the engine's events to the client, as the game's controller does.
struct Controller : plat::Instance {
  kiv::Client* client = nullptr;
  bool draws = false;
  void on_step() override {
    if (client) client->kiv_step();
  }
  void on_draw() override {
    if (client && draws) client->kiv_draw();
  }
  void on_async_networking(const plat::NetEvent& e) override {
    if (client) client->kiv_network(e);
  }
};

struct GameOptions {
  bool players = false;  // add the PlayerObject and OtherPlayerObject types
  bool draws = false;    // the controller draws the client too
  double game_id = wire::kDefaultGameId;
};

// One game: a headless engine and its client, pointed at the service's port.
struct Game {
  plat::HeadlessHost host;
  plat::Engine& engine = host.engine;
  std::unique_ptr<kiv::Client> client;
  int player_type = -1;
  int other_type = -1;
  plat::ScriptHandle on_login = -1;  // the login result script, set by the test's game

  explicit Game(int port, GameOptions o = {}) {
    const int controller = engine.add_object<Controller>("objController", true);
    if (o.players) {
      player_type = engine.add_object<plat::Instance>("objPlayer");
      other_type = engine.add_object<plat::Instance>("objPlayerOther");
    }
    engine.add_room(plat::RoomInfo{});
    engine.start();
    kiv::ServiceSettings s;
    s.port = s.fallback_port = port;
    s.game_id = o.game_id;
    client = std::make_unique<kiv::Client>(engine, s);
    client->kiv_init(controller);
    client->kiv_settings(1, 1, player_type, other_type);
    auto* c = static_cast<Controller*>(engine.first(controller));
    c->client = client.get();
    c->draws = o.draws;
  }
  virtual ~Game() = default;

  // A script that keeps the arguments of each call.
  plat::ScriptHandle recorder(const std::string& name, Calls& calls) {
    return engine.add_script(name, [&calls](plat::Instance*, const std::vector<plat::Value>& a) {
      calls.push_back(a);
      return plat::Value(0.0);
    });
  }
  // A script that keeps the first argument of each call (a result code).
  plat::ScriptHandle code_recorder(const std::string& name, std::vector<double>& codes) {
    return engine.add_script(name, [&codes](plat::Instance*, const std::vector<plat::Value>& a) {
      codes.push_back(a.at(0).number());
      return plat::Value(0.0);
    });
  }
  // A script that counts the calls whose first argument is 0 (a success).
  plat::ScriptHandle success_counter(const std::string& name, int& successes) {
    return engine.add_script(name, [&successes](plat::Instance*, const std::vector<plat::Value>& a) {
      successes += a.at(0).number() == 0;
      return plat::Value(0.0);
    });
  }

  // Logs in by name (and token, when given), reporting to on_login.
  void login(const std::string& name, const std::string& token = "") {
    client->kiv_login_set_username(name);
    client->kiv_login_set_token(token);
    client->kiv_login_execute(on_login);
  }

  // The OtherPlayerObject instance that mirrors the player, or none.
  plat::Instance* mirror_of(double id) {
    for (plat::Instance* i : engine.instances(other_type))
      if (!i->destroyed() && i->get("player_id").number() == id) return i;
    return nullptr;
  }
};

// A game with players that logs in as a guest of the name at once, counting its logins that succeeded.
struct GuestGame : Game {
  int logins = 0;

  GuestGame(int port, const std::string& name) : Game(port, {.players = true}) {
    client->kiv_login_set_username(name);
    client->kiv_login_execute(success_counter("on_login", logins));
  }
  double id() { return static_cast<double>(client->kiv_self_playerid()); }
};

class LocalServiceTest : public testing::Test {
 protected:
  kiv::local::LocalService service;
  std::vector<std::string> service_log;  // the service's log lines, in order

  void SetUp() override {
    configure();
    ASSERT_TRUE(service.listen(0));
  }
  // After every test, and again once every connection has ended, what the
  // service's budget counts is what its stores hold.
  void TearDown() override {
    expect_held_as_stored();
    for (int id : service.connections()) service.close(id);
    expect_held_as_stored();
  }

  // What the budget counts is within its limit and is what the stores hold;
  // the running count of the connections' buffers is within their share and
  // is what they hold.
  void expect_held_as_stored() {
    EXPECT_LE(service.held_bytes(), service.limits.memory_budget_bytes);
    const kiv::local::HeldBytes measured = kiv::local::measure_held(service);
    for (size_t k = 0; k < measured.by_kind.size(); ++k)
      EXPECT_EQ(service.budget.held.by_kind[k], measured.by_kind[k])
          << kiv::local::held_name(static_cast<kiv::local::Held>(k));
    EXPECT_LE(service.buffers_counted(), service.limits.max_buffered_bytes);
    EXPECT_LE(service.held_bytes() + service.buffers_counted(), service.limits.memory_budget_bytes);
    EXPECT_EQ(service.buffers_counted(), kiv::local::measure_buffers(service));
    if (service.connections().empty()) {
      EXPECT_EQ(service.buffers_counted(), 0u);
    }
  }

  // Stops the service and starts a new one on the same port, as a restarted
  // program would: every connection drops and every record starts afresh.
  void restart_service() {
    const int port = service.port();
    std::destroy_at(&service);
    std::construct_at(&service);
    configure();
    ASSERT_TRUE(service.listen(port));
  }

  template <class G = Game, class... Args>
  G* add_game(Args&&... args) {
    auto g = std::make_unique<G>(service.port(), std::forward<Args>(args)...);
    G* raw = g.get();
    games_.push_back(std::move(g));
    return raw;
  }

  // One frame of each game, with the service between them.
  void frame() {
    for (auto& g : games_) {
      g->host.step();
      service.poll();
    }
  }

  // Steps until the condition holds (bounded); the sleep lets loopback bytes land.
  bool run_until(const std::function<bool()>& done, int frames = 400) {
    return loopback::run_until([&] { frame(); }, done, frames);
  }

  // Games (made with players on, their logins under way) that log in, see
  // each other, and a chat line from the first that reaches the others;
  // `between` runs between the frames.
  bool chat_works(
      const std::vector<Game*>& games, const std::string& line,
      const std::function<void()>& between = [] {}) {
    auto run = [&](const std::function<bool()>& done) {
      return loopback::run_until(
          [&] {
            frame();
            between();
          },
          done, 400);
    };
    auto id = [](Game* g) { return static_cast<double>(g->client->kiv_self_playerid()); };
    if (!run([&] {
          for (Game* g : games)
            for (Game* o : games)
              if (g != o && (g->client->kiv_info_isloggedin() < 0.5 || !g->mirror_of(id(o)))) return false;
          return true;
        }))
      return false;
    std::vector<double> before;
    for (Game* g : games) before.push_back(g->client->kiv_chat_num());
    games[0]->client->kiv_chat(line, 255.0);
    return run([&] {
      for (size_t i = 1; i < games.size(); ++i) {
        kiv::Client& c = *games[i]->client;
        if (c.kiv_chat_num() != before[i] + 1 || c.kiv_chat_get_text(before[i]) != line) return false;
      }
      return true;
    });
  }

 private:
  void configure() {
    service.ping_interval_ms = 0;    // pings by hand
    service.record_received = true;  // tests look at what clients sent
    service.log = [this](const std::string& line) { service_log.push_back(line); };
  }

  std::vector<std::unique_ptr<Game>> games_;  // stepped in this order
};

}  // namespace itest
