/*
 * Puts invisible touch keys over the drawn buttons and turns their presses into chat actions. F1
 * switches the chat on or off, F3 opens a text dialog while it is on, and the dialog's answer
 * comes back later as an event that sends the line.
 */
#include "game/kiv_calls.h"
#include "game/objects.h"
#include "platform/utf8.h"

namespace game {

namespace {
struct TouchKey {
  double x, y, w, h;
  int key;
};
// Left, top, width and height in GUI units. These must match the pictures in on_draw_gui: the
// right key spans x 532 to 616, so its arrow is centred on 574.
constexpr TouchKey kTouchKeys[] = {
    {24, 154, 93, 84, plat::vk_up},     {522, 154, 93, 84, plat::vk_up},  {24, 246, 84, 93, plat::vk_left},
    {532, 246, 84, 93, plat::vk_right}, {226, 282, 190, 69, plat::vk_f1}, {226, 154, 190, 69, plat::vk_f3},
};
constexpr size_t kMaxChatLine = 49;
}  // namespace

void ObjController::on_create() {
  for (const TouchKey& k : kTouchKeys)
    keys_.push_back(engine().input().virtual_key_add(k.x, k.y, k.w, k.h, k.key));
  Chat = 0;
  kiv_calls::chat_bind_pos(game.client.get(), 24, 16, 616, 140);
  kiv_calls::chat_set_font(game.client.get(), fnt::Chat);
  Message = -4;
}

// The keys belong to the room: leaving or restarting must not leave them behind.
void ObjController::release_keys() {
  for (int k : keys_) engine().input().virtual_key_delete(k);
  keys_.clear();
}

void ObjController::on_key_press(int key) {
  if (key == plat::vk_f1) Chat = Chat == 1 ? 0 : 1;
  if (key == plat::vk_f3 && Chat == 1)
    Message = engine().dialogs().get_string("Enter Your Message (Max 49 Characters)", "");
}

void ObjController::on_async_dialog(const plat::DialogResult& r) {
  // Only the answer to the dialog opened last counts; a cancelled or empty one sends nothing.
  if (r.id != Message || !r.status || r.result.empty()) return;
  std::string line = plat::utf8_prefix(r.result, kMaxChatLine);
  kiv::Client* c = game.client.get();
  kiv_calls::chat(c, line, name_colour(kiv_calls::self_name(c)));
}

void ObjController::on_draw_gui() {
  plat::Draw& d = engine().draw();
  // The GUI is flat, so 3D is off while it is drawn and back on at the end.
  d.set_3d(false);
  auto arrow = [&](double x, double y, double angle) {
    d.sprite_ext(spr::Controller, 0, x, y, 1, 1, angle, plat::c_white, 1);
  };
  arrow(574, 293, 0);
  arrow(66, 293, 180);
  arrow(70, 196, 90);
  arrow(568, 196, 90);
  // Chat doubles as the frame number: 0 off, 1 on.
  d.sprite(spr::Chat, Chat, 226, 282);
  if (Chat == 1) d.sprite(spr::Send, 0, 226, 154);
  kiv_calls::chat_toggle(game.client.get(), Chat);
  kiv_calls::chat_draw(game.client.get());
  d.set_3d(true);
}

}  // namespace game
