#pragma once
// Every call the game makes into the multiplayer client, one function per
// client script. A null client (no KIV instance yet) makes every call a no-op
// with a neutral result.
#include <string>

#include "client/client.h"
#include "platform/value.h"
#include "windows/windows.h"

namespace game::kiv_calls {

void chat_bind_pos(kiv::Client* c, double x1, double y1, double x2, double y2);
void chat_set_font(kiv::Client* c, int font);
void chat_toggle(kiv::Client* c, double flag);
void chat_draw(kiv::Client* c);
void chat(kiv::Client* c, const std::string& text, double colour);

void login_set_username(kiv::Client* c, const std::string& name);
void login_execute(kiv::Client* c, int script);

void self_set(kiv::Client* c, const std::string& name, const plat::Value& v);
std::string self_name(kiv::Client* c);
plat::Value other_get(kiv::Client* c, double player_id, const std::string& name);

// The service windows; a null window layer makes these no-ops too.
void show_login(win::Windows* w, int login_instance);
void show_keyboard(win::Windows* w);
void show_toggle_keyboard(win::Windows* w, double flag);

}  // namespace game::kiv_calls
