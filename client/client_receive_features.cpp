// Receive handlers of the feature messages (instances, scores, data blocks,
// sessions, remote commands) and the sends of a logged-in step.
#include <algorithm>

#include "client/client.h"
#include "client/sync/instance_block.h"
#include "client/sync/position_codec.h"
#include "client/wire/values.h"

namespace kiv {

namespace {

std::string id_text(double id) { return plat::number_text(id); }

double read_sync_id(plat::Buffer& b) { return b.read_u16() + kSyncIdBase; }

}  // namespace

void Client::handle_instance_sync(plat::Buffer& b, const wire::Frame& f) {
  debug_log("Syncing instance...");
  const wire::PlayerId sender = conn.caches.XKiv_cache_player_read(b);
  const bool once = f.id == 26 || f.id == 27;
  const double sid = once ? -1 : read_sync_id(b);
  const sync::InstanceBlockHeader s = sync::read_instance_block(b);
  std::vector<wire::VariableRecord> vars;
  for (int i = 0; i < s.count && !b.failed(); ++i) vars.push_back(conn.caches.read_variable(b, 4));
  if (frame_short(b, f)) return;
  const bool full = f.id == 29 || f.id == 30;

  ActionRecord a{once ? 4 : full ? 14 : 13, static_cast<double>(sender), {}, {}};
  const char* names[] = {"syncID", "object_index", "x", "y", "direction", "speed", "variable_count"};
  const double values[] = {
      sid, s.object_index, s.x, s.y, s.direction, s.speed, static_cast<double>(vars.size())};
  for (int i = 0; i < 7; ++i) {
    a.args.emplace_back(values[i]);
    a.names[i] = names[i];
  }
  for (size_t i = 0; i < vars.size(); ++i) {
    a.args.emplace_back(vars[i].value);
    a.names.emplace(static_cast<int>(7 + i), vars[i].name);
  }

  if (!once) {
    if (InstanceRecord* old = inst.find(sid)) {
      // A SyncId of this client's own range names its own instance, never a peer's.
      if (!old->copy) {
        if (engine_.debug_mode) debug_log("Refused a peer's sync of own syncID " + id_text(sid));
        return;
      }
      // A SyncId made again: its earlier copy goes before the new one comes.
      if (old->instance_id != 0) queue(ActionRecord{11, 0, {sid, old->instance_id}, {}});
    }
    InstanceRecord& r =
        XServer_new_instance(sid, 0, s.x, s.y, s.speed, s.direction, full, sender, step_room_);
    r.copy = true;
    if (full) {
      for (const wire::VariableRecord& v : vars) {
        r.variable_names.push_back(v.name);
        if (!unusable_motion(v.name, v.value)) r.vars[v.name] = v.value;
        r.prec[v.name] = kSyncPrecision;
      }
    }
  }
  queue(std::move(a));
}

void Client::handle_instance_destroy(plat::Buffer& b, const wire::Frame& f) {
  const double sid = read_sync_id(b);
  if (frame_short(b, f)) return;
  const bool debug = engine_.debug_mode;
  if (debug) debug_log("Destroy " + id_text(sid));
  double local = -4;
  if (InstanceRecord* r = inst.find(sid)) {
    local = r->instance_id;
    if (debug) debug_log("IID: " + id_text(local));
    inst.remove(sid);
  }
  queue(ActionRecord{11, 0, {sid, local}, {}});
}

void Client::handle_instance_variable(plat::Buffer& b, const wire::Frame& f) {
  const double sid = read_sync_id(b);
  if (frame_short(b, f)) return;
  InstanceRecord* r = inst.find(sid);
  if (!r) {
    if (engine_.debug_mode) debug_log("Server sent unknown syncID");
    return;
  }
  wire::VariableRecord v = conn.caches.read_variable(b, 5);
  if (frame_short(b, f)) return;
  if (unusable_motion(v.name, v.value)) return;
  r->prec.try_emplace(v.name, 0.01);
  r->vars[v.name] = std::move(v.value);
}

void Client::handle_instance_position(plat::Buffer& b, const wire::Frame& f) {
  const double sid = read_sync_id(b);
  sync::Position4D pos;
  pos.x = b.read_s32();
  pos.y = b.read_s32();
  const sync::Motion m = sync::read_motion12(b);
  if (frame_short(b, f)) return;
  pos.speed = m.speed;
  pos.direction = m.direction;
  InstanceRecord* r = inst.find(sid);
  if (!r) {
    if (engine_.debug_mode) debug_log("Server sent unknown syncID");
    return;
  }
  sync::receive_position(r->smooth, r->mirror(), pos, sync::PositionKind::kInstance, others.smoothing,
                         engine_.micros());
}

void Client::handle_instance_owner(plat::Buffer& b, const wire::Frame& f) {
  const double sid = read_sync_id(b);
  const wire::PlayerId owner = conn.caches.XKiv_cache_player_read(b);
  if (frame_short(b, f)) return;
  if (InstanceRecord* r = inst.find(sid))
    change_instance_owner(*r, owner);
  else if (engine_.debug_mode)
    debug_log("Received takeover-request for instance that does not exist.");
}

void Client::handle_scores(plat::Buffer& b, const wire::Frame& f) {
  const bool debug = engine_.debug_mode;
  switch (f.id) {
    case 40:
    case 54: {
      const double id = b.read_u32();
      const std::string text = wire::XServer_readstring(b);
      const std::string short_name = wire::XServer_readstring(b);
      if (frame_short(b, f)) return;
      // A repeated definition of a short name keeps the first record; the
      // order list still gets the name again.
      if (f.id == 40) {
        AchievementRecord& a =
            scores.achievement.try_emplace(short_name, AchievementRecord{id, text, short_name, false, {}})
                .first->second;
        if (std::find(a.ids.begin(), a.ids.end(), id) == a.ids.end()) a.ids.push_back(id);
        scores.achievement_idmap.push_back(short_name);
        scores.achievement_idmap2[id] = short_name;
        if (options.show_errors) debug_log("Achievement: " + short_name + " => " + text);
      } else {
        scores.stat.try_emplace(short_name, StatisticRecord{id, text, short_name, 0});
        scores.stat_idmap.push_back(short_name);
      }
      return;
    }
    case 41: {
      const double id = b.read_u32();
      if (frame_short(b, f)) return;
      auto it = scores.achievement_idmap2.find(id);
      if (it == scores.achievement_idmap2.end()) return;
      // The id table outlives logout, the records do not: an id of an earlier
      // login names no record, even when its short name was defined again.
      auto a = scores.achievement.find(it->second);
      if (a == scores.achievement.end() ||
          std::find(a->second.ids.begin(), a->second.ids.end(), id) == a->second.ids.end())
        return;
      a->second.reached = true;
      if (options.show_errors) debug_log("Achievement " + it->second + " has been reached");
      return;
    }
    case 42: {
      const double list = b.read_u32();
      const std::string title = wire::XServer_readstring(b);
      if (frame_short(b, f)) return;
      if (debug) debug_log("Creating highscorelist " + id_text(list));
      if (scores.highscore.count(list)) return;
      scores.highscore[list] = HighscoreList{list, title, {}};
      scores.highscore_ids.push_back(list);
      if (debug && options.show_errors) debug_log("Success.");
      return;
    }
    case 43: {
      const double list = b.read_u32();
      const std::string name = wire::XServer_readstring(b);
      const double score = b.read_f64();
      if (frame_short(b, f)) return;
      if (debug) debug_log("Highscorelist " + id_text(list) + ": " + name + " => " + id_text(score));
      auto it = scores.highscore.find(list);
      if (it == scores.highscore.end()) return;
      it->second.entries.push_back({name, score});
      if (debug) debug_log("Success.");
      return;
    }
    case 44: {
      const double list = b.read_u32();
      if (frame_short(b, f)) return;
      if (debug) debug_log("Clearing highscorelist " + id_text(list));
      auto it = scores.highscore.find(list);
      if (it == scores.highscore.end()) return;
      it->second.entries.clear();
      if (debug) debug_log("Success.");
      return;
    }
    case 45:
    case 58: {
      const double result = b.read_u8();
      if (frame_short(b, f)) return;
      if (f.id == 45) {
        XAction(41, result);
      } else {
        scores.friend_request_result = result;
        XAction1(36, result, result);
      }
      return;
    }
    case 46:
    case 47:
    case 48: {
      const double user = b.read_u32();
      const std::string name = wire::XServer_readstring(b);
      if (frame_short(b, f)) return;
      auto it = scores.friends.find(user);
      if (f.id == 46) {
        if (it != scores.friends.end()) return;
        scores.friends[user] = FriendRecord{user, name, false};
        scores.friend_idmap.push_back(user);
        if (debug) debug_log("Friend " + name);
      } else if (it != scores.friends.end()) {
        it->second.online = f.id == 47;
        XAction(f.id == 47 ? 15 : 16, user);
      }
      return;
    }
    case 55: {
      const double id = b.read_u32();
      const double value = b.read_f64();
      if (frame_short(b, f)) return;
      // In definition order, so that of two statistics with one id the first takes it.
      for (const std::string& name : scores.stat_idmap) {
        auto stat = scores.stat.find(name);
        if (stat == scores.stat.end() || stat->second.id != id) continue;
        stat->second.value = value;
        return;
      }
      debug_log("Unknown statistic received");
      return;
    }
  }
}

// Only a block that an open made a record for takes the service's answer.
void Client::handle_data_block(plat::Buffer& b, const wire::Frame& f) {
  const int32_t block = b.read_s32();
  if (f.id == 76) {
    const int lock = b.read_u8();
    if (frame_short(b, f)) return;
    auto it = blocks.blocks.find(block);
    if (it == blocks.blocks.end()) return;
    it->second.locked = lock;
    debug_log("Received Lock for BDB " + id_text(block));
    return;
  }
  const int32_t length = b.read_s32();
  if (frame_short(b, f)) return;
  // More bytes than the frame holds: nothing of it is taken.
  if (length > 0 && static_cast<size_t>(length) > b.remaining()) {
    debug_log("Skipped data block longer than its frame: " + id_text(block) + ", " + id_text(length) +
              " bytes");
    return;
  }
  std::vector<uint8_t> bytes(length > 0 ? static_cast<size_t>(length) : 0);
  b.read_bytes(bytes.data(), bytes.size());
  auto it = blocks.blocks.find(block);
  if (it == blocks.blocks.end()) return;
  DataBlock& d = it->second;
  // A negative length keeps the bytes the block had.
  if (length >= 0) {
    bytes.push_back(0);  // the block holds L + 1 bytes
    d.bytes = std::move(bytes);
    d.cursor = 0;
    // Writes made before the bytes came may reach past a shorter block.
    const int64_t size = static_cast<int64_t>(d.bytes.size());
    d.change_max = std::min(d.change_max, size);
    if (d.change_min >= d.change_max) {
      d.change_min = kNoChangeMin;
      d.change_max = kNoChangeMax;
    }
  }
  d.open = true;
  debug_log("Received BDB " + id_text(block));
  XAction1(40, block, d.open_callback);
}

void Client::handle_sessions(plat::Buffer& b, const wire::Frame& f) {
  switch (f.id) {
    case 90: {
      const int32_t t = b.read_s32();
      if (frame_short(b, f)) return;
      sessions.vs_time = t;
      if (options.show_errors) debug_log("Time left: " + id_text(t));
      return;
    }
    case 91:
      sessions.vs_ready = false;
      others.clear();
      inst.clear();
      XAction(29, 0);
      return;
    case 92: {
      const double id = b.read_u16();
      if (frame_short(b, f)) return;
      sessions.session_id = id;
      XAction(28, id);
      return;
    }
    case 94: {
      const int n = b.read_u8();
      std::vector<SessionRecord> list;
      for (int i = 0; i < n && !b.failed(); ++i) {
        SessionRecord s;
        s.id = b.read_u32();
        s.type = b.read_u8();
        s.players = b.read_u8();
        s.tag = wire::XServer_readstring(b);
        list.push_back(std::move(s));
      }
      if (frame_short(b, f)) return;
      sessions.session.clear();
      sessions.session_list.clear();
      for (SessionRecord& s : list) {
        sessions.session_list.push_back(s.id);
        sessions.session[s.id] = std::move(s);
      }
      return;
    }
  }
}

void Client::handle_remote(plat::Buffer& b, const wire::Frame& f) {
  switch (f.id) {
    case 20: {
      const double kind = b.read_u8();
      if (frame_short(b, f)) return;
      XAction(6, kind);
      return;
    }
    case 21: {
      const double sound = b.read_s32();
      const int op = b.read_u8();
      if (frame_short(b, f)) return;
      // Only play, loop and stop are sound operations; others would pick unrelated actions.
      if (op > 2) {
        debug_log("Skipped sound command with operation " + id_text(op));
        return;
      }
      XAction(7 + op, sound);
      return;
    }
    case 65:
    case 66:
      remote.update_avaiable = f.id == 65;
      remote.received_update = 1;
      return;
    case 80:
    case 84: {
      const double v = b.read_s32();
      if (frame_short(b, f)) return;
      XAction1(f.id == 80 ? 21 : 25, 0, v);
      return;
    }
    case 81:
    case 82:
    case 83:
      XAction(22 + (f.id - 81), 0);
      return;
    case 85:
      XAction(26, 0);
      return;
    case 132: {
      const double number = b.read_u32();
      std::string code = wire::XServer_readstring(b);
      std::string name = wire::XServer_readstring(b);
      std::string languages = wire::XServer_readstring(b);
      if (frame_short(b, f)) return;
      remote.loc_isonum = number;
      remote.loc_countrycode = std::move(code);
      remote.loc_countryname = std::move(name);
      remote.loc_languages = std::move(languages);
      return;
    }
    case 144: {
      const double id = b.read_s32();
      if (frame_short(b, f)) return;
      XAction(50, id);
      return;
    }
    case 145: {
      const std::string token = wire::XServer_readstring(b);
      if (frame_short(b, f)) return;
      XAction1(51, 0, token);
      return;
    }
  }
}

void Client::send_changes() {
  send_globals();
  plat::Buffer& body = conn.b;
  plat::Buffer& stream = conn.send_buffer;
  for (const std::string& name : own.changed) {
    const plat::Value& v = own.self[name];
    auto p = own.prec.find(name);
    if (engine_.debug_mode) debug_log("Sending variable " + name + " = " + v.text());
    XServer_preparesend();
    conn.caches.XServer_writevariable(body, stream, 0, name, v,
                                      p == own.prec.end() ? own.default_prec : p->second);
    XServer_send(3);
  }
  own.changed.clear();
  send_instance_changes();
  XServer_preparesend();
  if (const int id = sync::own_position_step(own.position, body)) XServer_send(id);
}

void Client::smooth_players() {
  const int64_t now = engine_.micros();
  for (wire::PlayerId id : others.idmap)
    if (PlayerRecord* p = others.find(id))
      sync::XServer_updateposition(p->smooth, p->mirror(), others.smoothing, now);
}

}  // namespace kiv
