// A first game on the multiplayer client: two players without a window, each
// an engine of its own, on a local service in this process. Both log in as
// guests; Ann sets a global that Bob reads, syncs a crate that Bob sees move
// and posts a highscore; then both log out, and Bob is told that Ann left.
// Each step must arrive within five seconds; the program prints how many
// frames each took and exits 0 when all arrived.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/client.h"
#include "platform/headless/host.h"
#include "tools/local-service/service.h"

namespace {

// [host]
// The object that hosts the client: one persistent instance whose events
// drive it.
struct Controller : plat::Instance {
  explicit Controller(kiv::Client& c) : client(c) {}
  kiv::Client& client;
  void on_step() override { client.kiv_step(); }
  void on_draw() override { client.kiv_draw(); }
  void on_async_networking(const plat::NetEvent& e) override { client.kiv_network(e); }
  void on_game_end() override { client.kiv_logout(); }
};

// One player's game: an engine without a window and the client it hosts.
struct Game {
  plat::HeadlessBackends backends;
  plat::RealClock clock;
  plat::Engine engine{backends.backends(), clock};
  kiv::Client client;
  // A peer's synced copy is made by type number: add the types in one order.
  int controller = engine.add_object({.name = "objController",
                                      .make = [this] { return std::make_unique<Controller>(client); },
                                      .persistent = true});
  int player = engine.add_object<plat::Instance>("objPlayer");
  int other = engine.add_object<plat::Instance>("objPlayerOther");
  int crate = engine.add_object<plat::Instance>("objCrate");
  // Callbacks are scripts of the engine, given by handle.
  double login_code = -1;  // 0 is success
  plat::ScriptHandle on_login =
      engine.add_script("on_login", [this](plat::Instance*, const std::vector<plat::Value>& args) {
        login_code = args.at(0).number();
        return plat::Value(0.0);
      });

  explicit Game(kiv::ServiceSettings service) : client(engine, std::move(service)) {
    engine.add_room(plat::RoomInfo{.name = "world"});
    engine.start();
    client.kiv_init(controller);
    // Connects (waiting up to its time-out), then makes the controller.
    client.kiv_settings(1, 1, player, other);
  }

  void login_as_guest(const std::string& name) {
    client.kiv_login_set_username(name);
    client.kiv_login_execute(on_login);
  }
};
// [host end]

// Runs frames of both games at 60 a second, the service between them, until
// `done` holds; false after five seconds.
class Session {
 public:
  Session(kiv::local::LocalService& service, Game& a, Game& b) : service_(service), a_(a), b_(b) {}

  bool wait(const char* step, const std::function<bool()>& done) {
    using namespace std::chrono;
    for (int frames = 1; frames <= 300; ++frames) {
      a_.engine.frame();
      service_.poll();
      b_.engine.frame();
      service_.poll();
      next_ += microseconds(1000000 / 60);
      std::this_thread::sleep_until(next_);
      if (done()) {
        std::printf("%-36s %3d frame%s\n", step, frames, frames == 1 ? "" : "s");
        return true;
      }
    }
    std::fprintf(stderr, "first_game: %s did not arrive\n", step);
    return false;
  }

 private:
  kiv::local::LocalService& service_;
  Game &a_, &b_;
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

// A script that keeps the first argument of each call.
plat::ScriptHandle recorder(plat::Engine& engine, const char* name, std::vector<double>& seen) {
  return engine.add_script(name, [&seen](plat::Instance*, const auto& args) {
    seen.push_back(args.at(0).number());
    return plat::Value(0.0);
  });
}

bool play() {
  kiv::local::LocalService service;
  service.lists.defaults.highscores[1].title = "Best";
  if (!service.listen(0)) {
    std::fprintf(stderr, "first_game: no free port for the local service\n");
    return false;
  }
  kiv::ServiceSettings where;
  where.port = where.fallback_port = service.port();
  Game ann(where), bob(where);
  Session session(service, ann, bob);

  // Bob hears of players joining and leaving: each call gets the instance
  // that mirrors the player.
  std::vector<double> joined, left;
  bob.client.kiv_script_set_login(recorder(bob.engine, "on_join", joined));
  bob.client.kiv_script_set_logout(recorder(bob.engine, "on_leave", left));

  ann.login_as_guest("Guest_ann");
  bob.login_as_guest("Guest_bob");
  if (!session.wait("both logged in as guests", [&] { return ann.login_code == 0 && bob.login_code == 0; }))
    return false;
  if (!session.wait("Bob sees Ann", [&] { return !joined.empty(); })) return false;
  const double ann_mirror = joined.front();

  ann.client.kiv_global_set("weather", "rain");
  if (!session.wait("Bob reads Ann's global",
                    [&] { return bob.client.kiv_global_get_string("weather") == "rain"; }))
    return false;

  plat::Instance* crate = ann.engine.create(ann.crate, 100, 120);
  ann.client.kiv_instance_sync(crate->id, 7);  // full sync: its position and variables follow it
  if (!session.wait("Bob sees Ann's crate", [&] { return bob.engine.first(bob.crate) != nullptr; }))
    return false;
  crate->x = 160;
  auto copy_x = [&] {
    plat::Instance* copy = bob.engine.first(bob.crate);
    return copy ? copy->x : 0.0;
  };
  if (!session.wait("Bob sees the crate move", [&] { return copy_x() > 100; })) return false;
  // The copy glides to the new place instead of jumping.
  if (!session.wait("Bob's crate arrives", [&] { return std::fabs(copy_x() - 160) < 1; })) return false;

  ann.client.kiv_highscore_add(1, 120);
  if (!session.wait("Bob sees Ann's highscore", [&] {
        return bob.client.kiv_highscore_count(1) == 1 && bob.client.kiv_highscore_name(1, 0) == "Guest_ann";
      }))
    return false;

  ann.client.kiv_logout();
  if (!session.wait("Bob sees Ann leave", [&] { return !left.empty() && left.front() == ann_mirror; }))
    return false;
  bob.client.kiv_logout();
  return !bob.client.kiv_info_isloggedin() && !ann.client.kiv_info_isloggedin();
}

}  // namespace

int main() {
  try {
    if (!play()) return 1;
  } catch (const plat::FatalError& e) {  // the engine's fatal messages, when no handler is set
    std::fprintf(stderr, "first_game: %s\n", e.what());
    return 1;
  }
  std::puts("first_game: done");
  return 0;
}
