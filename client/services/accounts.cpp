// Accounts: the three login forms (guest, password, token), the deferred
// login, registration, the account query and the texts of the result codes.
// A password lives in the client state only from its setter to the login that
// hashes it; it is never logged, and it is wiped from memory when dropped.
#include <algorithm>
#include <cmath>

#include "client/client.h"
#include "client/wire/values.h"

namespace kiv {

namespace {

void wipe(std::string& s) { wipe_secret(s); }

std::string unknown_code(double code) { return "Unknown errorcode " + plat::number_text(code); }

// A handle given as a number; one that names no script at all becomes -1.
plat::ScriptHandle handle_of(double h) {
  if (!(h == std::floor(h) && h >= -1000000 && h <= 1000000000)) return -1;
  return static_cast<plat::ScriptHandle>(h);
}

}  // namespace

void Client::kiv_login_set_password(const std::string& password) {
  wipe(accounts.login_password);
  accounts.login_password = password;
}

void Client::kiv_login_execute(const plat::Value& handle) {
  if (handle.is_text()) {
    XServer_error(
        "server_login_execute: Expected the first argument to be a real, but found a string. Please note "
        "there "
        "should be no quotes around the scripts' name.");
    return;
  }
  act.hide_login = 2 * engine_.room_speed;
  act.callbacks.login_finish = handle_of(handle.raw_number());
  XServer_login_execute();
}

// The credentials are used up by a login that went out, and dropped with one
// that cannot go out.
void Client::drop_login_credentials() {
  accounts.login_username.clear();
  wipe(accounts.login_password);
  wipe(accounts.login_token);
}

void Client::XServer_login_execute() {
  accounts.player_isguest = 0;
  if (!kiv_info_isconnected()) {
    kiv_connect();
    if (!conn.connecting) {
      // No connection and none under way: report the failure now (code 24)
      // instead of waiting for a connection that will not come.
      drop_login_credentials();
      XAction(34, 0);
      return;
    }
    XServer_script_push(kDeferredLogin);
    return;
  }
  Accounts& a = accounts;
  plat::Buffer& b = conn.b;
  XServer_preparesend();
  if (!a.login_token.empty()) {
    b.write_u8(2);
    wire::XServer_writestring(b, a.login_username);
    wire::XServer_writestring(b, a.login_token);
  } else if (!a.login_password.empty()) {
    std::optional<PasswordDigests> d = password_digests(a.login_username, a.login_password, a.salts);
    if (!d) {
      XServer_error("kiv_login_execute: the first password salt is not valid base64.");
      drop_login_credentials();
      a.login_error = kLoginNotConnected;
      XAction(34, 0);
      return;
    }
    b.write_u8(1);
    wire::XServer_writestring(b, a.login_username);
    wire::XServer_writestring(b, d->h1);
    b.write_u8(d->length);
    wire::XServer_writestring(b, d->h2);
    wipe(d->h1);
    wipe(d->h2);
  } else {
    b.write_u8(0);
    wire::XServer_writestring(b, a.login_username);
  }
  a.name = a.login_username;
  drop_login_credentials();
  XServer_send(2);
  a.login_in_flight = true;
}

// A deferred login waits for its connection; when the connection is gone
// before the login could go out, the login is reported as failed (code 24)
// and not sent later on some other connection. The same holds for a login
// frame still in the outgoing stream.
void Client::XServer_network_update() {
  // A login frame is dropped with the stream when the connection breaks
  // before it is flushed out: report that one too.
  if (accounts.login_in_flight) {
    if (!conn.connected) {
      accounts.login_in_flight = false;
      XAction(34, 0);
    } else if (conn.send_buffer.tell() == 0) {
      accounts.login_in_flight = false;
    }
  }
  if (conn.connected || conn.connecting) return;
  auto& q = act.socket_script_queue;
  const auto n = std::count(q.begin(), q.end(), kDeferredLogin);
  if (n == 0) return;
  std::erase(q, kDeferredLogin);
  drop_login_credentials();
  for (auto i = n; i > 0; --i) XAction(34, 0);
}

std::string Client::kiv_login_error_tostring(double code) {
  XServer_verify();
  if (code == 0) return "Server is not responding to login request. Please try again.";
  if (code == 1) return "A password is required when logging in to an account!";
  if (code == 2)
    return "You can't login with a password when the account doesn't exists. Please register first!";
  if (code == 3) return "Wrong password!";
  if (code == 4) return "Server full: there's too many people playing!";
  if (code == 5) return "You can't login twice with the same name!";
  if (code == 6) return "You're already logged in! (Please contact the developer)";
  if (code == 7) return "You have been banned from this game! (contact admin/developer for more info)";
  if (code == 8) return "You've been banned from Kivelo Server (For more info, see " + settings.host + ")";
  if (code == 11) return "Username contains invalid characters";
  if (code == 12) return "The username has already been used in the highscores";
  if (code == 13) return "Could not connect to server";
  return unknown_code(code);
}

std::string Client::kiv_register_error_tostring(double code) {
  XServer_verify();
  if (code == 1) return "Registration succesful";
  if (code == 2) return "The passwords aren't the same";
  if (code == 3) return "E-Mail is not valid";
  if (code == 4) return "Username has already been taken";
  if (code == 5) return "E-Mail has already been taken";
  if (code == 6) return "Username needs to be at least 4 characters";
  if (code == 7) return "Password needs to be at least 6 characters";
  if (code == 8) return "Username contains invalid characters";
  if (code == 9) return "You cannot register more than 5 accounts on the same IP-address";
  return unknown_code(code);
}

double Client::kiv_login_player_has_account(const std::string& name) {
  XServer_verify();
  return XServer_login_player_has_account(name);
}

double Client::XServer_login_player_has_account(const std::string& name) {
  if (name.empty()) return 0;
  auto [it, asked_now] = accounts.login_accounts.try_emplace(name, -1);
  if (asked_now) {
    XServer_preparesend();
    wire::XServer_writestring(conn.b, name);
    XServer_send(23);
  }
  return it->second;
}

void Client::kiv_register(const std::string& name, const std::string& password, const std::string& again,
                          const std::string& mail, const plat::Value& handle) {
  if (handle.is_text()) {
    XServer_error("server_register: Got a string as register script, but it should be a real.");
    return;
  }
  act.callbacks.register_finish = handle_of(handle.raw_number());
  XServer_register_execute(name, password, again, mail);
}

void Client::XServer_register_execute(const std::string& name, const std::string& password,
                                      const std::string& again, const std::string& mail) {
  XServer_preparesend();
  plat::Buffer& b = conn.b;
  wire::XServer_writestring(b, name);
  wire::XServer_writestring(b, password);
  wire::XServer_writestring(b, again);
  wire::XServer_writestring(b, mail);
  XServer_send(52);
}

bool Client::XServer_validate_mail(const std::string& text) {
  const size_t at = text.find('@');
  return at != std::string::npos && text.find('.', at) != std::string::npos;
}

bool Client::XServer_validate_name(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
  });
}

}  // namespace kiv
