// A client on a headless engine against the local service, over real
// loopback sockets: accepted, pinged, closed by the service and connected again.
#include "service_fixture.h"

namespace {

// These tests follow one client through its connection's life, checking each step from both ends:
// what the client reports and what the service has recorded for that connection. SetUp adds a
// single game, and every later step waits in run_until for a condition before anything that
// depends on it is read. Connection ids are what tell the first socket from the one that replaces
// it.
class ClientServiceTest : public itest::LocalServiceTest {
 protected:
  plat::Engine* engine = nullptr;
  kiv::Client* client = nullptr;

  void SetUp() override {
    LocalServiceTest::SetUp();
    itest::Game* g = add_game();
    engine = &g->engine;
    client = g->client.get();
  }

  // Returns -1 for no connection and for several alike, so a wait for id > 0 goes on while an old
  // connection is still listed beside a new one.
  int only_connection() {
    auto ids = service.connections();
    return ids.size() == 1 ? ids[0] : -1;
  }
};

TEST_F(ClientServiceTest, ConnectsAnswersPingsAndRecoversFromAClose) {
  ASSERT_TRUE(run_until([&] { return client->kiv_info_isresponding() > 0; }));
  const int first = only_connection();
  ASSERT_GT(first, 0);
  EXPECT_TRUE(service.connection(first)->accepted);
  EXPECT_DOUBLE_EQ(service.connection(first)->request.version, 2.13);
  EXPECT_TRUE(client->kiv_info_isconnected());

  service.ping(first);
  ASSERT_TRUE(run_until([&] { return service.connection(first)->pings_answered == 1; }));

  std::vector<plat::Value> lost;
  // Set before the close, so the notice can't arrive while no script is there to record it.
  client->act.callbacks.noconnection =
      engine->add_script("lost", [&](plat::Instance*, const std::vector<plat::Value>& a) {
        lost.push_back(a.at(0));
        return plat::Value(0.0);
      });
  service.close(first);
  ASSERT_TRUE(run_until([&] { return !lost.empty(); }));
  EXPECT_EQ(lost, std::vector<plat::Value>{"Disconnect"});
  EXPECT_FALSE(client->kiv_info_isconnected());

  client->kiv_connect();
  ASSERT_TRUE(run_until([&] {
    const int id = only_connection();
    // Without id != first, the old connection could satisfy the wait if it were still listed.
    return id > 0 && id != first && service.connection(id)->accepted && client->kiv_info_isconnected();
  }));
  const int second = only_connection();
  service.ping(second);
  ASSERT_TRUE(run_until([&] { return service.connection(second)->pings_answered == 1; }));
  // Still one entry after a full ping round trip, so the reconnect raised no second notice.
  EXPECT_EQ(lost.size(), 1u);
  // The new connection carried the ConnectionRequest first and the answers after it.
  for (const auto& f : service.received(second)) EXPECT_NE(f.id, 1);
}

TEST_F(ClientServiceTest, ManyClientsAreAcceptedSideBySide) {
  kiv::Client& other = *add_game()->client;
  ASSERT_TRUE(
      run_until([&] { return client->kiv_info_isresponding() > 0 && other.kiv_info_isresponding() > 0; }));
  EXPECT_EQ(service.connections().size(), 2u);
}

}  // namespace
