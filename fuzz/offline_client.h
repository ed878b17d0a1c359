#pragma once
// A set-up client whose sockets are stand-ins: it connects at once and every
// send succeeds, so service bytes can be handed straight to kiv_network. Every
// callback the service's messages can reach is a script that does nothing.
#include <string>
#include <vector>

#include "client/client.h"

inline void set_up_offline(plat::Engine& engine, kiv::Client& c, int controller, int player, int other) {
  c.io.create = [n = 1]() mutable { return n++; };
  c.io.destroy = [](int) {};
  c.io.set_timeout = [](int) {};
  c.io.resolve = [](const std::string& h) { return h; };
  c.io.connect = [](int, const std::string&, int) { return 0; };
  c.io.send = [](int, const uint8_t*, size_t n) { return static_cast<long>(n); };
  c.kiv_init(controller);
  c.kiv_settings(1, 1, player, other);
  const plat::ScriptHandle none = engine.add_script(
      "cb", [](plat::Instance*, const std::vector<plat::Value>&) { return plat::Value(0.0); });
  for (plat::ScriptHandle* h : {&c.act.callbacks.chat_recv, &c.act.callbacks.kick, &c.act.callbacks.login,
                                &c.act.callbacks.logout, &c.act.callbacks.p2p})
    *h = none;
}
