/*
 * Builds the table of named constants that window markup can refer to by an "@" name, mixing
 * numbers for colours and fonts with ready texts. Each call returns a new map by value, so a
 * caller may change its own copy freely. One text needs the caller's site name and is therefore
 * added after the fixed list.
 */
#include "layout/constants.h"

#include <string>

namespace wle {

ConstantMap builtin_constants(std::string_view site_host) {
  // BGR keeps red in the lowest byte: 255 is pure red, and 32768 (0x008000) is green at half
  // strength.
  ConstantMap m{
      // Colours, as BGR numbers.
      {"@c_fault_color", 255},
      {"@c_good_color", 32768},
      {"@c_hover_color", 10066329},
      {"@c_textbox_color", 16777215},
      {"@c_button1", 5289979},
      {"@c_button2", 4761058},
      {"@c_buttonhover1", 9490940},
      {"@c_buttonhover2", 8568035},
      {"@c_buttondisable", 14540253},
      {"@c_border", 1469862},
      {"@c_background1", 16645629},
      {"@c_background2", 15000804},
      {"@c_selection", 9813463},
      {"@c_text", 1787748},
      {"@c_grey_text", 13421772},
      {"@c_scrollbar", 8947848},
      // The window fonts.
      {"@f_title", -2},
      {"@f_text", -3},
      {"@f_small", -4},
      // Texts of the service windows.
      {"@txt_registration", "Registration"},
      {"@txt_username", "Username"},
      {"@txt_guest", "Guest_"},
      {"@txt_password", "Password"},
      {"@txt_repeat_password", "Repeat password"},
      {"@txt_email", "E-mail"},
      {"@txt_register", "Register"},
      {"@txt_cancel", "Cancel"},
      {"@txt_registration_complete", "Registration Complete"},
      {"@txt_you_can_now_login", "You can now login with your username and password!"},
      {"@txt_login", "Login"},
      {"@txt_achievements", "Achievements"},
      {"@txt_reached", "reached"},
      {"@txt_not_reached", "not reached"},
      {"@txt_statistics", "Statistics"},
      {"@txt_updating_game", "Updating game..."},
      {"@txt_friends", "Friends"},
      {"@txt_online", "online"},
      {"@txt_offline", "offline"},
      {"@txt_achievement_get", "Achievement get"},
  };
  // Composed at run time because it holds site_host; the view is copied, so it need not outlive
  // the call.
  m.emplace("@txt_tos", "By using Kivelo Server you agree to the terms of use. See " +
                            std::string(site_host) + " for more info.");
  return m;
}

}  // namespace wle
