// The game's script calls interleaved with service frames: faults that need a
// script between two frames (a write before a block arrives, a sync of an
// instance that a frame then names again, a global set before the login) are
// out of reach of the receive-path target. Each input is a list of steps; a
// step's first two bytes pick a data block and what happens, the bytes after
// them are its arguments, read in order (missing bytes read as 0). After
// every step the client's state must hold together, else the run aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "client/client.h"
#include "client/wire/framing.h"
#include "offline_client.h"
#include "platform/headless/host.h"

namespace {

// The list is short so that separate steps hit the same name again: a synced variable, an instance
// write and a global can all meet under one name. The first four are the fields that finite_motion
// tests.
constexpr const char* kNames[] = {"x", "y", "speed", "direction", "hp", "room", "image_xscale", "g"};

// A read cursor over the input. `at` stops at `size` and later reads give 0, so an input cut off
// anywhere still decodes into complete steps.
struct Input {
  const uint8_t* data;
  size_t size, at = 0;

  bool done() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
  // Eight bytes, lowest first, become the bit pattern of a double, so NaN, infinities and huge
  // values come out too. The bytes 0 0 0 0 0 0 F0 3F give 1.0.
  double f64() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(byte()) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  // Zero to seven characters, zero bytes included: a length byte of 10 gives 2.
  std::string text() {
    const size_t n = byte() % 8;
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(byte());
    return s;
  }
  // A number (any double, or a small whole one) or a text.
  plat::Value value() {
    switch (byte() % 3) {
      case 0:
        return f64();
      case 1:
        // The signed cast brings in negative numbers: byte 255 becomes -1, and the range is -128
        // to 127.
        return static_cast<double>(static_cast<int8_t>(byte()));
      default:
        return text();
    }
  }
  const char* name() { return kNames[byte() % std::size(kNames)]; }
};

void fail(int line) {
  std::fprintf(stderr, "state check failed at line %d\n", line);
  std::abort();
}
// A macro, because __LINE__ must expand where the check stands; inside a function it would name
// the same line for each failure.
#define check(ok) ((ok) ? void() : fail(__LINE__))

bool finite_motion(const plat::Instance& i) {
  return std::isfinite(i.x) && std::isfinite(i.y) && std::isfinite(i.speed) && std::isfinite(i.direction);
}

// One input's whole world, built anew for each run so that no state leaks from one input into the
// next. `host` is declared before `c`, which is constructed on its engine.
struct Run {
  plat::HeadlessHost host;
  plat::Engine& engine = host.engine;
  int controller = -1, player = -1, other = -1, thing = -1;
  kiv::Client c{engine, kiv::ServiceSettings{}};

  // The object types come first because set_up_offline passes their numbers to the client. One
  // player instance is created here, and verify relies on no second one ever appearing.
  Run(bool debug) {
    engine.debug_mode = debug;
    engine.log().on_fatal([](const std::string&) {});  // observe, go on
    controller = engine.add_object<plat::Instance>("objController", true);
    player = engine.add_object<plat::Instance>("objPlayer", true);  // room changes keep it
    other = engine.add_object<plat::Instance>("objPlayerOther");
    thing = engine.add_object<plat::Instance>("objThing");
    engine.add_room(plat::RoomInfo{});
    set_up_offline(engine, c, controller, player, other);
    engine.create(player, 40, 50);
    receive(frame(1, {}));
  }

