// A scripted second player for the two-player screenshot test: the game on a
// headless host, in real time against the service on 127.0.0.1:PORT. It logs
// in as guest NAME, enters the world and stands at (SIDEWAYS, -100) facing
// the way the other player's camera looks. Once the other player is in the
// world it says LINE through the chat entry, and it prints "heard: SENDER:
// TEXT" for every chat line it receives. It runs until killed or SECONDS pass.
// Usage: peer PORT NAME SIDEWAYS LINE SECONDS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "game/game.h"
#include "game/objects.h"
#include "platform/headless/host.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: peer PORT NAME SIDEWAYS LINE SECONDS\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const std::string name = argv[2];
  const double sideways = std::atof(argv[3]);
  const std::string line = argv[4];
  const auto until = Clock::now() + std::chrono::seconds(std::atoi(argv[5]));

  plat::HeadlessHost host;
  plat::Engine& e = host.engine;
  game::GameOptions o;
  o.service.port = o.service.fallback_port = port;
  o.ad_key = "00112233445566778899aabbccddeeff0011223344556677";
  std::string error;
  std::unique_ptr<game::Game> g = game::build_game(e, o, &error);
  if (!g) {
    std::fprintf(stderr, "peer: %s\n", error.c_str());
    return 1;
  }

  // One frame at the room speed, in real time, so the service sees a player
  // like any other.
  auto frame = [&] {
    host.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    return Clock::now() < until;
  };
  e.start();
  e.room_goto(g->room.login);
  frame();
  auto reach = [&](int room, const char* what) {
    while (e.room() != room)
      if (!frame()) {
        std::fprintf(stderr, "peer: %s\n", what);
        return false;
      }
    return true;
  };
  host.dialogs.answer_next(true, name);
  host.input.click(320, 230);  // the guest button
  if (!reach(g->room.character, "the login did not succeed")) return 1;
  host.input.click(320, 290);  // accept
  if (!reach(g->room.world, "the world room was not reached")) return 1;
  std::printf("peer: in the world\n");
  std::fflush(stdout);

  kiv::Client* c = g->client.get();
  bool said = false;
  double heard = 0;
  do {
    if (auto* p = dynamic_cast<game::ObjPlayer*>(e.first(g->type.objPlayer))) {
      p->Sideways = sideways;
      p->Forwards = -100;
      p->direction = 270;
    }
    if (!said && e.count(g->type.objPlayerOther) > 0) {
      host.input.tap(plat::vk_f1);  // chat on
      host.input.tap(plat::vk_f3, 2);
      host.dialogs.answer_next(true, line);
      said = true;
    }
    for (; heard < c->kiv_chat_num(); ++heard) {
      std::printf("heard: %s: %s\n", c->kiv_chat_get_sendername(heard).c_str(),
                  c->kiv_chat_get_text(heard).c_str());
      std::fflush(stdout);
    }
  } while (frame());
  return 0;
}
