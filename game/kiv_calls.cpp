/*
 * Forwards each call to the client or the window layer if the pointer is set, and otherwise does
 * nothing or returns an empty value. Callers can thus pass Game's pointers without testing them
 * first.
 */
#include "game/kiv_calls.h"

namespace game::kiv_calls {

void chat_bind_pos(kiv::Client* c, double x1, double y1, double x2, double y2) {
  if (c) c->kiv_chat_bind_pos(x1, y1, x2, y2);
}

void chat_set_font(kiv::Client* c, int font) {
  if (c) c->kiv_chat_set_font(font);
}

void chat_toggle(kiv::Client* c, double flag) {
  if (c) c->kiv_chat_toggle(flag);
}

void chat_draw(kiv::Client* c) {
  if (c) c->kiv_chat_draw();
}

void chat(kiv::Client* c, const std::string& text, double colour) {
  if (c) c->kiv_chat(text, colour);
}

void login_set_username(kiv::Client* c, const std::string& name) {
  if (c) c->kiv_login_set_username(name);
}

// With no client the script is not started from here, so a caller must not count on a result code.
void login_execute(kiv::Client* c, int script) {
  if (c) c->kiv_login_execute(script);
}

void self_set(kiv::Client* c, const std::string& name, const plat::Value& v) {
  if (c) c->kiv_self_set(name, v);
}

std::string self_name(kiv::Client* c) { return c ? c->kiv_self_name() : ""; }

plat::Value other_get(kiv::Client* c, double player_id, const std::string& name) {
  // The 0 for a missing client looks the same as a stored 0.
  return c ? c->kiv_other_get(player_id, name) : plat::Value(0.0);
}

// The windows are tested apart from the client because KIV's game-end event drops them while the
// client stays.
void show_login(win::Windows* w, int login_instance) {
  if (w) w->kiv_show_login(login_instance);
}

void show_keyboard(win::Windows* w) {
  if (w) w->kiv_show_keyboard();
}

void show_toggle_keyboard(win::Windows* w, double flag) {
  if (w) w->kiv_show_toggle_keyboard(flag);
}

}  // namespace game::kiv_calls