  // Lets the wire library add the framing in the service's role, so the payload may be arbitrary
  // while the frame around it is well formed. tell() after the write marks how much of `out` is
  // the frame.
  static std::vector<uint8_t> frame(uint8_t id, const std::vector<uint8_t>& payload) {
    plat::Buffer body;
    if (!payload.empty()) body.write_bytes(payload.data(), payload.size());
    plat::Buffer out;
    wire::send_frame(out, id, body, wire::Writer::kService);
    return std::vector<uint8_t>(out.data(), out.data() + out.tell());
  }
  // The event points at a local buffer, which lives only until kiv_network returns.
  void receive(const std::vector<uint8_t>& bytes) {
    plat::Buffer b(bytes.size());
    if (!bytes.empty()) b.write_bytes(bytes.data(), bytes.size());
    c.kiv_network(plat::NetEvent{plat::network_type_data, c.conn.socket, &b, bytes.size()});
  }
  // A SyncId or a local instance id, as the scripts take them.
  double instance(Input& in) {
    // The low bit picks the kind of id and the other bits which one: 5 gives kSyncIdBase + 2,
    // while 4 gives the local instance at index 2, wrapped to the list's size. With no local
    // instance the result is 0.
    const uint8_t k = in.byte();
    if (k & 1) return kiv::kSyncIdBase + (k >> 1) % 8;
    const std::vector<plat::Instance*> list = engine.instances(thing);
    return list.empty() ? 0 : list[(k >> 1) % list.size()]->id;
  }

  // Both selector bytes are read even where the block goes unused, so a step uses up input and the
  // loop in the entry point ends. A single leftover byte becomes the block, and the kind reads as
  // 0: an empty receive.
  void step(Input& in) {
    const double block = in.byte() % 4;
    switch (in.byte() % 20) {
      case 0: {  // raw service bytes
        const size_t n = in.byte();
        std::vector<uint8_t> bytes;
        // Stops at the end of the input instead of padding with zeros: a length of 200 with 3
        // bytes left delivers 3.
        for (size_t i = 0; i < n && !in.done(); ++i) bytes.push_back(in.byte());
        receive(bytes);
        break;
      }
      case 1: {  // one service frame
        const uint8_t id = in.byte();
        const size_t n = in.byte() % 64;
        std::vector<uint8_t> payload;
        for (size_t i = 0; i < n && !in.done(); ++i) payload.push_back(in.byte());
        receive(frame(id, payload));
        break;
      }
      case 2:
        c.kiv_step();
        break;
      case 3:
        c.kiv_bdb_open(block, in.byte() & 1, 0.0);
        break;
      case 4:
        c.kiv_bdb_close(block);
        break;
      case 5:
        c.kiv_bdb_seek(block, in.u16() % 512);
        break;
      case 6: {
        // The type goes into a variable first because C++ does not fix the order in which
        // arguments are evaluated; two reads inside one call could make an input mean different
        // things. The value's kind is drawn separately, so a text can meet a number type.
        const double type = kiv::kBdbU8 + in.byte() % 9;
        c.kiv_bdb_write(block, type, in.value());
        break;
      }
      case 7:
        c.kiv_bdb_read(block, kiv::kBdbU8 + in.byte() % 9);
        break;
      case 8:
        if (in.byte() & 1)
          c.kiv_bdb_write_hex(block, in.text());
        else
          c.kiv_bdb_read_hex(block, in.byte() % 16);
        break;
      case 9: {  // a sync of a new or an existing instance
        const uint8_t k = in.byte();
        plat::Instance* i = nullptr;
        const std::vector<plat::Instance*> list = engine.instances(thing);
        // An odd byte, or an empty list, makes a new instance; otherwise an existing one is taken,
        // which may be synced already.
        if ((k & 1) || list.empty()) {
          const double x = in.u16() % 1000;
          i = engine.create(thing, x, in.u16() % 1000);
        } else {
          i = list[(k >> 1) % list.size()];
        }
        // Up to two variables are added before the sync; these calls take no instance, so the
        // order is what ties them to it.
        for (int v = in.byte() % 3; v > 0; --v) {
          const char* name = in.name();
          c.kiv_instance_sync_var_add(name, in.value());
        }
        if (i) c.kiv_instance_sync(i->id, static_cast<double>(in.byte() % 16));
        break;
      }
      case 10: {
        const double i = instance(in);
        const char* name = in.name();
        c.kiv_instance_set(i, name, in.value());
        break;
      }
      case 11: {
        const double i = instance(in);
        switch (in.byte() % 5) {
          case 0:
            c.kiv_instance_sync_destroy(i);
            break;
          case 1:
            c.kiv_instance_sync_destroy_silent(i);
            break;
          case 2:
            c.kiv_instance_handover(i);
            break;
          case 3:
            c.kiv_instance_handover_all();
            break;
          default:
            // Destroys through the engine and not through a kiv call, so the client's maps face an
            // instance that vanishes beneath them. The test skips ids that name no instance.
            if (plat::Instance* p = engine.find(plat::to_int(i, 0))) engine.destroy(p);
        }
        break;
      }
      case 12: {
        const char* name = in.name();
        c.kiv_global_set(name, in.value());
        break;
      }
      case 13: {
        const plat::Value section = in.value();
        const plat::Value key = in.value();
        switch (in.byte() % 4) {
          case 0:
            c.kiv_ini_game_write(section, key, in.value());
            break;
          case 1:
            c.kiv_ini_player_write(section, key, in.value());
            break;
          case 2:
            c.kiv_ini_game_delete(section, key);
            break;
          default:
            c.kiv_ini_player_delete(section, key);
        }
        break;
      }
      case 14:  // the login succeeds
        receive(frame(2, {1}));
        break;
      case 15:
        c.kiv_logout();
        break;
      case 16:  // the connection goes, and comes back when asked
        if (in.byte() & 1) {
          c.kiv_network(plat::NetEvent{plat::network_type_disconnect, c.conn.socket, nullptr, 0});
        } else {
          c.kiv_connect();
          receive(frame(1, {}));
        }
        break;
      case 17: {
        // The set call gets raw doubles, NaN included; the add call gets mixed values, so texts
        // reach it as well.
        const bool set = in.byte() & 1;
        const plat::Value team = set ? plat::Value(in.f64()) : in.value();
        const plat::Value score = set ? plat::Value(in.f64()) : in.value();
        if (set)
          c.kiv_team_score_set(team.number(), score.number());
        else
          c.kiv_team_score_add(team, score);
        break;
      }
      case 18:
        engine.frame();
        break;
      default:
        if (plat::Instance* me = engine.first(player)) {
          me->x = in.u16() % 1000;
          me->y = in.u16() % 1000;
        }
    }
  }

