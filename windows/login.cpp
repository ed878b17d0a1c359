// The login and registration windows: showing them, the account probe that
// switches the login window between account and guest mode, the login and
// registration actions and their results.
#include "client/services/crypto.h"
#include "windows/windows.h"

namespace win {

namespace {

constexpr double kWindowHandler = -5;  // results come back to the callbacks below

// The registration box a result code is about, or "" for none.
std::string_view register_box(double code) {
  if (code == 4 || code == 6) return "register.username";
  if (code == 7) return "register.password";
  if (code == 2) return "register.password-again";
  if (code == 3 || code == 5) return "register.mail";
  return "";
}

}  // namespace

void Windows::kiv_show_login(int caller) {
  const int root = ensure_loaded(wt_login);
  if (root < 0) return;
  wle_.wle_show(root);
  wle_.wle_textbox_select_all(find(wt_login, "login.username"));
  acc_.from_object = caller;
  set_open(wt_login, true);
}

void Windows::kiv_show_register() {
  const int root = ensure_loaded(wt_register);
  if (root < 0) return;
  wle_.wle_show(root);
  wle_.wle_textbox_select_all(find(wt_register, "register.username"));
  set_open(wt_register, true);
}

void Windows::account_probe() {
  if (acc_.username_get.empty()) return;
  const double a = client_.kiv_login_player_has_account(acc_.username_get);
  if (a == -1) return;  // asked; the answer comes later
  const int guest = find(wt_login, "login.guest");
  const int password = find(wt_login, "login.password");
  if (guest == -1 || password == -1 || wle_.num(guest, wle::prop::tween) != 0 ||
      wle_.num(password, wle::prop::tween) != 0)
    return;  // again next frame
  const bool account_mode = a != 0 || !allow_guest_;
  wle_.wle_perform(slots_[wt_login].root, account_mode ? wle::prop::on_unspecial : wle::prop::on_special,
                   true);
  acc_.username_get.clear();
  // The answer re-enables the button, but never under a login that waits for its result.
  if (!acc_.login_waiting) acc_.isloggingin = false;
}

void Windows::XHandler_login() {
  if (acc_.isloggingin) return;
  acc_.isloggingin = true;
  const int user = find(wt_login, "login.username");
  const int pass = find(wt_login, "login.password");
  if (const int error = find(wt_login, "login.error"); error != -1) wle_.set(error, wle::prop::text, "");
  if (user == -1 || pass == -1) return;
  const std::string name = text_of(user);
  const double a = client_.kiv_login_player_has_account(name);
  if (a == -1) return;  // the probe's answer frees the button
  client_.kiv_login_set_username(name);
  if (a != 0) {
    std::string password = text_of(pass);
    client_.kiv_login_set_password(password);
    kiv::wipe_secret(password);
  }
  if (a != 0 || allow_guest_) {
    acc_.login_waiting = true;
    client_.kiv_login_execute(kWindowHandler);
  } else {
    XKiv_login_error("You must login with an account.", true);
  }
}

void Windows::XHandler_login_callback(double code) {
  acc_.isloggingin = false;
  acc_.login_waiting = false;
  if (code == 0) {
    wle_.wle_close(slots_[wt_login].root);
    return;
  }
  XKiv_login_error(client_.kiv_login_error_tostring(code), code == 1 || code == 3);
}

void Windows::XKiv_login_error(const std::string& text, bool select_password) {
  const int error = find(wt_login, "login.error");
  if (error != -1)
    set_text(error, text);
  else
    engine_.log().message("Could not find login.error element");
  wle_.wle_textbox_select_all(find(wt_login, select_password ? "login.password" : "login.username"));
  wle_.wle_perform(slots_[wt_login].root, wle::prop::on_error, true);
}

void Windows::XHandler_register() {
  if (acc_.isregistering) return;
  acc_.isregistering = true;
  const int user = find(wt_register, "register.username");
  const int pass = find(wt_register, "register.password");
  const int again = find(wt_register, "register.password-again");
  const int mail = find(wt_register, "register.mail");
  if (user == -1 || pass == -1 || again == -1 || mail == -1) return;
  acc_.username = text_of(user);
  std::string password = text_of(pass), repeated = text_of(again);
  client_.kiv_register(acc_.username, password, repeated, text_of(mail), kWindowHandler);
  // Only the login that follows a registration from the login window needs the password.
  if (acc_.from_ls) acc_.password = password;
  kiv::wipe_secret(password);
  kiv::wipe_secret(repeated);
}

void Windows::XHandler_register_callback(double code) {
  acc_.isregistering = false;
  std::string username = acc_.username, password = acc_.password;
  acc_.username.clear();
  kiv::wipe_secret(acc_.password);
  if (code == 1) {
    wle_.wle_close(slots_[wt_register].root);
    if (acc_.from_ls) {
      wle_.wle_perform(slots_[wt_login].root, wle::prop::on_unextrawindow, true);
      set_text(find(wt_login, "login.username"), username);
      set_text(find(wt_login, "login.password"), password);
      acc_.username_get = username;
      // The name has an account now: the login that follows is an account login.
      if (!username.empty()) client_.accounts.login_accounts[username] = 1;
      XHandler_login();
      engine_.input().keyboard_string().clear();
    } else {
      kiv_show_message(constant_text("@txt_registration_complete"));
    }
    kiv::wipe_secret(password);
    return;
  }
  kiv::wipe_secret(password);
  const int error = find(wt_register, "register.error");
  if (error == -1) {
    engine_.log().fatal("register.error element not found");
    return;
  }
  set_text(error, client_.kiv_register_error_tostring(code));
  const std::string_view box = register_box(code);
  if (!box.empty()) wle_.wle_textbox_select_all(find(wt_register, box));
  wle_.wle_perform(slots_[wt_register].root, wle::prop::on_error, true);
}

}  // namespace win
