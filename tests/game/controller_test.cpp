// The controller against a plain listening socket: a restart must log out and
// close the old connection before the new controller connects.
#include <fcntl.h>
#include <poll.h>

#include "game_fixture.h"

namespace game_test {
namespace {

class ControllerTest : public GameTest {
 protected:
  void SetUp() override {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener_, 4), 0);
    socklen_t n = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    build(ntohs(a.sin_port));
  }
  void TearDown() override {
    for (int fd : accepted_) ::close(fd);
    ::close(listener_);
  }
  // The next connection waiting at the listener, or -1 within a second.
  int accept_one() {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 1000) != 1) return -1;
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd >= 0) accepted_.push_back(fd);
    return fd;
  }
  // Reads until the peer closes (true) or nothing more comes within a second.
  bool closed_by_peer(int fd) {
    char buf[4096];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 1000) != 1) return false;
      ssize_t r = ::recv(fd, buf, sizeof buf, 0);
      if (r <= 0) return r == 0;
    }
  }
  int listener_ = -1;
  std::vector<int> accepted_;
};

TEST_F(ControllerTest, RestartClosesTheOldConnectionBeforeConnectingAgain) {
  e().start();
  host.step(3);
  int first = accept_one();
  ASSERT_GE(first, 0) << "the controller connects at start-up";
  kiv::Client* before = g->client.get();

  host.input.tap(plat::vk_f2);
  host.step(2);
  EXPECT_NE(g->client.get(), before) << "the new controller has its own client";
  EXPECT_TRUE(closed_by_peer(first)) << "the old connection stays open after a restart";
  EXPECT_GE(accept_one(), 0) << "the new controller connects";
  EXPECT_EQ(e().count(g->type.KIV), 1);
}

}  // namespace
}  // namespace game_test
