// The world room with 50, 200 and 1000 other avatars walking, drawn through
// the real backends (run under Xvfb, e.g. with LIBGL_ALWAYS_SOFTWARE=1).
// Printed per run: the median and 99th percentile frame time, to hold against
// a 60 fps budget of 16.7 ms. Target: a median under 16.7 ms at 1000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "game/game.h"
#include "game/objects.h"
#include "platform/sdl/host.h"

namespace {

// Another avatar that walks a path of its own (in the game the client mirrors
// the other player's variables onto it; here only the drawing is measured).
class WalkingOther : public game::ObjPlayerOther {
 public:
  // i of n: the n walk rows spread over the level's depth.
  WalkingOther(game::Game& g, int i, int n) : ObjPlayerOther(g), i_(i), spacing_(3500.0 / n) {}
  void on_step() override {
    double t = ++frames_ / 60.0 + i_ * 0.7;
    Sideways = 500 + 400 * std::sin(t * 0.3 + i_);
    Forwards = -300 - spacing_ * i_ + 50 * std::cos(t);
    Direction = std::fmod(t * 40 + i_ * 7, 360);
    WalkDown = 3 + 4 * (i_ % 10);
    WalkLeft = WalkDown + 1;
    WalkRight = WalkDown + 2;
    WalkUp = WalkDown + 3;
    image_index = std::fmod(t * 5, 4);
  }

 private:
  int i_;
  double spacing_;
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
  const int n = static_cast<int>(state.range(0));
  int next = 0;
  int walker = engine.add_object(plat::ObjectType{
      "benchOther", [&] { return std::make_unique<WalkingOther>(*g, next++, n); }, true, -1, 0, true});
  for (int i = 0; i < n; ++i)
    engine.create(walker, 0, 0)->set("name", plat::Value("Guest_" + std::to_string(i)));
  for (int i = 0; i < 30; ++i) {  // the labels' textures are made in the first frames
    engine.frame();
    clock.advance_micros(16667);
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    clock.advance_micros(16667);
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["target_ms"] = 16.7;
}
BENCHMARK(BM_WorldFrame)
    ->ArgName("avatars")
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
