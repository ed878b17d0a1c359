#pragma once
// The action queue of the per-frame driver, the deferred-script queue and
// the callback ScriptHandles.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/value.h"

namespace kiv {

inline constexpr plat::ScriptHandle kWindowHandler = -5;  // the service windows' built-in handler
inline constexpr double kDeferredLogin = -3;              // marker in the deferred-script queue
inline constexpr int kMaxActionsPerStep = 10000;

// One service event waiting for the driver.
struct ActionRecord {
  int type = 0;
  double from = 0;
  std::vector<plat::Value> args;     // arguments 0, 1, 2 ...
  std::map<int, std::string> names;  // argument names (instance-sync actions only)
};

struct Callbacks {
  plat::ScriptHandle chat_recv = -1;           // `__script_chat_recv`
  plat::ScriptHandle chat_verify = -1;         // `__chat_verify_script`
  plat::ScriptHandle kick = -1;                // `__script_kick`
  plat::ScriptHandle noconnection = -1;        // `__script_noconnection`
  plat::ScriptHandle chat_colorscript = -1;    // `__chat_colorscript`
  plat::ScriptHandle login = -1;               // `__script_login`
  plat::ScriptHandle logout = -1;              // `__script_logout`
  plat::ScriptHandle p2p = -1;                 // `__script_p2p`
  plat::ScriptHandle room = -1;                // `__script_room`
  plat::ScriptHandle session = -1;             // `__script_session`
  plat::ScriptHandle vs_end = -1;              // `__script_vs_end`
  plat::ScriptHandle vs_begin = -1;            // `__script_vs_begin`
  plat::ScriptHandle data_update_result = -1;  // `__script_data_update_result`
  plat::ScriptHandle auth_token = -1;          // `__script_auth_token`
  plat::ScriptHandle login_finish = -1;        // `__login_finish_script`
  plat::ScriptHandle register_finish = -1;     // `__register_finish_script`
  plat::ScriptHandle friendrequest = -1;       // `__friendrequest_callb`
  plat::ScriptHandle guest_highscore = -1;     // `__callback_guest_highscore`
};

struct ActionState {
  std::deque<ActionRecord> actions;        // `__actions`
  bool in_action = false;                  // `__in_action`
  double hide_login = 0;                   // `__hide_login`, frames
  std::deque<double> socket_script_queue;  // `__socket_script_queue`
  Callbacks callbacks;
  // The values of the peer message whose callback runs; valid only during it.
  std::vector<plat::Value> p2p_list;
};

}  // namespace kiv
