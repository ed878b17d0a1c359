#pragma once
// A headless game of 640 by 360 whose controller hosts a client and its
// service windows, connected to the local service over loopback.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/client.h"
#include "fatal_of.h"
#include "loopback.h"
#include "platform/headless/host.h"
#include "tools/local-service/service.h"
#include "windows/windows.h"

namespace wtest {

using win::Windows;
namespace prop = wle::prop;

// Hands the engine's events to the client, as the game's controller does.
struct Controller : plat::Instance {
  kiv::Client* client = nullptr;
  void on_step() override {
    if (client) client->kiv_step();
  }
  void on_draw() override {
    if (client) client->kiv_draw();
  }
  void on_async_networking(const plat::NetEvent& e) override {
    if (client) client->kiv_network(e);
  }
};

// The object that opens the login window; it counts its user events.
struct LoginObject : plat::Instance {
  std::vector<int> events;
  void on_user(int n) override { events.push_back(n); }
};

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.listen(0));
    service.ping_interval_ms = 0;
    service.record_received = true;  // the tests count what the client sent
    const int controller = e().add_object<Controller>("objController", true);
    login_type = e().add_object<LoginObject>("objLogin");
    e().add_room(plat::RoomInfo{"room", 640, 360});
    e().start();
    kiv::ServiceSettings s;
    s.port = s.fallback_port = service.port();
    client = std::make_unique<kiv::Client>(e(), s);
    windows = std::make_unique<Windows>(e(), *client);
    client->kiv_init(controller);
    client->kiv_settings(0, 1, -1, -1);
    static_cast<Controller*>(e().first(controller))->client = client.get();
    ASSERT_TRUE(run_until([&] { return client->kiv_info_isresponding() != 0; }));
  }
  void TearDown() override {
    windows.reset();
    client.reset();
  }

  plat::Engine& e() { return host.engine; }
  Windows& w() { return *windows; }
  wle::Wle& layout() { return windows->wle(); }
  int root(int type) const { return windows->slot(type).root; }
  int el(int type, const std::string& name) { return layout().wle_find(root(type), name); }
  double num(int e, int p) { return layout().num(e, p); }
  std::string text(int e) { return layout().get(e, prop::text).text(); }
  void set_text(int e, const std::string& t) { layout().set(e, prop::text, t); }
  std::vector<double> box(int e) {
    return {num(e, prop::x1), num(e, prop::y1), num(e, prop::x2), num(e, prop::y2)};
  }
  // The box of a window's "window" element, the part its design places.
  std::vector<double> window_box(int type) { return box(el(type, "window")); }

  // One frame of the game, then the service.
  void frame() {
    host.step();
    service.poll();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Frames until the condition holds (bounded); the sleep lets loopback bytes land.
  bool run_until(const std::function<bool()>& done, int limit = 400) {
    return loopback::run_until([&] { frame(); }, done, limit);
  }
  // A press on the middle of an element; the events are handled in that frame.
  void press(int element) {
    ASSERT_NE(element, -1);
    const double x = (num(element, prop::x1) + num(element, prop::x2)) / 2;
    const double y = (num(element, prop::y1) + num(element, prop::y2)) / 2;
    host.input.mouse_move(x, y);
    host.input.click(x, y);
    frames(2);
  }
  // The frames the service received from the client with this message id.
  int sent(uint8_t id) {
    int n = 0;
    for (int c : service.connections())
      for (const auto& f : service.received(c)) n += f.id == id;
    return n;
  }
  LoginObject* login_object() {
    if (!e().first(login_type)) e().create(login_type, 0, 0);
    return static_cast<LoginObject*>(e().first(login_type));
  }

  kiv::local::LocalService service;
  plat::HeadlessHost host;
  std::unique_ptr<kiv::Client> client;
  std::unique_ptr<Windows> windows;
  int login_type = -1;
};

}  // namespace wtest
