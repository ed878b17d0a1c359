// The frame tick, the draw pass and the controller that receives every UI
// event of every window.
#include <algorithm>
#include <array>
#include <string_view>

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

// A window beneath the keyboard's panel does not see a mouse that is over
// the panel: neither a press nor a hover reaches it.
void Windows::tick(int type, double x1, double y1, double x2, double y2, bool covered) {
  if (!slots_[type].open) return;
  if (!covered) {
    wle_.wle_tick(slots_[type].root, x1, y1, x2, y2);
    return;
  }
  constexpr double kAway = -1e9;  // far off the room: nothing is under it
  wle_.wle_tick(slots_[type].root, x1, y1, x2, y2, kAway, kAway);
}

bool Windows::inside(int e, double x, double y) const {
  return x >= wle_.num(e, wle::prop::x1) && x <= wle_.num(e, wle::prop::x2) &&
         y >= wle_.num(e, wle::prop::y1) && y <= wle_.num(e, wle::prop::y2);
}

bool Windows::covers(double x, double y) const {
  for (int type = 0; type < kWindowTypes; ++type) {
    if (!slots_[type].open) continue;
    // The window's panel, and the overlay around it while it darkens the room.
    const int root = slots_[type].root, w = find(type, "window");
    if (w != -1 && inside(w, x, y)) return true;
    const double shade = wle_.num(root, wle::prop::alpha) * wle_.num(root, wle::prop::background_alpha);
    if (shade > 0.01 && inside(root, x, y)) return true;
  }
  return false;
}

// The height a window's "window" element takes (its margins included), or 0.
double Windows::window_height(int type) const {
  const int w = find(type, "window");
  if (w == -1) return 0;
  // While it tweens, the state it tweens to has the measure that lasts.
  const int to = wle_.int_of(w, wle::prop::tween_to);
  const int m = wle_.num(w, wle::prop::tween) != 0 && wle_.live(to) ? to : w;
  return wle_.num(m, wle::prop::render_min_height) + wle_.num(w, wle::prop::margin_top) +
         wle_.num(w, wle::prop::margin_bottom);
}

// How far below `bottom` the focused box and the error text of a window
// would reach with its top at `top` (as laid out, the window moves whole).
double Windows::reach_below(int type, double top, double bottom) {
  const int w = find(type, "window");
  if (w == -1) return 0;
  auto reach = [&](int e) { return top + wle_.num(e, wle::prop::y2) - wle_.num(w, wle::prop::y1) - bottom; };
  double r = 0;
  const int focused = wle_.input_state().focused;
  for (int e : wle_.cache(slots_[type].root).ids)
    if (e == focused) r = std::max(r, reach(e));
  for (std::string_view name : {"login.error", "register.error"})
    if (const int e = wle_.wle_find(w, name); e != -1 && wle_.num(e, wle::prop::alpha) > 0)
      r = std::max(r, reach(e));
  return r;
}

void Windows::XWindow_totalstep() {
  const double room_w = engine_.room_width(), room_h = engine_.room_height();
  double x1 = box_.x1, y1 = box_.y1;
  double x2 = box_.x2 == -1 ? room_w : box_.x2;
  double y2 = box_.y2 == -1 ? room_h : box_.y2;
  wle::InputState& in = wle_.input_state();
  in.focus_scroll *= 0.95;

  // The keyboard has the whole box; every window after it lies above it, and
  // a mouse over its panel is the keyboard's alone.
  tick(wt_keyboard, x1, y1, x2, y2, false);
  bool covered = false, above_keyboard = false;
  if (slots_[wt_keyboard].open) {
    const int w = find(wt_keyboard, "window");
    if (w != -1) {
      y2 = std::min(room_h, wle_.num(w, wle::prop::y1));
      above_keyboard = true;
      covered = inside(w, engine_.mouse_x(), engine_.mouse_y());
    }
  }
  tick(wt_message, x1, y1, x2, y2, covered);
  if (slots_[wt_message].open) message_timer();

  // A focused box above the room pulls the remaining windows down.
  y1 -= 2 * in.focus_scroll;
  account_probe();
  for (int type : kTickOrder) {
    if (!above_keyboard) {
      tick(type, x1, y1, x2, y2, covered);
      continue;
    }
    // A window too tall for the room above the keyboard keeps its top, with
    // its title bar and close arrow, in view and its foot goes under the
    // keyboard; it rises only as far as its focused box and its error text
    // need to end above the keyboard.
    auto place = [&](double h) {
      const double top = h > y2 - y1 ? y1 - std::min(h - (y2 - y1), reach_below(type, y1, y2)) : y1;
      return std::array<double, 4>{x1, top, x2, std::max(y2, top + h)};
    };
    const double h = window_height(type);
    const auto b = place(h);
    tick(type, b[0], b[1], b[2], b[3], covered);
    // Centred in a box made for its height before this tick, a window whose
    // height changed in it (a box tweening in or out) would stand off its top.
    if (const double now = window_height(type); slots_[type].open && now != h) {
      const auto again = place(now);
      wle_.wle_position(slots_[type].root, again[0], again[1], again[2], again[3]);
    }
  }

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
  // Windows lie over the whole room: drawn in a draw event, the room objects
  // drawn after the controller (a 3D scene among them) and the GUI layer
  // would cover them. Asked for there, they are drawn flat once the frame's
  // GUI pass is done, once a frame however many views ask, and the 3D state
  // is left as it was.
  plat::Draw& d = engine_.draw();
  if (!drawing_over_ && engine_.event().type == plat::kEvDraw) {
    if (!draw_queued_) {
      draw_queued_ = true;
      engine_.draw_over_gui([this] {
        draw_queued_ = false;
        drawing_over_ = true;
        XWindow_totaldraw();
        drawing_over_ = false;
      });
    }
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

// Whether a window that is open and not closing holds a text box.
bool Windows::text_box_stays_open() {
  for (int type = 0; type < kWindowTypes; ++type) {
    const int root = slots_[type].root;
    if (type == wt_keyboard || !slots_[type].open ||
        wle_.int_of(root, wle::prop::last_perform) == wle::prop::on_close)
      continue;
    for (int e : wle_.cache(root).ids)
      if (wle_.live(e) && wle_.int_of(e, wle::prop::element_type) == wle::type::textbox) return true;
  }
  return false;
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
  // The keyboard came for the login; with nothing left to type into it goes
  // too, so the next screens start with their own controls free.
  if (slots_[wt_keyboard].open && !text_box_stays_open()) {
    wle_.wle_close(slots_[wt_keyboard].root);
    wle_.input_state().focused = -1;
  }
  if (plat::Instance* obj = engine_.find(acc_.from_object); obj && !obj->destroyed())
    engine_.event_user(obj, client_.kiv_info_isloggedin() == 1 ? 15 : 14);
}

}  // namespace win
