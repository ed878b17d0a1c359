#pragma once
// The multiplayer client: one state object per running game, holding every
// component of the client state, with the package's public `kiv_` scripts and
// the internal `XServer_` scripts as methods. It reaches the engine through
// plat::Engine, the sockets through SocketIo and the windows only through
// WindowHooks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/accounts.h"
#include "client/actions.h"
#include "client/chat.h"
#include "client/connection.h"
#include "client/data_blocks.h"
#include "client/instances.h"
#include "client/options.h"
#include "client/own_player.h"
#include "client/players.h"
#include "client/remote.h"
#include "client/scores.h"
#include "client/service_settings.h"
#include "client/sessions.h"
#include "client/socket_io.h"
#include "client/storage.h"
#include "client/window_hooks.h"
#include "client/wire/framing.h"
#include "platform/engine.h"

namespace kiv {

class Client {
 public:
  explicit Client(plat::Engine& engine, ServiceSettings settings = ServiceSettings::from_environment());
  // Closes the socket: a dropped client leaves no connection behind.
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  plat::Engine& engine() { return engine_; }

  // The state, by component.
  ServiceSettings settings;
  WindowHooks windows;
  SocketIo io;
  SetupOptions options;
  PackageStatus status;
  ConnectionState conn;
  ActionState act;
  OwnPlayer own;
  OtherPlayers others;
  Accounts accounts;
  ChatState chat;
  GlobalsAndStorage store;
  InstanceState inst;
  Scores scores;
  Sessions sessions;
  DataBlocks blocks;
  RemoteState remote;

  // Start-up and set-up.
  void kiv_init(int controller_type);
  void kiv_settings(const plat::Value& simple, const plat::Value& version, double player_type,
                    double other_type);
  void XServer_init_qel();
  void XServer_init();

  // Error routine and checks.
  void XServer_error(const std::string& text);
  void XServer_verify();
  int XServer_require_connection();
  int XServer_require_login();
  void kiv_debug_hide_errors() { options.show_errors = false; }
  void kiv_debug_enable() { options.debugging = true; }

  // Info accessors.
  double kiv_info_isconnected() const { return conn.connected; }
  double kiv_info_isloggedin() const { return conn.loggedin && conn.connected; }
  double kiv_info_isresponding() const { return conn.accepted; }
  double kiv_info_login_count() const { return status.num_logins; }
  double kiv_info_ping() const { return status.socket_ping; }
  double kiv_status() const { return status.statuscode; }
  double kiv_time() const;
  double kiv_version() const { return status.kiv_version; }
  double kiv_instance_created_by_sync() const { return !inst.can_sync; }
  // 0 means success to every caller, so it is given only while logged in.
  double kiv_login_errorcode() const {
    if (!conn.connected) return kLoginNotConnected;
    return accounts.login_error == 0 && !conn.loggedin ? kLoginNotConnected : accounts.login_error;
  }
  double kiv_register_errorcode() const { return accounts.register_status; }

  // Options.
  void kiv_message_reporting(const plat::Value& flags);
  void kiv_optimize_variables(const plat::Value& sync_sprite, const plat::Value& sync_imageindex);
  void kiv_draw_toggle(const plat::Value& flag) { options.draw_enabled = flag.truth(); }
  void kiv_optimize_enable_speed_polyfill(const plat::Value& flag) {
    options.enable_speed_polyfill = flag.number();
  }
  void kiv_setversion(double version);

  // Logout.
  void kiv_logout();
  void XServer_logout();
  // What a login ends, and a connection too: the OtherPlayerObject instances,
  // and the PlayerRecords with the InstanceRecords and the SyncId range.
  void destroy_other_avatars();
  void clear_players();

