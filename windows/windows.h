#pragma once
// The service windows: the package's nine built-in windows (login,
// registration, the four lists, update, message and on-screen keyboard) and
// their controller. One object holds the layout engine and every window's
// state and offers the `kiv_show_` scripts, the frame tick and draw pass
// (`XWindow_`) and the controller (`XHandler`) as methods. The client reaches
// it only through its window hooks, which the constructor attaches.
#include <array>
#include <deque>
#include <string>
#include <string_view>

#include "client/client.h"
#include "layout/wle.h"
#include "platform/engine.h"
#include "platform/value.h"

namespace win {

// WindowTypes: the number of each built-in window.
enum WindowType : int {
  wt_highscore = 0,
  wt_achievements = 1,
  wt_statistics = 2,
  wt_update = 3,
  wt_friends = 4,
  wt_register = 5,
  wt_login = 6,
  wt_message = 7,
  wt_keyboard = 8,
};
inline constexpr int kWindowTypes = 9;

// One per WindowType: the loaded tree's root (-1 until a document is loaded)
// and whether the window is open (ticked and drawn, closing included).
struct WindowSlot {
  int root = -1;
  bool open = false;
};

// The window box in room units; -1 as x2 or y2 is the room's width or height.
struct WindowBox {
  double x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};

// The login and registration windows.
struct AccountWindows {
  bool isloggingin = false;    // `__xls_isloggingin`
  bool login_waiting = false;  // a login of the window waits for its result
  std::string username_get;    // `__xls_username_get`: the name the account probe asks about
  int from_object = -1;        // `__xls_from_object`: the LoginObject's instance id
  bool from_ls = false;        // `__xrs_from_ls`: registration opened from the login window
  bool isregistering = false;  // `__xrs_isregistering`
  std::string username;        // `__xrs_username`
  std::string password;        // `__xrs_password`; only while a registration from the login window waits
};

// Notices waiting for the message window; the newest are kept.
inline constexpr size_t kMessageQueueLimit = 100;

struct WindowSettings {
  // The host of the service's web site, named in the terms-of-use text.
  std::string site_host = "www.example.com";
  // The default with KIVELO_WEB_HOST applied.
  static WindowSettings from_environment();
};

class Windows {
 public:
  Windows(plat::Engine& engine, kiv::Client& client,
          const WindowSettings& settings = WindowSettings::from_environment());
  // Detaches the client's hooks: a dropped window layer is never called.
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  wle::Wle& wle() { return wle_; }
  const WindowSlot& slot(int type) const { return slots_[type]; }
  const WindowBox& box() const { return box_; }
  const AccountWindows& accounts() const { return acc_; }
  const std::deque<std::string>& message_queue() const { return messages_; }
  double message_waittime() const { return waittime_; }
  bool keyboard_shift() const { return shift_; }
  bool allow_guest() const { return allow_guest_; }

  // Starts the layout engine and sets every window field to its start value.
  void start();

  // ---- Registry and configuration -------------------------------------------
  void kiv_show_replace(double type, std::string_view document);
  double kiv_show_isopen(double type);
  void kiv_show_set_position(double x1, double y1, double x2, double y2) { box_ = {x1, y1, x2, y2}; }
  void kiv_show_set_constant(const plat::Value& name, const plat::Value& value) {
    wle_.wle_set_constant(name, value);
  }
  void kiv_show_set_fonts(double title, double text, double small) {
    wle_.window_fonts() = {int_of(title), int_of(text), int_of(small)};
  }
  void kiv_show_toggle_keyboard(const plat::Value& flag) {
    wle_.input_state().keyboard_on_focus = flag.truth();
  }
  void kiv_show_set_allowguest(const plat::Value& flag);

  // ---- Frame tick, draw pass and controller --------------------------------
  // Whether (x, y), in room units, lies on an open window (its panel, or its
  // overlay while that darkens the room): a press there is the window's, not
  // the room's.
  bool covers(double x, double y) const;
  void XWindow_totalstep();
  void XWindow_totaldraw();
  void XHandler(int element, const std::string& event);

  // ---- Login and registration ----------------------------------------------
  // `caller` is the instance id of the LoginObject (the object that opens the window).
  void kiv_show_login(int caller);
  void kiv_show_register();
  void XHandler_login();
  void XHandler_register();
  void XHandler_login_callback(double code);
  void XHandler_register_callback(double code);
  void XKiv_login_error(const std::string& text, bool select_password);

  // ---- List windows --------------------------------------------------------
  void kiv_show_highscore(double list);
  void kiv_show_achievements();
  void kiv_show_statistics();
  void kiv_show_friends();

  // ---- Message, keyboard and update ----------------------------------------
  void kiv_show_message(const plat::Value& text);
  void kiv_show_keyboard();
  void kiv_show_update();

 private:
  static int int_of(double v) { return plat::to_int(v); }
  static bool known(double type) {
    return type >= 0 && type < kWindowTypes && type == static_cast<int>(type);
  }
  // Lazy loading: the built-in document of the type, unless one is loaded.
  int ensure_loaded(int type);
  void set_open(int type, bool open);
  int find(int type, std::string_view name) const { return wle_.wle_find(slots_[type].root, name); }
  std::string text_of(int e) const { return e < 0 ? std::string() : wle_.get(e, wle::prop::text).text(); }
  void set_text(int e, const std::string& text);
  // The text of a global constant such as "@txt_online".
  std::string constant_text(std::string_view ref) {
    return wle_.wle_parse_value(ref, wle_.global_constants()).text();
  }
  void close_ended(int type);
  bool text_box_stays_open();
  void account_probe();
  void tick(int type, double x1, double y1, double x2, double y2, bool covered);
  bool inside(int e, double x, double y) const;
  double window_height(int type) const;
  double reach_below(int type, double top, double bottom);
  // The keyboard's and the message window's controls.
  bool keyboard_press(const std::string& name, int element);
  void show_shift_look();
  void show_notice(const std::string& text);
  void message_timer();
  // The list windows: fills the container and shows the window.
  void show_list(int type, std::string_view container, const std::string& missing, const std::string& rows);

  plat::Engine& engine_;
  kiv::Client& client_;
  wle::Wle wle_;
  std::array<WindowSlot, kWindowTypes> slots_{};
  WindowBox box_;
  bool allow_guest_ = true;  // `__ls_allow_guest`
  AccountWindows acc_;
  std::deque<std::string> messages_;  // `__xmessage_queue`, oldest first
  bool drawing_over_ = false;         // the windows are being drawn after the GUI pass
  bool draw_queued_ = false;          // the drawing after this frame's GUI pass is asked for
  double waittime_ = 0;               // `__xms_waittime`, frames
  bool shift_ = false;                // `__xkb_shift`
};

// A text written into a markup fragment so that the parser gives it back.
std::string escape_markup_text(std::string_view text);

}  // namespace win
