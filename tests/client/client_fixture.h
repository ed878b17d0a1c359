#pragma once
// A set-up client on a headless engine with a scripted socket: tests feed
// service frames in and read back the bytes the client sent.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "client/client.h"
#include "client/wire/framing.h"
#include "platform/headless/host.h"

namespace kiv::test {

using Bytes = std::vector<uint8_t>;

// The arguments of each call a recorder script saw.
using Calls = std::vector<std::vector<plat::Value>>;

// The sockets as a script: every send takes what the next entry of
// send_results says (-1 error, 0 nothing, n up to n bytes; no entry: all).
struct FakeSockets {
  Bytes sent;
  std::deque<long> send_results;
  int send_calls = 0;
  int next_socket = 10;
  std::vector<int> destroyed;
  std::vector<int> connects;  // ports
  int connect_result = 0;
};

inline Bytes framed(uint8_t id, const Bytes& payload, wire::Writer writer) {
  plat::Buffer body;
  body.write_bytes(payload.data(), payload.size());
  plat::Buffer out;
  wire::send_frame(out, id, body, writer);
  return Bytes(out.data(), out.data() + out.tell());
}

// A frame as the service writes it.
inline Bytes frame(uint8_t id, const Bytes& payload = {}) {
  return framed(id, payload, wire::Writer::kService);
}

// A frame as the client writes it.
inline Bytes client_frame(uint8_t id, const Bytes& payload) {
  return framed(id, payload, wire::Writer::kClient);
}

// Little-endian numbers as the wire carries them.
inline Bytes u32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

inline Bytes u64(uint64_t v) {
  Bytes b;
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return b;
}

inline Bytes f32(float v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}

inline Bytes f64(double v) {
  Bytes b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}

inline Bytes wire_string(const std::string& s) {
  Bytes b{static_cast<uint8_t>(s.size()), static_cast<uint8_t>(s.size() >> 8)};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The service's definition of a player-id slot: the 64-bit id as two halves.
inline Bytes player_slot(uint8_t slot, uint64_t id) {
  return frame(140, Bytes{slot} + u32(static_cast<uint32_t>(id)) + u32(static_cast<uint32_t>(id >> 32)));
}

// One frame the client wrote.
struct SentFrame {
  uint8_t id = 0;
  Bytes payload;
};

// Cuts a stream the client wrote into its frames.
inline std::vector<SentFrame> client_frames(const Bytes& stream) {
  std::vector<SentFrame> out;
  size_t at = 0;
  wire::FrameHeader h;
  while (at < stream.size() &&
         wire::read_frame_length(stream.data() + at, stream.size() - at, wire::Writer::kClient, h)) {
    if (h.length == 0 || at + h.prefix + h.length > stream.size()) break;
    const uint8_t* f = stream.data() + at + h.prefix;
    out.push_back({f[0], Bytes(f + 1, f + h.length)});
    at += h.prefix + h.length;
  }
  return out;
}

// The ids of the frames, in order.
inline std::vector<int> frame_ids(const std::vector<SentFrame>& frames) {
  std::vector<int> ids;
  for (const SentFrame& f : frames) ids.push_back(f.id);
  return ids;
}

class ClientTest : public testing::Test {
 protected:
  plat::HeadlessHost host;
  plat::Engine& engine = host.engine;
  FakeSockets net;
  Client c{host.engine, ServiceSettings{}};
  int controller = -1;
  int other = -1;

  ClientTest() {
    controller = engine.add_object<plat::Instance>("objController", true);
    other = engine.add_object<plat::Instance>("objPlayerOther");
    engine.add_room(plat::RoomInfo{});
    c.io.create = [this] { return net.next_socket++; };
    c.io.destroy = [this](int s) { net.destroyed.push_back(s); };
    c.io.set_timeout = [](int) {};
    c.io.resolve = [](const std::string& h) { return h == "127.0.0.1" ? h : std::string(); };
    c.io.connect = [this](int, const std::string&, int port) {
      net.connects.push_back(port);
      return net.connect_result;
    };
    c.io.send = [this](int, const uint8_t* d, size_t n) -> long {
      ++net.send_calls;
      long take = static_cast<long>(n);
      if (!net.send_results.empty()) {
        take = net.send_results.front();
        net.send_results.pop_front();
        if (take > static_cast<long>(n)) take = static_cast<long>(n);
      }
      if (take > 0) net.sent.insert(net.sent.end(), d, d + take);
      return take;
    };
  }

  // kiv_init and kiv_settings as the game calls them; the first received
  // bytes (the acceptance) make the client connected.
  void set_up(bool accept = true) {
    c.kiv_init(controller);
    c.kiv_settings(1, 1, -1, -1);
    if (accept) {
      receive(frame(1));
      c.kiv_step();
    }
    net.sent.clear();
    net.send_calls = 0;
  }

  void receive(const Bytes& bytes) {
    plat::Buffer b(bytes.size());
    b.write_bytes(bytes.data(), bytes.size());
    plat::NetEvent e{plat::network_type_data, c.conn.socket, &b, bytes.size()};
    c.kiv_network(e);
  }

  // The frames arrive, then one step of the client.
  void step(const Bytes& frames) {
    receive(frames);
    c.kiv_step();
  }

  // What the client sent since the last call, after a flush.
  Bytes flushed() {
    c.XServer_flush();
    Bytes out = net.sent;
    net.sent.clear();
    return out;
  }

  plat::ScriptHandle recorder(const std::string& name, std::vector<std::vector<plat::Value>>& calls) {
    return engine.add_script(name, [&calls](plat::Instance*, const std::vector<plat::Value>& args) {
      calls.push_back(args);
      return plat::Value(0.0);
    });
  }

  const std::vector<std::string>& messages() { return engine.log().messages(); }

  // What the client sent since the last clear, as the service reads it: the
  // DefinitionFrames are applied to `peer`, every other frame is kept.
  wire::WireCaches peer;
  std::vector<SentFrame> sent_frames() {
    std::vector<SentFrame> out;
    for (SentFrame& f : client_frames(net.sent)) {
      if (wire::is_definition(f.id)) {
        plat::Buffer b(f.payload.size());
        b.write_bytes(f.payload.data(), f.payload.size());
        b.seek(0);
        peer.apply_definition(f.id, b);
        continue;
      }
      out.push_back(std::move(f));
    }
    return out;
  }
  // Reads a VariableRecord of the family from a payload, after `skip` bytes.
  wire::VariableRecord variable_of(const SentFrame& f, int family, size_t skip = 0) {
    plat::Buffer b(f.payload.size());
    b.write_bytes(f.payload.data(), f.payload.size());
    b.seek(skip);
    return peer.read_variable(b, family);
  }
};

}  // namespace kiv::test