  // Per-frame driver and action queue.
  int kiv_step();
  void XAction(int type, double from);
  void XAction1(int type, double from, const plat::Value& value);
  void XServer_disconnected();
  void XServer_script_push(double entry);
  double kiv_action_get_id() const;
  double kiv_action_get_sender() const;
  plat::Value kiv_action_get_argument(int n);
  plat::Value kiv_action_get_argument_real(int n) const;
  std::string kiv_action_get_argument_string(int n) const;
  std::string kiv_action_get_argument_name(int n) const;
  double XServer_action_get_argument_isreal(int n) const;
  double kiv_action_goto_next();
  // The values of the peer message handed to the p2p callback (its third
  // argument is 0, the only list); valid while the callback runs.
  const std::vector<plat::Value>& kiv_action_p2p_list() const { return act.p2p_list; }

  // The callback setters.
  void kiv_script_set_chat_receive(const plat::Value& h) { set_callback(act.callbacks.chat_recv, h); }
  void kiv_script_set_chat_verify(const plat::Value& h);
  void kiv_script_set_kick(const plat::Value& h) { set_callback(act.callbacks.kick, h); }
  void kiv_script_set_connection_lost(const plat::Value& h) { set_callback(act.callbacks.noconnection, h); }
  void kiv_script_set_drawchat(const plat::Value& h) { set_callback(act.callbacks.chat_colorscript, h); }
  void kiv_script_set_login(const plat::Value& h) { set_callback(act.callbacks.login, h); }
  void kiv_script_set_logout(const plat::Value& h) { set_callback(act.callbacks.logout, h); }
  void kiv_script_set_p2p(const plat::Value& h) { set_callback(act.callbacks.p2p, h); }
  void kiv_script_set_roomid(const plat::Value& h) { set_callback(act.callbacks.room, h); }
  void kiv_script_set_session_change(const plat::Value& h) { set_callback(act.callbacks.session, h); }
  void kiv_script_set_vs_end(const plat::Value& h) { set_callback(act.callbacks.vs_end, h); }
  void kiv_script_set_vs_begin(const plat::Value& h) { set_callback(act.callbacks.vs_begin, h); }
  void kiv_script_set_data_update_result(const plat::Value& h) {
    set_callback(act.callbacks.data_update_result, h);
  }
  void kiv_script_set_authentication_token_received(const plat::Value& h) {
    set_callback(act.callbacks.auth_token, h);
  }

  // Connection, framing and flush.
  int XServer_network_init();
  void kiv_connect();
  void XServer_connectdebug();
  void XServer_preparesend() { conn.b.seek(0); }
  void XServer_send(int id);
  void XServer_sendspecial(int id);
  int XServer_flush();
  void kiv_network(const plat::NetEvent& event);

  // The network step and its hook.
  void XServer_step(double room);
  void XServer_network_update();  // reports deferred logins whose connection failed

  // Accounts: the deferred login runs this once the connection is up.
  void XServer_login_execute();

  // Own player, other players, accounts (client/services/self.cpp, others.cpp, accounts.cpp).
  void kiv_self_set(const std::string& name, const plat::Value& value);
  void XServer_variable_player_set_real(const std::string& name, double value);
  void XServer_variable_player_set_string(const std::string& name, const std::string& value);
  void kiv_self_set_precision(const std::string& name, double precision) { own.prec[name] = precision; }
  void kiv_optimize_set_max_skip(double n);
  std::string kiv_self_name() const { return accounts.name; }
  wire::PlayerId kiv_self_playerid() const { return accounts.player_id; }
  double kiv_self_isguest() const { return accounts.player_isguest; }
  double kiv_self_admin_rights() const { return accounts.self_admininfo; }
  double kiv_self_ismaster() const;
  plat::Value kiv_other_get(double player, const std::string& name);
  double kiv_other_get_real(double player, const std::string& name);
  std::string kiv_other_get_string(double player, const std::string& name);
  double kiv_other_isreal(double player, const std::string& name);
  double kiv_other_exists(double player, const std::string& name);
  double kiv_other_admin_rights(double player);
  double kiv_other_has_changed(double player);
  double kiv_other_count() const { return static_cast<double>(others.idmap.size()); }
  double kiv_other_find(double n) const;
  double kiv_other_find_by_name(const std::string& name);
  double kiv_master_player() const {
    return others.master_player ? static_cast<double>(*others.master_player) : -1;
  }
  void kiv_optimize_set_spc(double mode);
  void kiv_optimize_set_sendspeed(double level) { sync::set_smoothing_window_level(others.smoothing, level); }
  double XServer_other_index_changed(double player);
  // The record of a PlayerId as the engine holds it (a number).
  PlayerRecord* find_player(double player);
  void kiv_login_set_username(const std::string& name) { accounts.login_username = name; }
  void kiv_login_set_password(const std::string& password);
  void kiv_login_set_token(const std::string& token) { accounts.login_token = token; }
  void kiv_login_execute(const plat::Value& handle);
  std::string kiv_login_error_tostring(double code);
  double kiv_login_player_has_account(const std::string& name);
  double XServer_login_player_has_account(const std::string& name);
  void kiv_register(const std::string& name, const std::string& password, const std::string& again,
                    const std::string& mail, const plat::Value& handle);
  void XServer_register_execute(const std::string& name, const std::string& password,
                                const std::string& again, const std::string& mail);
  std::string kiv_register_error_tostring(double code);
  std::string kiv_sha512(const std::string& text) const { return kiv::kiv_sha512(text); }
  static bool XServer_validate_mail(const std::string& text);
  static bool XServer_validate_name(const std::string& text);
  void drop_login_credentials();

