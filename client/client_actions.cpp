// The per-frame driver, the action queue with its dispatch, the deferred
// scripts and the callback setters.
#include "client/client.h"

namespace kiv {

namespace {

// Clears the re-entry flag however the loop ends (a callback may throw).
struct InActionGuard {
  bool& flag;
  explicit InActionGuard(bool& f) : flag(f) { flag = true; }
  ~InActionGuard() { flag = false; }
};

// Flags outside the integer range select nothing (no undefined conversion).
bool has_flag(double flags, int bit) {
  return flags > -9.2e18 && flags < 9.2e18 && (static_cast<int64_t>(flags) & bit) != 0;
}

// A handle given as a number: one that names no int index is none.
plat::ScriptHandle handle_of(double h) { return plat::to_int(h, -1); }

}  // namespace

int Client::kiv_step() {
  call_hook(windows.tick);
  if (!options.set) return 0;
  const double room = current_room();
  if (options.simple_mode) simple_copy_self(room);
  XServer_step(room);
  if (act.hide_login > 0) act.hide_login -= 1;
  action_loop();
  if (options.simple_mode) {
    simple_sync_instances(room);
    simple_mirror_others(room);
  }
  return 0;
}

double Client::current_room() {
  if (script_ok(act.callbacks.room)) return engine_.script_execute(act.callbacks.room).number();
  return engine_.room();
}

void Client::run_script(plat::ScriptHandle h, const std::vector<plat::Value>& args) {
  if (script_ok(h)) engine_.script_execute(h, args);
}

void Client::action_loop() {
  if (act.in_action) return;
  int count = 0;
  {
    InActionGuard guard(act.in_action);
    do {
      ++count;
      // A copy: the callbacks may move the queue on themselves.
      const ActionRecord head = act.actions.empty() ? ActionRecord{} : act.actions.front();
      dispatch_action(head);
      kiv_action_goto_next();
    } while (!act.actions.empty() && count < kMaxActionsPerStep);
  }
  // Only a loop that stopped with records still waiting is hung.
  if (count >= kMaxActionsPerStep && !act.actions.empty())
    XServer_error("Aplication hung on retrieving DLL action-info.");
}

void Client::dispatch_action(const ActionRecord& a) {
  plat::Resources& res = engine_.resources();
  const int from = plat::to_int(a.from);
  auto arg = [&](int n) { return n < static_cast<int>(a.args.size()) ? a.args[n] : plat::Value(0.0); };
  switch (a.type) {
    case 0:
      break;
    case 1:
    case 31:
      action_join(a, a.type == 1);
      break;
    case 2:
    case 32:
      action_leave(a, a.type == 2);
      break;
    case 3:
      action_chat(a);
      break;
    case 4:
    case 13:
    case 14:
      action_instance_created(a);
      break;
    case 6:
      action_resource_report(a);
      break;
    case 7:
    case 8:
      if (const plat::SoundInfo* s = res.sound(from)) engine_.audio().play(from, *s, 0, a.type == 8);
      break;
    case 9:
      if (res.sound_exists(from)) engine_.audio().stop(from);
      break;
    case 10:
      action_p2p(a);
      break;
    case 11: {
      const int id = plat::to_int(arg(1).number(), 0);
      if (id != 0 && engine_.exists(id)) engine_.destroy(id);
      break;
    }
    case 15:
    case 16: {
      const bool online = a.type == 15;
      auto it = scores.friends.find(a.from);
      if (it != scores.friends.end() && act.hide_login == 0 &&
          has_flag(options.message_reporting, online ? kReportFriendOnline : kReportFriendOffline))
        kiv_show_message(it->second.name + (online ? " is online" : " is offline"));
      break;
    }
    case 19:
      run_script(act.callbacks.noconnection, {plat::Value("Disconnect")});
      break;
    case 20:
      run_script(act.callbacks.kick, {arg(0)});
      break;
    case 21: {
      const int room = plat::to_int(arg(0).number());
      if (engine_.room_exists(room)) {
        debug_log("Server command: " + plat::number_text(room));
        engine_.room_goto(room);
      }
      break;
    }
    case 22:
      debug_log("Server command: room_goto_next");
      engine_.room_goto_next();
      break;
    case 23:
      debug_log("Server command: room_goto_previous");
      engine_.room_goto_previous();
      break;
    case 24:
      debug_log("Server command: room_restart");
      engine_.room_restart();
      break;
    case 25: {
      const int sound = plat::to_int(arg(0).number());
      if (res.sound_exists(sound)) engine_.audio().stop(sound);
      break;
    }
    case 26:
      engine_.audio().stop_all();
      break;
    case 28:
      run_script(act.callbacks.session, {a.from});
      break;
    case 29:
      action_vs_end();
      break;
    case 30:
      run_script(act.callbacks.vs_begin, {});
      break;
    case 34:
      if (act.callbacks.login_finish == kWindowHandler)
        call_hook(windows.login_result, kiv_login_errorcode());
      else
        run_script(act.callbacks.login_finish, {kiv_login_errorcode()});
      break;
    case 35:
      if (act.callbacks.register_finish == kWindowHandler)
        call_hook(windows.register_result, kiv_register_errorcode());
      else
        run_script(act.callbacks.register_finish, {kiv_register_errorcode()});
      break;
    case 36:
      run_script(act.callbacks.friendrequest, {arg(0)});
      break;
    case 40:
      run_script(handle_of(arg(0).number()), {a.from});
      break;
    case 41:
      run_script(act.callbacks.guest_highscore, {a.from});
      break;
    case 50:
      run_script(act.callbacks.data_update_result, {a.from});
      break;
    case 51:
      run_script(act.callbacks.auth_token, {arg(0)});
      break;
    default:
      XServer_error("Unknown action ID: " + plat::number_text(a.type));
  }
}

void Client::action_join(const ActionRecord& a, bool notice) {
  const plat::Value name = a.args.empty() ? plat::Value("") : a.args[0];
  if (options.obj_other_player >= 0 && engine_.object_exists(options.obj_other_player)) {
    plat::Instance* i = engine_.create(options.obj_other_player, 0, 0);
    if (i) {
      i->set("player_id", a.from);
      i->set("last_chat_message", plat::Value(""));
      i->set("last_chat_time", 0.0);
      i->set("last_chat_color", 0.0);
      i->set("name", name);
      run_script(act.callbacks.login, {i->id});
    }
  } else {
    run_script(act.callbacks.login, {a.from});
  }
  if (notice && has_flag(options.message_reporting, kReportJoined) && act.hide_login == 0)
    kiv_show_message(name.text() + " logged in");
}

void Client::action_leave(const ActionRecord& a, bool notice) {
  if (options.obj_other_player < 0) return;
  for (plat::Instance* i : engine_.instances(options.obj_other_player)) {
    if (i->destroyed() || i->get("player_id").number() != a.from) continue;
    if (notice && has_flag(options.message_reporting, kReportLeft) && act.hide_login == 0)
      kiv_show_message(i->get("name").text() + " logged out");
    run_script(act.callbacks.logout, {i->id});
    engine_.destroy(i);
  }
}

void Client::action_chat(const ActionRecord& a) {
  const plat::Value colour = a.args.size() > 0 ? a.args[0] : plat::Value(0.0);
  const plat::Value text = a.args.size() > 1 ? a.args[1] : plat::Value("");
  ChatLine line;
  line.time = static_cast<double>(engine_.millis());
  line.text = text.text();
  line.colour = colour.number();
  line.sender = a.from;
  if (a.from == kServerSender) {
    line.sender_name = "SERVER";
  } else if (a.from != kNoSender) {
    if (PlayerRecord* p = others.find(static_cast<wire::PlayerId>(a.from))) {
      auto it = p->vars.find("name");
      if (it != p->vars.end() && it->second.is_text()) line.sender_name = it->second.raw_text();
    }
  }
  chat.add(line);
  if (options.simple_mode && options.obj_other_player >= 0) {
    for (plat::Instance* i : engine_.instances(options.obj_other_player)) {
      if (i->get("player_id").number() != a.from) continue;
      i->set("last_chat_message", text);
      i->set("last_chat_color", colour);
      i->set("last_chat_time", line.time);
    }
  }
  chat.highl = 1;
  run_script(act.callbacks.chat_recv, {a.from, text, colour});
}

void Client::action_p2p(const ActionRecord& a) {
  if (!script_ok(act.callbacks.p2p))
    XServer_error(
        "Received a P2P message, but no script is set to handle P2P messages. kiv_script_set_p2p(script) "
        "should "
        "be called before any P2P messages are received.");
  const int count = a.args.size() > 1 ? plat::to_int(a.args[1].number(), 0) : 0;
  act.p2p_list.clear();
  for (int i = 0; i < count && 2 + i < static_cast<int>(a.args.size()); ++i)
    act.p2p_list.push_back(a.args[2 + i]);
  run_script(act.callbacks.p2p, {a.args.empty() ? plat::Value(0.0) : a.args[0], a.from, 0.0});
  act.p2p_list.clear();
}

void Client::XAction(int type, double from) { queue(ActionRecord{type, from, {}, {}}); }

void Client::XAction1(int type, double from, const plat::Value& value) {
  queue(ActionRecord{type, from, {value}, {}});
}

void Client::XServer_disconnected() { XAction(19, 0); }

void Client::XServer_script_push(double entry) { act.socket_script_queue.push_back(entry); }

void Client::drain_script_queue() {
  // Entries pushed while draining wait for the next step.
  for (size_t n = act.socket_script_queue.size(); n > 0 && !act.socket_script_queue.empty(); --n) {
    const double entry = act.socket_script_queue.front();
    act.socket_script_queue.pop_front();
    if (entry == kDeferredLogin)
      XServer_login_execute();
    else
      run_script(handle_of(entry), {});
  }
}

const plat::Value* Client::argument(int n) const {
  if (act.actions.empty() || n < 0) return nullptr;
  const ActionRecord& a = act.actions.front();
  return n < static_cast<int>(a.args.size()) ? &a.args[n] : nullptr;
}

double Client::kiv_action_get_id() const { return act.actions.empty() ? 0 : act.actions.front().type; }

double Client::kiv_action_get_sender() const { return act.actions.empty() ? 0 : act.actions.front().from; }

plat::Value Client::kiv_action_get_argument(int n) {
  XServer_verify();
  return kiv_action_get_argument_real(n);
}

plat::Value Client::kiv_action_get_argument_real(int n) const {
  const plat::Value* v = argument(n);
  return v ? *v : plat::Value(0.0);
}

std::string Client::kiv_action_get_argument_string(int n) const {
  const plat::Value* v = argument(n);
  return v ? v->text() : std::string();
}

std::string Client::kiv_action_get_argument_name(int n) const {
  if (act.actions.empty()) return {};
  const auto& names = act.actions.front().names;
  auto it = names.find(n);
  return it == names.end() ? std::string() : it->second;
}

double Client::XServer_action_get_argument_isreal(int n) const {
  const plat::Value* v = argument(n);
  return v && v->is_number();
}

double Client::kiv_action_goto_next() {
  if (act.actions.empty()) return 0;
  act.actions.pop_front();
  return static_cast<double>(act.actions.size());
}

bool Client::set_callback(plat::ScriptHandle& field, const plat::Value& handle) {
  if (handle.is_text()) {
    XServer_error(
        "When calling a kiv_script_* funcion, a real value is required. Please note that the script name "
        "should "
        "not be between quotes");
    return false;
  }
  const double h = handle.raw_number();
  if (h != handle_of(h) || !script_ok(handle_of(h))) {
    XServer_error(
        "server_script_*: The script provided does not exist. Please make sure you haven't got a resource "
        "with the "
        "same name as the script");
    return false;
  }
  field = handle_of(h);
  return true;
}

void Client::kiv_script_set_chat_verify(const plat::Value& h) {
  plat::ScriptHandle accepted = act.callbacks.chat_verify;
  if (!set_callback(accepted, h)) return;
  XServer_verify();
  act.callbacks.chat_verify = accepted;
}

}  // namespace kiv
