// The world room with 50 other avatars walking, drawn through the real
// backends (run under Xvfb). The median frame time is the number to hold
// against a 60 fps budget of 16.7 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "game/game.h"
#include "game/objects.h"
#include "platform/sdl/host.h"

namespace {

// Another avatar that walks a path of its own (in the game the client mirrors
// the other player's variables onto it; here only the drawing is measured).
class WalkingOther : public game::ObjPlayerOther {
 public:
  WalkingOther(game::Game& g, int i) : ObjPlayerOther(g), i_(i) {}
  void on_step() override {
    double t = ++frames_ / 60.0 + i_ * 0.7;
    Sideways = 500 + 400 * std::sin(t * 0.3 + i_);
    Forwards = -300 - 70.0 * i_ + 50 * std::cos(t);
    Direction = std::fmod(t * 40 + i_ * 7, 360);
    WalkDown = 3 + 4 * (i_ % 10);
    WalkLeft = WalkDown + 1;
    WalkRight = WalkDown + 2;
    WalkUp = WalkDown + 3;
    image_index = std::fmod(t * 5, 4);
  }

 private:
  int i_;
  int64_t frames_ = 0;
};

void BM_WorldFrame(benchmark::State& state) {
  std::string error;
  auto host = plat::sdl::make_sdl_host("walkchat bench", &error);
  if (!host) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  plat::ManualClock clock;
  plat::Engine engine(host->backends(), clock);
  game::GameOptions o;
  o.service.port = o.service.fallback_port = 1;  // nothing listens there: no connection
  auto g = game::build_game(engine, o, &error);
  if (!g) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine.start();
  engine.room_goto(g->room.world);
  engine.frame();
  int next = 0;
  int walker = engine.add_object(plat::ObjectType{
      "benchOther", [&] { return std::make_unique<WalkingOther>(*g, next++); }, true, -1, 0, true});
  for (int i = 0; i < 50; ++i)
    engine.create(walker, 0, 0)->set("name", plat::Value("Guest_" + std::to_string(i)));
  for (auto _ : state) {
    engine.frame();
    clock.advance_micros(16667);
  }
}
BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