  // Chat and the chat box (client/services/chat*.cpp).
  void kiv_chat(const plat::Value& text, const plat::Value& colour);
  void kiv_chat_local(const plat::Value& text, const plat::Value& colour);
  double kiv_chat_num();
  std::string kiv_chat_get_text(const plat::Value& index);
  double kiv_chat_get_color(const plat::Value& index);
  double kiv_chat_get_sender(const plat::Value& index);
  std::string kiv_chat_get_sendername(const plat::Value& index);
  double kiv_chat_get_time(const plat::Value& index);
  void kiv_chat_toggle(const plat::Value& flag);
  double kiv_chat_istyping() const { return chat.typing; }
  double kiv_chat_team_only_get();
  void kiv_chat_team_only_set(const plat::Value& flag);
  void kiv_chat_bind_pos(const plat::Value& x1, const plat::Value& y1, const plat::Value& x2,
                         const plat::Value& y2);
  void kiv_chat_bind_room(const plat::Value& pos, const plat::Value& height);
  void kiv_chat_bind_view(const plat::Value& view, const plat::Value& pos, const plat::Value& height);
  void kiv_chat_colors(const plat::Value& text, const plat::Value& box, const plat::Value& alpha);
  void kiv_chat_keys(const plat::Value& toggle, const plat::Value& submit, const plat::Value& team);
  void kiv_chat_set_font(const plat::Value& font) { chat.font = font.number(); }
  void kiv_chat_draw();
  void kiv_draw();
  void XServer_chat_send_message(const std::string& text, double colour);
  void XServer_chat_set_mode(bool team_only);

  // Windows.
  void kiv_show_message(const std::string& text) { call_hook(windows.show_message, text); }

