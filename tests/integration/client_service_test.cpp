// A client on a headless engine against the local service, over real
// loopback sockets: accepted, pinged, closed by the service and connected again.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "client/client.h"
#include "platform/headless/host.h"
#include "tools/local-service/service.h"

namespace {

struct Controller : plat::Instance {
  kiv::Client* client = nullptr;
  void on_step() override {
    if (client) client->kiv_step();
  }
  void on_async_networking(const plat::NetEvent& e) override {
    if (client) client->kiv_network(e);
  }
};

class ClientServiceTest : public testing::Test {
 protected:
  kiv::local::LocalService service;
  plat::HeadlessHost host;
  std::unique_ptr<kiv::Client> client;

  void SetUp() override {
    ASSERT_TRUE(service.listen(0));
    service.ping_interval_ms = 0;  // pings by hand
    const int type = host.engine.add_object<Controller>("objController", true);
    host.engine.add_room(plat::RoomInfo{});
    host.engine.start();
    kiv::ServiceSettings s;
    s.port = service.port();
    s.fallback_port = service.port();
    client = std::make_unique<kiv::Client>(host.engine, s);
    client->kiv_init(type);
    client->kiv_settings(1, 1, -1, -1);
    static_cast<Controller*>(host.engine.first(type))->client = client.get();
  }

  // Steps client and service in turn until the condition holds (bounded).
  bool run_until(const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
      host.step();
      service.poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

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
  client->act.callbacks.noconnection =
      host.engine.add_script("lost", [&](plat::Instance*, const std::vector<plat::Value>& a) {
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
    return id > 0 && id != first && service.connection(id)->accepted && client->kiv_info_isconnected();
  }));
  const int second = only_connection();
  service.ping(second);
  ASSERT_TRUE(run_until([&] { return service.connection(second)->pings_answered == 1; }));
  EXPECT_EQ(lost.size(), 1u);
  // The new connection carried the ConnectionRequest first and the answers after it.
  for (const auto& f : service.received(second)) EXPECT_NE(f.id, 1);
}

TEST_F(ClientServiceTest, ManyClientsAreAcceptedSideBySide) {
  plat::HeadlessHost second_host;
  const int type = second_host.engine.add_object<Controller>("objController", true);
  second_host.engine.add_room(plat::RoomInfo{});
  second_host.engine.start();
  kiv::ServiceSettings s;
  s.port = service.port();
  kiv::Client other(second_host.engine, s);
  other.kiv_init(type);
  other.kiv_settings(1, 1, -1, -1);
  static_cast<Controller*>(second_host.engine.first(type))->client = &other;
  ASSERT_TRUE(run_until([&] {
    second_host.step();
    return client->kiv_info_isresponding() > 0 && other.kiv_info_isresponding() > 0;
  }));
  EXPECT_EQ(service.connections().size(), 2u);
}

}  // namespace
