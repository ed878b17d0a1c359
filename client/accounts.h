#pragma once
// Login, registration and the own identity.
#include <string>
#include <unordered_map>

#include "client/services/crypto.h"
#include "client/wire/caches.h"

namespace kiv {

// The login result code of a login that did not succeed and has no code of
// its own: the client was not connected, or the service gave none.
inline constexpr double kLoginNotConnected = 24;

struct Accounts {
  std::string login_username;                              // `__login_username`
  std::string login_password;                              // `__login_password`
  std::string login_token;                                 // `__login_token`
  double login_error = 0;                                  // `__login_error`
  double register_status = -2;                             // `__register_status`; -2 no answer yet
  std::unordered_map<std::string, double> login_accounts;  // `__login_accounts`
  std::string name;                                        // `__name`
  wire::PlayerId player_id = 0;                            // `__player_id`
  double player_isguest = 0;                               // `__player_isguest`
  double self_admininfo = 0;                               // `__self_admininfo`
  PasswordSalts salts;                                     // the two salts agreed with the service
  bool login_in_flight = false;                            // a login frame waits in the outgoing stream
};

}  // namespace kiv