  // ---- Server globals and key/value storage (client/services/globals.cpp, storage.cpp).
  void kiv_global_set(const std::string& name, const plat::Value& value);
  void kiv_global_set_real(const std::string& name, double value);
  void kiv_global_set_string(const std::string& name, const std::string& value);
  plat::Value kiv_global_get(const std::string& name);
  double kiv_global_exists(const std::string& name) const;
  double kiv_global_isreal(const std::string& name) const;
  double kiv_global_get_real(const std::string& name) const;
  std::string kiv_global_get_string(const std::string& name) const;
  // Section and key must be texts; a read of a missing key gives "".
  void kiv_ini_game_write(const plat::Value& section, const plat::Value& key, const plat::Value& value);
  plat::Value kiv_ini_game_read(const plat::Value& section, const plat::Value& key);
  void kiv_ini_game_delete(const plat::Value& section, const plat::Value& key);
  double kiv_ini_game_exists(const plat::Value& section, const plat::Value& key) const;
  // Over every entry: the characters of its store key, plus 8 for a number
  // value or the characters of a text value.
  double kiv_ini_game_size() const;
  double kiv_ini_game_size_limit() const { return store.ini_game_limit; }
  void kiv_ini_player_write(const plat::Value& section, const plat::Value& key, const plat::Value& value);
  plat::Value kiv_ini_player_read(const plat::Value& section, const plat::Value& key);
  void kiv_ini_player_delete(const plat::Value& section, const plat::Value& key);
  double kiv_ini_player_exists(const plat::Value& section, const plat::Value& key) const;
  double kiv_ini_player_size() const;
  double kiv_ini_player_size_limit() const { return store.ini_player_limit; }
  // The internal scripts take the store key (section + ">" + key).
  double XServer_ini_game_exists(const std::string& key) const;
  double XServer_ini_game_isreal(const std::string& key) const;
  double XServer_ini_game_read_real(const std::string& key) const;
  std::string XServer_ini_game_read_string(const std::string& key) const;
  void XServer_ini_game_write_real(const std::string& key, double value);
  void XServer_ini_game_write_string(const std::string& key, const std::string& value);
  void XServer_ini_game_delete(const std::string& key);
  double XServer_ini_player_exists(const std::string& key) const;
  double XServer_ini_player_isreal(const std::string& key) const;
  double XServer_ini_player_read_real(const std::string& key) const;
  std::string XServer_ini_player_read_string(const std::string& key) const;
  void XServer_ini_player_write_real(const std::string& key, double value);
  void XServer_ini_player_write_string(const std::string& key, const std::string& value);
  void XServer_ini_player_delete(const std::string& key);
  // 1 when the write changed the map (a new key, another kind or another value).
  static double XKiv_ini_write(IniStore& map, const std::string& key, const plat::Value& value);

  // ---- Synchronised instances (client/services/instances.cpp).
  // An instance is a SyncId or a local instance id.
  void kiv_instance_sync_var_add(const plat::Value& name, const plat::Value& value,
                                 std::optional<double> precision = std::nullopt);
  // kind: 1 once, 3 extended, 7 full, each + 8 for the second message id;
  // names: built-in variables of the instance sent with it.
  void kiv_instance_sync(const plat::Value& instance, const plat::Value& kind,
                         const std::vector<std::string>& names = {});
  plat::Value kiv_instance_get(double instance, const std::string& name);
  double kiv_instance_get_real(double instance, const std::string& name);
  std::string kiv_instance_get_string(double instance, const std::string& name);
  double kiv_instance_isreal(double instance, const std::string& name);
  double kiv_instance_set(double instance, const std::string& name, const plat::Value& value);
  double kiv_instance_set_real(double instance, const std::string& name, double value);
  double kiv_instance_get_owner(double instance);
  double kiv_instance_is_owner(double instance);
  void kiv_instance_handover(double instance);
  void kiv_instance_handover_all();
  double kiv_instance_sync_destroy(double instance);
  double kiv_instance_sync_destroy_silent(double sync_id);
  // The `variable_map` of a synchronised instance: the variables that came
  // with its sync, valid while its user event 12 runs (empty otherwise).
  const VariableMap& kiv_instance_variable_map() const;
  InstanceRecord* XServer_instance_find(double instance);
  // The next free position of the range plus the range start; -1 when every
  // position is in use.
  double XServer_gainSyncID();
  InstanceRecord& XServer_new_instance(double sid, double local, double x, double y, double speed,
                                       double direction, bool full, wire::PlayerId owner, double room);
  // Each gives the SyncId (once: 1), or -1 when the sync was refused.
  double XServer_instance_sync_full(int flag, double instance, double object, double x, double y,
                                    double direction, double speed, double room);
  double XServer_instance_sync_ext(int flag, double instance, double object, double x, double y,
                                   double direction, double speed, double room);
  double XServer_instance_sync_once(int flag, double instance, double object, double x, double y,
                                    double direction, double speed);
  void XServer_instance_sendsync(int kind, int flag, double object, double sid, double x, double y,
                                 double direction, double speed, double room);
  double XServer_instance_sync_set_variable_real(int slot, const std::string& name, double value,
                                                 double precision);
  double XServer_instance_sync_set_variable_string(int slot, const std::string& name,
                                                   const std::string& value, double precision);
  double XServer_linksync(double instance, double sid);
  void XServer_instance4d(double instance, double x, double y, double speed, double direction);
  void XServer_send_instance4d(const InstanceRecord& r);
  double XServer_instanceN() const;
  double XServer_instanceID(int i) const;
  double XServer_instance_isfull(int i) const;
  double XServer_instance_varN(double sid);
  std::string XServer_instance_get_varname(double sid, int i);
  void XServer_clear_instances();
  plat::Value XServer_variable_local_get(plat::Instance& self, const std::string& name);
  void XServer_variable_local_set(plat::Instance& self, const std::string& name, const plat::Value& value);

