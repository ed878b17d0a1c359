// Start-up, set-up, the error routine and checks, options and logout.
#include "client/client.h"

namespace kiv {

Client::Client(plat::Engine& engine, ServiceSettings s)
    : settings(std::move(s)), io(engine_socket_io(engine)), engine_(engine) {}

Client::~Client() {
  if (conn.socket >= 0 && io.destroy) io.destroy(conn.socket);
}

void Client::kiv_init(int controller_type) {
  XServer_init_qel();
  XServer_init();
  options.obj = controller_type;
  if (!engine_.object_get_persistent(controller_type))
    engine_.log().fatal("kiv_init(): The Kivelo Server-object should be persistent.");
}

void Client::XServer_init_qel() {
  call_hook(windows.start);
  const bool debugging = options.debugging;
  options = SetupOptions{};
  options.debugging = debugging;
  act.in_action = false;
  act.hide_login = 0;
  act.callbacks = Callbacks{};
  chat = ChatState{};
  sessions.team = 0;
  sessions.maxteam = 2;
  inst.variable_map.clear();
  inst.instance_var_c = 0;
  inst.can_sync = true;
  own.last_x = own.last_y = 0;
  remote.update_canapply = 1;
  call_hook(windows.set_box, 0.0, 0.0, -1.0, -1.0);
}

void Client::XServer_init() {
  blocks = DataBlocks{};
  status = PackageStatus{};
  accounts = Accounts{};
  scores = Scores{};
  act.actions.clear();
  act.socket_script_queue.clear();
  store = GlobalsAndStorage{};
  sessions.vs_ready = false;
  sessions.vs_time = 0;
  options.debugging = engine_.debug_mode;

  if (conn.socket >= 0) io.destroy(conn.socket);
  conn = ConnectionState{};
  conn.socket = XServer_network_init();

  others = OtherPlayers{};
  others.smoothing.window_us = 1000000.0 / engine_.room_speed;
  remote.sprite_resource = 0.0;
  own.self.clear();
  own.prec.clear();
  own.changed.clear();
  own.default_prec = 0.01;
  own.position = sync::OwnPosition{};
  sessions.team_score.fill(0);
  sessions.p2p_argument_count = 0;
  sessions.p2p_argument.fill(plat::Value(0.0));
  sessions.session.clear();
  sessions.session_list.clear();
  sessions.session_id = 0;
  inst.sync_pos = inst.sync_pos_start = 0;
  inst.clear();
  inst.pending_var.fill("");
  inst.pending_val.fill(plat::Value(0.0));
  inst.pending_prec.fill(0);
  inst.instance_varcount = 0;
  remote.received_update = remote.update_avaiable = 0;
  remote.loc_isonum = 0;
  remote.loc_countrycode.clear();
  remote.loc_countryname.clear();
  remote.loc_languages.clear();
}

void Client::kiv_settings(const plat::Value& simple, const plat::Value& version, double player_type,
                          double other_type) {
  if (!kiv_info_isconnected()) kiv_connect();
  debug_log("Connected.");
  options.simple_mode = plat::truth(plat::parse_number(simple.text()));
  options.version_num = plat::parse_number(version.text());
  kiv_setversion(options.version_num);
  if (player_type < 0 || other_type < 0) {
    options.obj_player = options.obj_other_player = kNoObject;
  } else {
    options.obj_player = plat::to_int(player_type, kNoObject);
    options.obj_other_player = plat::to_int(other_type, kNoObject);
    engine_.object_set_persistent(options.obj_other_player, true);
  }
  options.set = true;
  if (engine_.object_exists(options.obj) && engine_.count(options.obj) == 0)
    engine_.create(options.obj, 0, 0);
}

void Client::kiv_setversion(double version) {
  XServer_preparesend();
  conn.b.write_f64(version);
  XServer_send(65);
}

void Client::XServer_error(const std::string& text) {
  if (options.show_errors) engine_.log().message(text);
}

void Client::XServer_verify() {
  if (!options.set) engine_.log().message("kiv_settings wasn't called before calling an other script!");
}

namespace {
std::string precondition(double version, const char* what) {
  return "Kivelo Server - Update " + plat::number_text(version) + what;
}
}  // namespace

int Client::XServer_require_connection() {
  XServer_verify();
  return connection_check();
}

int Client::connection_check() {
  if (kiv_info_isconnected()) return 1;
  if (options.show_errors)
    engine_.log().fatal(precondition(
        status.kiv_version,
        ": The script called requires the game to be connected to the server. Please verify you haven't been "
        "kicked by the server, and you aren't executing any scripts that should not be executed!"));
  return 0;
}

int Client::XServer_require_login() {
  XServer_verify();
  if (kiv_info_isloggedin()) return 1;
  if (options.show_errors)
    engine_.log().fatal(precondition(
        status.kiv_version,
        ": The script called requires you to be logged in. Please verify you haven't been kicked by the "
        "server, and you aren't executing any scripts that should not be executed!"));
  return 0;
}

double Client::kiv_time() const {
  return static_cast<double>(engine_.micros()) / 1000000.0 - status.subtract_time;
}

void Client::kiv_message_reporting(const plat::Value& flags) {
  if (flags.is_text()) {
    XServer_error("server_message_reporting: Expected the first argument to be a real, but found a string");
    return;
  }
  options.message_reporting = flags.raw_number();
}

void Client::kiv_optimize_variables(const plat::Value& sync_sprite, const plat::Value& sync_imageindex) {
  if (sync_sprite.is_text() || sync_imageindex.is_text()) {
    XServer_error(
        "server_optimize_variables: Expected all arguments to be reals, but found one or more strings.");
    return;
  }
  options.sync_sprite = sync_sprite.raw_number();
  options.sync_imageindex = sync_imageindex.raw_number();
}

void Client::kiv_logout() {
  destroy_other_avatars();
  XServer_logout();
}

void Client::destroy_other_avatars() {
  // Object types are numbered from 0 here, so type 0 is a real type too.
  if (options.obj_other_player >= 0)
    for (plat::Instance* i : engine_.instances(options.obj_other_player)) engine_.destroy(i);
}

void Client::clear_players() {
  others.clear();
  inst.clear();
  inst.sync_pos = inst.sync_pos_start = 0;
}

void Client::XServer_logout() {
  XServer_preparesend();
  XServer_send(255);
  XServer_flush();

  scores.achievement.clear();
  scores.achievement_idmap.clear();
  scores.stat.clear();
  scores.stat_idmap.clear();
  scores.friends.clear();
  scores.friend_idmap.clear();
  conn.loggedin = false;
  store.ini_player.clear();
  store.global.clear();
  store.global_prec.clear();
  store.global_changed.clear();
  store.globals_before_login = false;
  own.self.clear();
  own.prec.clear();
  own.changed.clear();
  clear_players();
  sessions.team_score.fill(0);
  sessions.p2p_argument_count = 0;
  sessions.p2p_argument.fill(plat::Value(0.0));
  sessions.session.clear();
  sessions.session_list.clear();
}

}  // namespace kiv