  // What the client's state must hold after any step.
  void verify() {
    // min >= max means that nothing has changed. Otherwise max is an exclusive end and must lie
    // within the block: with 10 bytes, 4 to 10 passes and 4 to 11 fails.
    for (const auto& [id, d] : c.blocks.blocks)
      check(d.change_min >= d.change_max || d.change_max <= static_cast<int64_t>(d.bytes.size()));
    const kiv::InstanceState& s = c.inst;
    // The record table and the id list must agree: equal sizes, and a record for each listed id.
    check(s.instance.size() == s.instance_idmap.size());
    std::unordered_set<double> copies;
    for (double sid : s.instance_idmap) {
      auto it = s.instance.find(sid);
      check(it != s.instance.end());
      const kiv::InstanceRecord& r = it->second;
      // insert reports false for an id already present, so two copy records that share a local
      // instance fail. Records with instance id 0 are left out, as several may have it.
      if (r.copy && r.instance_id != 0) check(copies.insert(r.instance_id).second);
    }
    // The reverse map must lead to a record that points back to the same local instance, so an
    // entry left behind by a removed or reassigned one fails.
    for (const auto& [local, sid] : s.instance_map) {
      auto it = s.instance.find(sid);
      check(it != s.instance.end() && it->second.instance_id == local);
    }
    check(engine.count(controller) == 1);
    check(engine.count(player) <= 1);  // a peer never makes another
    for (plat::Instance* i : engine.instances(thing)) check(finite_motion(*i));
  }
};

}  // namespace

// The first byte's low bit sets debug mode. Checking after each step stops the run at the step
// that broke the state, and the cap of 512 steps bounds the time spent on a long input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  Run run(size > 0 && (in.byte() & 1));
  for (int n = 0; !in.done() && n < 512; ++n) {
    run.step(in);
    run.verify();
  }
  // One more client step, so that whatever the last receive left waiting is handled and checked
  // too.
  run.c.kiv_step();
  run.verify();
  return 0;
}