  // ---- Highscores, achievements, statistics and friends (client/services/scores.cpp).
  // Positions count from 0 in the order the service defined the entries; a
  // position outside its list gives the default of a missing entry.
  double kiv_achievement_count() const { return static_cast<double>(scores.achievement.size()); }
  std::string kiv_achievement_find(double position) const;
  std::string kiv_achievement_description(const std::string& short_name) const;
  double kiv_achievement_isreached(const std::string& short_name) const;
  void kiv_achievement_reach(const std::string& short_name);
  double kiv_statistic_count() const { return static_cast<double>(scores.stat.size()); }
  std::string kiv_statistic_find(double position) const;
  std::string kiv_statistic_description(const std::string& short_name) const;
  double kiv_statistic_get(const std::string& short_name) const;
  void kiv_statistic_set(const std::string& short_name, const plat::Value& value);
  double kiv_highscore_list_count() const { return static_cast<double>(scores.highscore.size()); }
  double kiv_highscore_list_id(double position) const;
  double kiv_highscore_list_exists(double list) const { return scores.highscore.count(list) > 0; }
  std::string kiv_highscore_list_title(double list) const;
  double kiv_highscore_count(double list) const;
  std::string kiv_highscore_name(double list, double n) const;
  // A number, or "" (a text) when there is no such list or entry.
  plat::Value kiv_highscore_score(double list, double n) const;
  double kiv_highscore_find_pos(double list, const std::string& name) const;
  double kiv_highscore_self_score(double list) const;
  void kiv_highscore_add(double list, double score) { XServer_highscore_send(list, score, 0); }
  void kiv_highscore_replace(double list, double score) { XServer_highscore_send(list, score, 1); }
  void kiv_highscore_add_guest(double list, const std::string& name, double score, const plat::Value& handle);
  double kiv_friend_count() const { return static_cast<double>(scores.friends.size()); }
  double kiv_friend_get(double position) const;
  double kiv_friend_isonline(double user) const;
  std::string kiv_friend_name(double user) const;
  void kiv_friend_send_request(const plat::Value& name, const plat::Value& handle);

  // ---- Sessions, teams, versus, peer messages, administration (client/services/sessions.cpp).
  // Also teams.cpp, p2p.cpp and admin.cpp. A session is found by its id, else
  // by its position in the list (from 0).
  double kiv_session_count() const { return static_cast<double>(sessions.session_list.size()); }
  double kiv_session_id(double position) const;
  double kiv_session_exists(double id) const;
  double kiv_session_player_count(double x) const;
  double kiv_session_type(double x) const;
  std::string kiv_session_tag(double x) const;
  void kiv_session_create(double type) { kiv_session_create_ext(type, ""); }
  void kiv_session_create_ext(double type, const std::string& tag);
  void kiv_session_join(double id);
  double kiv_session_current_id() const { return sessions.session_id; }
  void kiv_team_set_max(double n);
  void kiv_team_join(double team);
  void kiv_team_auto_join();
  double kiv_team_get_current();
  plat::Value kiv_team_find_player(double player);
  double kiv_team_player_is_friend(double player);
  double kiv_team_player_count(double team);
  double kiv_team_player_get(double team, double n);
  // Teams 0 to 9 have a score; any other number reads 0, and setting or
  // adding to its score is refused.
  double kiv_team_score_get(double team) const;
  void kiv_team_score_set(double team, double score);
  void kiv_team_score_add(const plat::Value& team, const plat::Value& amount);
  void kiv_vs_end();
  double kiv_vs_ready() const { return sessions.vs_ready; }
  double kiv_vs_time() const { return sessions.vs_time; }
  // At most sixteen values; more are refused and nothing is sent.
  void kiv_p2p_send(double message, double target, const std::vector<plat::Value>& values);
  void kiv_admin_kick(double player, const std::string& reason);
  void kiv_admin_ban(double player, const std::string& reason, double number);
  void kiv_admin_unban(const std::string& name);

