#include "game/kiv_calls.h"

namespace game::kiv_calls {

void init(kiv::Client* c, int controller_type) {
  if (c) c->kiv_init(controller_type);
}

void settings(kiv::Client* c, double simple, double version, int player_type, int other_type) {
  if (c) c->kiv_settings(simple, version, player_type, other_type);
}

void step(kiv::Client* c) {
  if (c) c->kiv_step();
}

void network(kiv::Client* c, const plat::NetEvent& e) {
  if (c) c->kiv_network(e);
}

void logout(kiv::Client* c) {
  if (c) c->kiv_logout();
}

void close_connection(kiv::Client* c) {
  if (!c || c->conn.socket < 0) return;
  c->io.destroy(c->conn.socket);
  c->conn.socket = -1;
  c->conn.connected = c->conn.connecting = false;
}

void draw(kiv::Client*) {}  // client script not available yet

void chat_bind_pos(kiv::Client*, double, double, double, double) {}  // client script not available yet
void chat_set_font(kiv::Client*, int) {}                             // client script not available yet
void chat_toggle(kiv::Client*, double) {}                            // client script not available yet
void chat_draw(kiv::Client*) {}                                      // client script not available yet
void chat(kiv::Client*, const std::string&, double) {}               // client script not available yet

void login_set_username(kiv::Client*, const std::string&) {}  // client script not available yet
void login_execute(kiv::Client*, int) {}                      // client script not available yet

void self_set(kiv::Client*, const std::string&, const plat::Value&) {}  // client script not available yet
std::string self_name(kiv::Client*) { return ""; }                      // client script not available yet
plat::Value other_get(kiv::Client*, double, const std::string&) {
  return 0.0;  // client script not available yet
}
std::string other_get_string(kiv::Client*, double, const std::string&) {
  return "";  // client script not available yet
}

void show_login(kiv::Client*, int) {}               // client script not available yet
void show_keyboard(kiv::Client*) {}                 // client script not available yet
void show_toggle_keyboard(kiv::Client*, double) {}  // client script not available yet

}  // namespace game::kiv_calls
