// The network step: cutting the received frames and dispatching each by its
// MessageId, then the sends of the step, the deferred scripts, the smoothing
// and the flush. Every handler reads its fields first and applies them only
// when the whole frame was there.
#include "client/client.h"
#include "client/sync/position_codec.h"
#include "client/wire/values.h"
#include "platform/utf8.h"

namespace kiv {

namespace {

std::string id_text(double id) { return plat::number_text(id); }

// "mid 3; Size: 12": how the debug lines name a frame.
std::string frame_text(const wire::Frame& f) {
  return "mid " + id_text(f.id) + "; Size: " + id_text(static_cast<double>(f.length));
}

}  // namespace

void Client::XServer_step(double room) {
  XServer_network_update();
  step_room_ = room;
  const wire::CutResult cut =
      wire::cut_frames(conn.in, [this](plat::Buffer& b, const wire::Frame& f) { dispatch_frame(b, f); });
  if (cut.left > 0) debug_log("Bytes left: " + id_text(static_cast<double>(cut.left)));
  if (conn.loggedin) send_changes();
  if (kiv_info_isconnected()) drain_script_queue();
  smooth_players();
  XServer_flush();
}

void Client::skipped_short(const wire::Frame& f) { debug_log("Skipped short frame: " + frame_text(f)); }

void Client::dispatch_frame(plat::Buffer& b, const wire::Frame& f) {
  const bool debug = engine_.debug_mode;
  if (f.id >= 190 && f.id <= 253) return handle_position(b, f);
  switch (f.id) {
    case 1:
      conn.accepted = true;
      if (debug) debug_log("Connected!");
      return;
    case 2: {
      const int s = b.read_u8();
      const int error = s == 0 ? b.read_u8() : 0;
      if (frame_short(b, f)) return;
      if (s == 0) accounts.login_error = error;
      if (s == 1) {
        conn.loggedin = true;
        accounts.login_error = 0;
      }
      XAction(34, 0);
      return;
    }
    case 3:
      return handle_player_variable(b, f);
    case 4:
      return handle_player_full_position(b, f);
    case 5:
      return handle_player_join_leave(b, f);
    case 6: {
      const wire::VariableRecord v = conn.caches.read_variable(b, 1);
      if (frame_short(b, f)) return;
      if (debug) debug_log("Global var " + v.name + ", " + id_text(v.slot));
      receive_global(v.name, v.value);
      return;
    }
    case 7: {
      const int team = b.read_u8();
      const float score = b.read_f32();
      if (frame_short(b, f)) return;
      if (double* slot = sessions.team_slot(team)) *slot = score;  // teams past 9 have no slot
      return;
    }
    case 8:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
      return handle_instance_sync(b, f);
    case 9:
      return handle_instance_destroy(b, f);
    case 10: {
      const wire::PlayerId sender = conn.caches.XKiv_cache_player_read(b);
      const int32_t colour = b.read_s32();
      const std::string text = wire::XServer_readstring(b);
      if (frame_short(b, f)) return;
      queue(ActionRecord{
          3, static_cast<double>(sender), {colour, text, static_cast<double>(plat::utf8_length(text))}, {}});
      return;
    }
    case 12:
    case 14: {
      const wire::VariableRecord v = conn.caches.read_variable(b, f.id == 12 ? 2 : 3);
      if (frame_short(b, f)) return;
      (f.id == 12 ? store.ini_player : store.ini_game)[v.name] = v.value;
      return;
    }
    case 16: {
      const std::string text = wire::XServer_readstring(b);
      if (frame_short(b, f)) return;
      if (options.show_errors) engine_.log().message("SERVER ERROR: " + text);
      return;
    }
    case 17:
    case 18: {
      const std::string key = wire::XServer_readstring(b);
      if (frame_short(b, f)) return;
      (f.id == 17 ? store.ini_player : store.ini_game).erase(key);
      return;
    }
    case 22:
      return handle_p2p(b, f);
    case 23: {
      const std::string name = wire::XServer_readstring(b);
      const int32_t answer = b.read_s32();
      if (frame_short(b, f)) return;
      accounts.login_accounts[name] = answer;
      return;
    }
    case 24: {
      const uint64_t low = b.read_u32();
      const uint64_t high = b.read_u32();
      if (frame_short(b, f)) return;
      set_own_player_id(low | high << 32);
      return;
    }
    case 25: {
      const int start = b.read_u16();
      b.read_u16();  // the range's maximum: the range is always kSyncRangeSize long
      if (frame_short(b, f)) return;
      inst.sync_pos_start = start;
      inst.sync_pos = 0;
      return;
    }
    case 35: {
      const int32_t game_limit = b.read_s32();
      const int32_t player_limit = b.read_s32();
      const uint32_t logins = b.read_u32();
      if (frame_short(b, f)) return;
      store.ini_game_limit = game_limit;
      store.ini_player_limit = player_limit;
      status.num_logins = logins;
      return;
    }
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 54:
    case 55:
    case 58:
      return handle_scores(b, f);
    case 49: {
      const int rights = b.read_u8();
      if (frame_short(b, f)) return;
      accounts.self_admininfo = rights;
      return;
    }
    case 50:
      accounts.player_isguest = 1;
      return;
    case 51: {
      const wire::PlayerId id = conn.caches.XKiv_cache_player_read(b);
      const int rights = b.read_u8();
      if (frame_short(b, f)) return;
      if (PlayerRecord* p = others.find(id))
        p->admininfo = rights;
      else if (debug)
        engine_.log().message("Server is sending corrupt admin info");
      return;
    }
    case 52: {
      const int s = b.read_u8();
      if (frame_short(b, f)) return;
      accounts.register_status = s;
      XAction(35, 0);
      if (debug) debug_log("Register status: " + id_text(s));
      return;
    }
    case 53: {
      const wire::PlayerId id = conn.caches.XKiv_cache_player_read(b);
      if (frame_short(b, f)) return;
      others.master_player = id;
      return;
    }
    case 56: {
      const int32_t t = b.read_s32();
      if (frame_short(b, f)) return;
      status.subtract_time = static_cast<double>(engine_.micros()) / 1000000.0 - t;
      return;
    }
    case 60:
    case 98:
      return;
    case 61:
      return handle_instance_variable(b, f);
    case 62:
      return handle_instance_position(b, f);
    case 63:
      return handle_instance_owner(b, f);
    case 75:
    case 76:
      return handle_data_block(b, f);
    case 90:
    case 91:
    case 92:
    case 94:
      return handle_sessions(b, f);
    case 19:
      sessions.vs_ready = true;
      XAction(30, 0);
      return;
    case 20:
    case 21:
    case 65:
    case 66:
    case 80:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 132:
    case 144:
    case 145:
      return handle_remote(b, f);
    case 97:
      b.read_u32();
      b.read_u32();
      frame_short(b, f);
      return;
    case 100:
    case 101: {
      const int p = b.read_u8();
      if (frame_short(b, f)) return;
      status.socket_ping = 3.0 * p + (f.id == 101 ? 768 : 0);
      XServer_preparesend();
      XServer_send(100);
      return;
    }
    case 131: {
      const std::string name = wire::XServer_readstring(b);
      if (frame_short(b, f)) return;
      accounts.name = name;
      return;
    }
    case 133:
    case 134:
    case 135:
    case 136:
    case 137:
    case 138:
    case 140:
      if (!conn.caches.apply_definition(f.id, b)) debug_log("Skipped bad definition: " + frame_text(f));
      return;
    case 254: {
      const std::string text = wire::XServer_readstring(b);
      if (frame_short(b, f)) return;
      engine_.log().fatal(text);
      return;
    }
    case 255: {
      const int s = b.read_u8();
      const std::string reason = wire::XServer_readstring(b);
      if (frame_short(b, f)) return;
      status.statuscode = s;
      XAction1(20, 0, reason);
      kiv_logout();
      return;
    }
    default:
      if (options.show_errors)
        debug_log("Unknown mid: " + id_text(f.id) + "; Size: " + id_text(static_cast<double>(f.length)));
  }
}

void Client::handle_position(plat::Buffer& b, const wire::Frame& f) {
  const wire::PlayerId id = conn.caches.XKiv_cache_player_read(b);
  if (frame_short(b, f)) return;
  PlayerRecord* p = others.find_recent(id);
  if (!p) {
    if (engine_.debug_mode)
      engine_.log().message("Server is sending corrupt player info (4D): Player does not exist (id = " +
                            id_text(static_cast<double>(id)) + ")");
    return;
  }
  sync::Position4D pos{p->smooth.x, p->smooth.y, p->smooth.speed, p->smooth.direction};
  if (!sync::read_compact4d(b, f.end, f.id - sync::kCompact4DBase, pos)) {
    skipped_short(f);
    return;
  }
  sync::receive_position(p->smooth, p->mirror(), pos, sync::PositionKind::kCompact4D, others.smoothing,
                         engine_.micros());
}

void Client::handle_player_full_position(plat::Buffer& b, const wire::Frame& f) {
  const wire::PlayerId id = conn.caches.XKiv_cache_player_read(b);
  sync::Position4D pos;
  pos.x = b.read_s32();
  pos.y = b.read_s32();
  const sync::Motion m = sync::read_motion12(b);
  if (frame_short(b, f)) return;
  PlayerRecord* p = others.find_recent(id);
  if (!p) return;
  pos.speed = m.speed;
  pos.direction = m.direction;
  sync::receive_position(p->smooth, p->mirror(), pos, sync::PositionKind::kFull, others.smoothing,
                         engine_.micros());
}

void Client::handle_player_join_leave(plat::Buffer& b, const wire::Frame& f) {
  const int kind = b.read_u8();
  const wire::PlayerId id = conn.caches.XKiv_cache_player_read(b);
  if (frame_short(b, f)) return;
  const double from = static_cast<double>(id);
  if (kind == 0 || kind == 2) {
    if (others.find(id)) {
      if (engine_.debug_mode)
        engine_.log().message(
            "The server is sending corrupt data: The player that was supposed to login, is already logged "
            "in.");
      return;
    }
    const std::string name = wire::XServer_readstring(b);
    if (frame_short(b, f)) return;
    PlayerRecord rec;
    rec.id = id;
    rec.store("name", name);
    others.add(std::move(rec));
    queue(ActionRecord{kind == 0 ? 1 : 31, from, {name}, {}});
  } else if (kind == 1 || kind == 3) {
    if (!others.remove(id) && engine_.debug_mode) {
      engine_.log().message(
          "Player possibly logged out without calling kiv_logout, and is now stuck in the server.");
    }
    XAction(kind == 1 ? 2 : 32, from);
  }
}

void Client::handle_player_variable(plat::Buffer& b, const wire::Frame& f) {
  const wire::PlayerId id = conn.caches.XKiv_cache_player_read(b);
  if (frame_short(b, f)) return;
  PlayerRecord* p = others.find_recent(id);
  if (!p) {
    if (engine_.debug_mode)
      engine_.log().message(
          "Server is sending corrupt player info (variables): Player does not exist (id = " +
          id_text(static_cast<double>(id)) + ")");
    return;
  }
  wire::VariableRecord v = conn.caches.read_variable(b, 0);
  if (frame_short(b, f)) return;
  if (std::string_view(v.name) == "image_index") p->image_index_changed = true;
  if (engine_.debug_mode) {
    const plat::Value* name = p->variable("name");
    debug_log((name ? name->text() : "0") + " -> *" + v.name + " = " + v.value.text());
  }
  p->store(v.name, std::move(v.value));
}

void Client::handle_p2p(plat::Buffer& b, const wire::Frame& f) {
  const wire::PlayerId sender = conn.caches.XKiv_cache_player_read(b);
  const int message = b.read_u8();
  const int count = b.read_u8();
  ActionRecord a{10, static_cast<double>(sender), {message, count}, {}};
  std::vector<int> types;
  for (int i = 0; i < count && !b.failed(); ++i) {
    const int t = b.read_u8();
    types.push_back(t);
    a.args.push_back(wire::XKiv_ve_readValue(b, t));
  }
  if (frame_short(b, f)) return;
  if (engine_.debug_mode) {
    debug_log("P2p from " + id_text(a.from) + ", " + id_text(count) + "arguments");
    for (size_t i = 0; i < types.size(); ++i)
      debug_log("Type " + id_text(types[i]) + " => " + a.args[2 + i].text());
  }
  queue(std::move(a));
}

}  // namespace kiv