  // ---- Binary data blocks (client/services/data_blocks.cpp).
  // The block id comes first; type codes are kBdbU8 ... kBdbF64 (client/data_blocks.h).
  void kiv_bdb_open(double block, const plat::Value& lock, const plat::Value& script);
  void kiv_bdb_close(double block);
  void kiv_bdb_seek(double block, double position);
  double kiv_bdb_tell(double block);
  double kiv_bdb_size(double block);
  plat::Value kiv_bdb_read(double block, double type);
  void kiv_bdb_write(double block, double type, const plat::Value& value);
  plat::Value kiv_bdb_read_real(double block, double type);
  std::string kiv_bdb_read_string(double block);
  void kiv_bdb_write_real(double block, double type, const plat::Value& value);
  void kiv_bdb_write_string(double block, const std::string& text);
  std::string kiv_bdb_read_hex(double block, double n);
  void kiv_bdb_write_hex(double block, const std::string& text);
  void xKiv_bdb_open(double block, bool lock, plat::ScriptHandle script);
  // Stops the game for a code that names no type (and gives kNone if it goes on).
  BdbType XKiv_bdb_translate_type(double code);

  // ---- Remote commands, resources, update and location (client/services/remote.cpp).
  double kiv_update_check() const;
  double kiv_update_has_updated() const { return engine_.parameter(1) == "-update"; }
  void kiv_update_apply();
  void XServer_update_finish();
  void kiv_update_start();
  void kiv_update_progress();
  void kiv_update_isfinished();
  void kiv_request_resource(const plat::Value& a, const plat::Value& b, const plat::Value& c,
                            const plat::Value& d);
  void XServer_request_file();
  double kiv_location_isonum() const { return remote.loc_isonum; }
  std::string kiv_location_countrycode() const { return remote.loc_countrycode; }
  std::string kiv_location_countryname() const { return remote.loc_countryname; }
  std::string kiv_location_languages() const { return remote.loc_languages; }
  void kiv_optimize_set_sending_policy(double a, double b);
  double kiv_optimize_request_data_update(double a, double b, const plat::Value& c);
  void XServer_set_resource(int kind, int index, const std::string& name);
  void XServer_set_resource_spritename(const plat::Value& name) { remote.sprite_resource = name; }
  void XServer_set_resource_sprite(int index, int width, int height, int xorigin, int yorigin, int top,
                                   int left, int right, int bottom);

 private:
  bool set_callback(plat::ScriptHandle& field, const plat::Value& handle);
  bool script_ok(plat::ScriptHandle h) const { return engine_.script_exists(h); }
  void run_script(plat::ScriptHandle h, const std::vector<plat::Value>& args);
  double current_room();
  void action_loop();
  void dispatch_action(const ActionRecord& a);
  void action_join(const ActionRecord& a, bool notice);
  void action_leave(const ActionRecord& a, bool notice);
  void action_chat(const ActionRecord& a);
  void action_p2p(const ActionRecord& a);
  void action_instance_created(const ActionRecord& a);
  void action_resource_report(const ActionRecord& a);
  void simple_copy_self(double room);
  void simple_sync_instances(double room);
  void simple_mirror_others(double room);
  const plat::Value* argument(int n) const;
  void queue(ActionRecord a) { act.actions.push_back(std::move(a)); }

  void lose_connection();
  void start_connection();
  void drain_script_queue();
  void send_changes();
  void smooth_players();

