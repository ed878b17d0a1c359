// The frame tick, the draw pass and the controller that receives every UI
// event of every window.
#include <algorithm>

#include "windows/windows.h"

namespace win {

namespace {

// The windows ticked after the keyboard, the message and the account probe, in order.
constexpr int kTickOrder[] = {wt_login,  wt_register,     wt_friends,  wt_statistics,
                              wt_update, wt_achievements, wt_highscore};
// Drawing order: later windows cover earlier ones, the keyboard all of them.
constexpr int kDrawOrder[] = {wt_login,   wt_register, wt_highscore, wt_achievements, wt_statistics,
                              wt_friends, wt_update,   wt_message,   wt_keyboard};

// Close arrows and the window each closes.
struct CloseArrow {
  std::string_view name;
  int type;
};
constexpr CloseArrow kCloseArrows[] = {
    {"highscore.close", wt_highscore},
    {"highscores.close", wt_highscore},
    {"achievements.close", wt_achievements},
    {"friends.close", wt_friends},
    {"statistics.close", wt_statistics},
    {"message.close", wt_message},
    {"login.close", wt_login},
    {"register.close", wt_register},
};

}  // namespace

void Windows::tick(int type, double x1, double y1, double x2, double y2) {
  if (slots_[type].open) wle_.wle_tick(slots_[type].root, x1, y1, x2, y2);
}

void Windows::XWindow_totalstep() {
  const double room_w = engine_.room_width(), room_h = engine_.room_height();
  double x1 = box_.x1, y1 = box_.y1;
  double x2 = box_.x2 == -1 ? room_w : box_.x2;
  double y2 = box_.y2 == -1 ? room_h : box_.y2;
  wle::InputState& in = wle_.input_state();
  in.focus_scroll *= 0.95;

  // The keyboard has the whole box; every window after it lies above it.
  tick(wt_keyboard, x1, y1, x2, y2);
  if (slots_[wt_keyboard].open) {
    const int w = find(wt_keyboard, "window");
    if (w != -1) y2 = std::min(room_h, wle_.num(w, wle::prop::y1));
  }
  tick(wt_message, x1, y1, x2, y2);
  if (slots_[wt_message].open) message_timer();

  // A focused box above the room pulls the remaining windows down.
  y1 -= 2 * in.focus_scroll;
  account_probe();
  for (int type : kTickOrder) tick(type, x1, y1, x2, y2);

  // The head leaves the queue before its reaction runs: a reaction that
  // destroys elements drops their waiting events, never the next one.
  while (!wle_.wle_event_empty()) {
    const int e = wle_.wle_event_element();
    const std::string name = wle_.wle_event_name();
    wle_.wle_event_dequeue();
    XHandler(e, name);
  }
}

void Windows::XWindow_totaldraw() {
  // Windows lie over the screen. In a room drawn in 3D the rest of the
  // scene, and the GUI layer, would cover them: there they are drawn flat
  // once the frame's GUI pass is done, and the 3D state is left as it was.
  plat::Draw& d = wle_.engine().draw();
  if (d.in_3d() && !drawing_over_) {
    wle_.engine().draw_over_gui([this] {
      drawing_over_ = true;
      XWindow_totaldraw();
      drawing_over_ = false;
    });
    return;
  }
  const bool was_3d = d.in_3d();
  if (was_3d) d.set_3d(false);
  for (int type : kDrawOrder)
    if (slots_[type].open) wle_.wle_draw(slots_[type].root, 1, true);
  if (was_3d) d.set_3d(true);
}

void Windows::XHandler(int e, const std::string& event) {
  if (!wle_.live(e)) return;
  if (event == "!tween") {
    if (wle_.int_of(e, wle::prop::last_perform) != wle::prop::on_close) return;
    for (int type = 0; type < kWindowTypes; ++type)
      if (slots_[type].root == e) close_ended(type);
    return;
  }
  const plat::Value& n = wle_.get(e, wle::prop::name);
  const std::string name = n.is_text() ? n.raw_text() : n.text();
  if (event == "mouse-press") {
    for (const CloseArrow& a : kCloseArrows) {
      if (name != a.name) continue;
      wle_.wle_close(slots_[a.type].root);
      if (a.type == wt_register && acc_.from_ls) {
        acc_.from_ls = false;
        wle_.wle_perform(slots_[wt_login].root, wle::prop::on_unextrawindow, true);
      }
      return;
    }
    if (name == "login.login") return XHandler_login();
    if (name == "login.register") {
      wle_.wle_perform(slots_[wt_login].root, wle::prop::on_extrawindow, true);
      kiv_show_register();
      acc_.from_ls = true;
      wle_.input_state().focused = -1;
      return;
    }
    if (name == "register.register") return XHandler_register();
    keyboard_press(name, e);
    return;
  }
  if (event == "submit") {
    if (name == "login.username" || name == "login.password") return XHandler_login();
    if (name == "register.username" || name == "register.mail" || name == "register.password" ||
        name == "register.password-again")
      return XHandler_register();
    return;
  }
  if (event == "keypress") {
    if (name == "login.username") acc_.username_get = text_of(e);
    if (slots_[wt_login].open) wle_.wle_perform(slots_[wt_login].root, wle::prop::on_unerror, true);
    if (slots_[wt_register].open) wle_.wle_perform(slots_[wt_register].root, wle::prop::on_unerror, true);
  }
}

// The close tween of a window's root has ended.
void Windows::close_ended(int type) {
  if (type == wt_message && !messages_.empty()) {
    const std::string next = messages_.front();
    messages_.pop_front();
    show_notice(next);
    return;
  }
  set_open(type, false);
  if (type != wt_login) return;
  acc_.from_ls = false;
  if (plat::Instance* obj = engine_.find(acc_.from_object); obj && !obj->destroyed())
    engine_.event_user(obj, client_.kiv_info_isloggedin() == 1 ? 15 : 14);
}

}  // namespace win
