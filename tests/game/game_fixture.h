#pragma once
// A whole game on a headless host. The client's service port is one that
// nothing listens on, so the controller's connect fails at once.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/objects.h"
#include "platform/headless/host.h"

namespace game_test {

// A loopback port that was free a moment ago.
inline int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

// The game's options for tests: the service on one loopback port only.
inline game::GameOptions test_options(int port) {
  game::GameOptions o;
  o.service = kiv::ServiceSettings{};
  o.service.port = o.service.fallback_port = port;
  o.ad_key = "00112233445566778899aabbccddeeff0011223344556677";
  return o;
}

// The texts of the message boxes the game asked for, in order.
inline std::vector<std::string> messages_of(const plat::HeadlessHost& host) {
  std::vector<std::string> out;
  for (const auto& r : host.dialogs.requests())
    if (r.kind == "message") out.push_back(r.text);
  return out;
}

// One game on its own headless host, its client pointed at the loopback `port`.
struct GameOnHost {
  explicit GameOnHost(int port) {
    std::string error;
    g = game::build_game(host.engine, test_options(port), &error);
    EXPECT_TRUE(g) << error;
  }
  plat::Engine& e() { return host.engine; }

  plat::HeadlessHost host;
  std::unique_ptr<game::Game> g;
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { build(free_port()); }

  void build(int port) {
    std::string error;
    g = game::build_game(host.engine, test_options(port), &error);
    ASSERT_TRUE(g) << error;
  }

  plat::Engine& e() { return host.engine; }
  // Starts the game and goes straight to `room` (entered at the end of one frame).
  void enter(int room) {
    e().start();
    e().room_goto(room);
    host.step();
  }
  // A click (press, then release) at (x, y); it counts in the second frame.
  void click(double x, double y) {
    host.input.click(x, y);
    host.step(2);
  }
  template <class T>
  T* first(int type) {
    return dynamic_cast<T*>(e().first(type));
  }
  std::vector<std::string> messages() const { return messages_of(host); }
  int text_inputs() const {
    int n = 0;
    for (const auto& r : host.dialogs.requests()) n += r.kind == "get_string";
    return n;
  }

  plat::HeadlessHost host;
  std::unique_ptr<game::Game> g;
};

}  // namespace game_test