  void dispatch_frame(plat::Buffer& b, const wire::Frame& f);
  // True (with a debug line) when the frame ended before its fields did.
  bool frame_short(plat::Buffer& b, const wire::Frame& f) {
    if (!b.failed()) return false;
    skipped_short(f);
    return true;
  }
  void skipped_short(const wire::Frame& f);
  void handle_position(plat::Buffer& b, const wire::Frame& f);
  void handle_player_full_position(plat::Buffer& b, const wire::Frame& f);
  void handle_player_join_leave(plat::Buffer& b, const wire::Frame& f);
  void handle_player_variable(plat::Buffer& b, const wire::Frame& f);
  void handle_instance_sync(plat::Buffer& b, const wire::Frame& f);
  void handle_instance_destroy(plat::Buffer& b, const wire::Frame& f);
  void handle_instance_variable(plat::Buffer& b, const wire::Frame& f);
  void handle_instance_position(plat::Buffer& b, const wire::Frame& f);
  void handle_instance_owner(plat::Buffer& b, const wire::Frame& f);
  void handle_p2p(plat::Buffer& b, const wire::Frame& f);
  void handle_scores(plat::Buffer& b, const wire::Frame& f);
  void handle_data_block(plat::Buffer& b, const wire::Frame& f);
  void handle_sessions(plat::Buffer& b, const wire::Frame& f);
  void handle_remote(plat::Buffer& b, const wire::Frame& f);
  void debug_log(const std::string& line) { engine_.log().debug(line); }

  // Service internals, one block per service (see the public blocks above).
  // -- globals and storage
  void set_global(const std::string& name, const plat::Value& value);
  void mark_global_changed(const std::string& name);
  void receive_global(const std::string& name, const plat::Value& value);
  void send_globals();
  int connection_check();  // the connection half of XServer_require_connection
  void ini_write(IniStore& map, int family, int id, const std::string& key, const plat::Value& value);
  void ini_delete(IniStore& map, int id, const std::string& key);
  static plat::Value ini_read(const IniStore& map, const std::string& key);
  static double ini_size(const IniStore& map);

  // -- synchronised instances
  void set_pending(int slot, const std::string& name, const plat::Value& value, double precision);
  void clear_pending();
  double take_sync_id();  // -1 (reported) when the range is full
  const InstanceRecord* record_at(int i) const;
  void send_instance_changes();
  void change_instance_owner(InstanceRecord& r, wire::PlayerId owner);
  // The own PlayerId from the service; the own records move with it.
  void set_own_player_id(wire::PlayerId id);
  // "x", "y", "speed" and "direction" of a record at once, as XServer_instance4d.
  void set_motion(InstanceRecord& r, double x, double y, double speed, double direction);

  // -- highscores, achievements, statistics and friends
  void XServer_highscore_send(double list, double score, int replace);
  void XKiv_highscore_add_guest(double list, const std::string& name, double score);
  void XServer_friend_send_request(const std::string& name);
  const HighscoreList* highscore_list(double list) const;
  bool highscore_list_for_send(double list);

  // -- sessions, teams, versus, peer messages, administration
  const SessionRecord* xKiv_session_find(double x) const;
  void XServer_p2p_set_real(int i, double v);
  void XServer_p2p_set_string(int i, const std::string& v);
  void XServer_p2p_send(double message, double target);
  // The PlayerId of a number as the engine holds it; 0 for no id at all.
  wire::PlayerId player_id_of(double player);
  // Whether the team has a score slot; reports the script's error when not.
  bool team_has_score(double team, const char* script);
  // In simple mode the mirrors of the players a versus end forgot go too.
  void action_vs_end();

  // -- data blocks
  // The record of a block for a script: shows the closed-block message when the
  // block is not open; none when the id was never opened.
  DataBlock* xKiv_bdb_get(double block);
  bool bdb_fits(size_t end, const char* script);

  // -- remote commands, resources, update and location

  plat::Engine& engine_;
  double step_room_ = 0;  // the room of the running network step
};

}  // namespace kiv
