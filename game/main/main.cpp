// walkchat: the game in a window (SDL2/OpenGL), or headless with the
// recording backends.
//   --headless         no window: recording backends
//   --frames N         end after N frames, then print the room the game is in
//   --screenshot FILE  save the last frame as PNG (real backend)
//   --autoplay NAME    test tool: log in as guest NAME, enter the world and
//                      say one chat line, unattended (real backend; see autoplay.h)
//   --input-script FILE  test tool: timed presses and screenshots (see input_script.h)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "game/main/autoplay.h"
#include "game/main/input_script.h"
#include "platform/headless/host.h"
#include "platform/sdl/host.h"

namespace {

struct Options {
  bool headless = false;
  long frames = -1;  // -1: until the window closes
  std::string screenshot;
  std::string autoplay;  // the guest name of an unattended run; empty: none
  std::string input_script;
};

constexpr const char* kUsage =
    "usage: walkchat [--headless] [--frames N] [--screenshot FILE] [--autoplay NAME]\n"
    "                [--input-script FILE]\n"
    "  --headless         no window: recording backends\n"
    "  --frames N         end after N frames and print the room the game is in (\"room NAME\")\n"
    "  --screenshot FILE  save the last frame as PNG (needs the window)\n"
    "  --autoplay NAME    test tool for unattended runs: clicks the guest button, answers the\n"
    "                     user-name dialog with NAME, clicks accept, then turns the chat on and\n"
    "                     says \"Hello from NAME\" (needs the window)\n"
    "  --input-script FILE  test tool: plays timed presses into the game and saves pictures;\n"
    "                     lines \"FRAME click X Y\", \"FRAME tap ELEMENT\", \"FRAME key TEXT\" (an\n"
    "                     on-screen key) and \"FRAME shot PNG\" (needs the window)\n";

int usage(const char* why) {
  std::fprintf(stderr, "walkchat: %s\n%s", why, kUsage);
  return 2;
}

std::optional<Options> parse(int argc, char** argv, int& status) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      char* end = nullptr;
      o.frames = std::strtol(argv[++i], &end, 10);
      if (!end || *end || o.frames < 0) {
        status = usage("--frames needs a whole number of 0 or more");
        return std::nullopt;
      }
    } else if (a == "--screenshot" && i + 1 < argc) {
      o.screenshot = argv[++i];
    } else if (a == "--autoplay" && i + 1 < argc) {
      o.autoplay = argv[++i];
      if (o.autoplay.empty()) {
        status = usage("--autoplay needs a name");
        return std::nullopt;
      }
    } else if (a == "--input-script" && i + 1 < argc) {
      o.input_script = argv[++i];
    } else if (a == "--help") {
      std::fputs(kUsage, stdout);
      status = 0;
      return std::nullopt;
    } else if (a == "-update") {
      // Read by the client from the engine's parameters.
    } else {
      status = usage(("unknown option " + a).c_str());
      return std::nullopt;
    }
  }
  return o;
}

// Runs frames at the room speed against the real clock until the game ends
// or the frame budget is spent.
void run(plat::Engine& engine, const plat::Clock& clock, long frames) {
  using us = std::chrono::microseconds;
  engine.start();
  int64_t next = clock.micros();
  for (long n = 0; engine.running() && (frames < 0 || n < frames); ++n) {
    engine.frame();
    next += static_cast<int64_t>(1000000 / engine.room_speed);
    int64_t now = clock.micros();
    if (next > now)
      std::this_thread::sleep_for(us(next - now));
    else if (now - next > 250000)
      next = now;  // far behind (a stall): do not race to catch up
  }
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  std::optional<Options> opt = parse(argc, argv, status);
  if (!opt) return status;
  if (opt->headless && (!opt->autoplay.empty() || !opt->screenshot.empty() || !opt->input_script.empty()))
    return usage("--autoplay, --input-script and --screenshot need the window (not --headless)");
  std::vector<walkchat::InputStep> steps;
  if (!opt->input_script.empty()) {
    std::ifstream in(opt->input_script);
    std::string why = "cannot be read";
    if (!in || !walkchat::parse_input_script(in, steps, &why))
      return usage(("--input-script " + opt->input_script + ": " + why).c_str());
  }

  std::string warning;
  game::GameOptions go;
  go.ad_key = game::ad_key_from(std::getenv("WALKCHAT_AD_KEY"), &warning);
  if (!warning.empty()) std::fprintf(stderr, "walkchat: %s\n", warning.c_str());

  plat::RealClock clock;
  std::unique_ptr<plat::sdl::SdlHost> host;
  plat::HeadlessBackends headless;
  plat::Backends backends = headless.backends();
  if (!opt->headless) {
    std::string error;
    host = plat::sdl::make_sdl_host("walkchat", &error);
    if (!host) {
      std::fprintf(stderr, "walkchat: no window can be opened: %s; walkchat --headless runs without one\n",
                   error.c_str());
      return 1;
    }
    backends = host->backends();
  }

  // The unattended run: the script sits between the real input and dialogs
  // and the engine.
  std::unique_ptr<walkchat::AutoplayDialogs> auto_dialogs;
  std::unique_ptr<walkchat::AutoplayInput> auto_input;
  if (!opt->autoplay.empty()) {
    walkchat::AutoplayPlan plan;
    plan.name = opt->autoplay;
    plan.chat = "Hello from " + plan.name;
    auto_dialogs =
        std::make_unique<walkchat::AutoplayDialogs>(*backends.dialogs, plan.prompt, plan.chat_prompt);
    auto_input =
        std::make_unique<walkchat::AutoplayInput>(*backends.input, host->input().filter, *auto_dialogs, plan);
    backends.dialogs = auto_dialogs.get();
    backends.input = auto_input.get();
  }
  std::unique_ptr<walkchat::ScriptedPresses> presses;
  if (!opt->input_script.empty()) {
    presses = std::make_unique<walkchat::ScriptedPresses>(*backends.input, host->input().filter, steps);
    backends.input = presses.get();
  }

  plat::Engine engine(backends, clock);
  for (int i = 0; i < argc; ++i) engine.parameters.push_back(argv[i]);
  if (host) {
    host->hook_log(engine.log());
  } else {
    engine.log().on_fatal([](const std::string& text) {
      std::fprintf(stderr, "walkchat: fatal: %s\n", text.c_str());
      std::exit(1);
    });
  }

  std::string error;
  std::unique_ptr<game::Game> g = game::build_game(engine, go, &error);
  if (!g) {
    engine.log().fatal(error);
    return 1;
  }
  if (auto_input) {
    // The rooms are known once the game is built.
    auto_input->set_rooms(g->room.login, g->room.character, g->room.world);
    auto_input->room = [&engine] { return engine.room(); };
  }
  if (presses) {
    presses->game = g.get();
    engine.after_frame = [&](plat::Engine&) { walkchat::take_shots(*g, presses->steps()); };
  }
  run(engine, clock, opt->frames);
  if (opt->frames >= 0) std::printf("room %s\n", engine.room_info().name.c_str());
  // The frame budget ran out: the game ends here, so it logs out as on quitting.
  if (engine.running())
    for (plat::Instance* i : engine.instances()) i->on_game_end();

  if (!opt->screenshot.empty()) {
    if (!engine.draw().backend().save_screenshot(opt->screenshot)) {
      std::fprintf(stderr, "walkchat: cannot save the screenshot to %s\n", opt->screenshot.c_str());
      return 1;
    }
  }
  return 0;
}
