#include "tools/local-service/service.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace kiv::local {

namespace {

constexpr uint8_t kPing = 100;
constexpr uint8_t kPingHigh = 101;

int64_t steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

LocalService::LocalService()
    : now_ms(steady_ms),
      log([](const std::string& line) { std::fprintf(stderr, "local service: %s\n", line.c_str()); }) {}

bool LocalService::listen(int port) { return listener_.listen(port); }

std::vector<int> LocalService::connections() const {
  std::vector<int> ids;
  for (const auto& [id, c] : conns_) ids.push_back(id);
  return ids;
}

Connection* LocalService::connection(int id) {
  auto it = conns_.find(id);
  return it == conns_.end() ? nullptr : &it->second;
}

const std::vector<ReceivedFrame>& LocalService::received(int id) const {
  static const std::vector<ReceivedFrame> kNone;
  auto it = conns_.find(id);
  return it == conns_.end() ? kNone : it->second.received;
}

size_t LocalService::buffered_bytes() const {
  size_t n = 0;
  for (const auto& [id, c] : conns_) {
    n += c.in.rr.size() + c.in.rb.size() + c.out.size();
    for (const ReceivedFrame& f : c.received) n += f.payload.size();
  }
  return n;
}

void LocalService::send(int id, uint8_t message, const plat::Buffer& body) {
  if (Connection* c = connection(id)) send(*c, message, body);
}

void LocalService::send(int id, uint8_t message) { send(id, message, plat::Buffer()); }

void LocalService::send(Connection& c, uint8_t message, const plat::Buffer& body) {
  wire::send_frame(c.out, message, body, wire::Writer::kService);
}

void LocalService::send(Connection& c, uint8_t message) { send(c, message, plat::Buffer()); }

void LocalService::send_u8(Connection& c, uint8_t message, uint32_t value) {
  plat::Buffer body;
  body.write_u8(value);
  send(c, message, body);
}

void LocalService::ping(int id) {
  Connection* c = connection(id);
  if (!c) return;
  // The client reads 3 x p ms, or 3 x p + 768 ms from message 101.
  const int64_t ms = std::max<int64_t>(0, c->ping_ms);
  plat::Buffer body;
  if (ms > 765) {
    body.write_u8(static_cast<uint32_t>(std::min<int64_t>(255, (ms - 768) / 3)));
    send(*c, kPingHigh, body);
  } else {
    body.write_u8(static_cast<uint32_t>(ms / 3));
    send(*c, kPing, body);
  }
  c->ping_sent_ms = c->last_ping_ms = now_ms();
}

void LocalService::close(int id) {
  if (Connection* c = connection(id)) end_connection(*c);
  conns_.erase(id);
}

void LocalService::poll() {
  accept_new();
  groups_tick();
  const int64_t now = now_ms();
  for (auto it = conns_.begin(); it != conns_.end();) {
    Connection& c = it->second;
    bool open = read(c);
    if (open && c.accepted && ping_interval_ms > 0 && c.ping_sent_ms < 0 &&
        now - c.last_ping_ms >= ping_interval_ms)
      ping(c.id);
    open = open && flush(c) && within_limits(c, now);
    if (!open) end_connection(c);
    it = open ? std::next(it) : conns_.erase(it);
  }
  publish_changes();
  trim_send_caches();
}

void LocalService::wait(int timeout_ms) {
  std::vector<pollfd> fds;
  fds.reserve(conns_.size() + 1);
  if (listener_.fd() >= 0) fds.push_back({listener_.fd(), POLLIN, 0});
  for (const auto& [id, c] : conns_)
    if (c.socket.open())
      fds.push_back({c.socket.fd(), static_cast<short>(POLLIN | (c.out.tell() > 0 ? POLLOUT : 0)), 0});
  ::poll(fds.data(), fds.size(), timeout_ms);
}

void LocalService::accept_new() {
  for (;;) {
    plat::TcpSocket s = listener_.accept();
    if (!s.open()) return;
    if (conns_.size() >= limits.max_connections) {
      // Closed at once: a flood of sockets costs nothing, and the idle ones
      // already in go at their time-out, so real players get in again.
      log("refused a connection: " + std::to_string(conns_.size()) + " open, the limit is " +
          std::to_string(limits.max_connections));
      continue;
    }
    connection(attach())->socket = std::move(s);
  }
}

// Reads what arrived and handles it, at most a share of bytes per poll so one
// busy client cannot hold up the others. False when the client went away or
// announced a frame past the limit.
bool LocalService::read(Connection& c) {
  constexpr size_t kShare = size_t{1} << 20;
  if (read_buf_.empty()) read_buf_.resize(size_t{64} << 10);
  for (size_t total = 0; total < kShare;) {
    const long r = c.socket.recv(read_buf_.data(), read_buf_.size());
    if (r == 0) break;
    if (r < 0) return false;
    total += static_cast<size_t>(r);
    if (!take(c, read_buf_.data(), static_cast<size_t>(r))) return false;
  }
  return true;
}

// Handles every complete frame of the bytes so far. False, with a log line,
// when a frame is past the limit: whole, or announced by the prefix of the
// frame still coming, before its bytes pile up.
bool LocalService::take(Connection& c, const uint8_t* data, size_t n) {
  size_t too_long = 0;
  auto fits = [&](size_t length) {
    if (length > limits.max_frame_bytes && !too_long) too_long = length;
    return !too_long;
  };
  wire::receive_bytes(c.in, data, n);
  wire::cut_frames(c.in, [&](plat::Buffer& b, const wire::Frame& f) {
    if (fits(f.length)) handle(c, f.id, b, f.end);
  });
  wire::FrameHeader h;
  if (!too_long && !c.in.u16_next && read_frame_length(c.in.rr.data(), c.in.rr.tell(), c.in.writer, h))
    fits(h.length);
  if (too_long)
    log("dropped connection " + std::to_string(c.id) + ": it announced a frame of " +
        std::to_string(too_long) + " bytes, the limit is " + std::to_string(limits.max_frame_bytes));
  return !too_long && !c.drop;
}

int LocalService::attach() {
  Connection& c = conns_[next_id_];
  c.id = next_id_++;
  c.in.writer = wire::Writer::kClient;
  c.in.u16_next = true;
  c.opened_ms = c.last_ping_ms = now_ms();
  return c.id;
}

bool LocalService::feed(int id, const uint8_t* data, size_t n) {
  Connection* c = connection(id);
  if (!c) return false;
  if (take(*c, data, n)) return true;
  close(id);
  return false;
}

// The limits that hold between reads: the bytes waiting for a client that
// does not read them, and the time a connection has to send its request.
bool LocalService::within_limits(Connection& c, int64_t now) {
  if (c.out.tell() > limits.max_pending_bytes) {
    log("dropped connection " + std::to_string(c.id) + ": " + std::to_string(c.out.tell()) +
        " bytes wait for it, the limit is " + std::to_string(limits.max_pending_bytes));
    return false;
  }
  if (!c.accepted && now - c.opened_ms >= limits.handshake_timeout_ms) {
    log("dropped connection " + std::to_string(c.id) + ": no ConnectionRequest within " +
        std::to_string(limits.handshake_timeout_ms) + " ms");
    return false;
  }
  return true;
}

// The message switch.
void LocalService::handle(Connection& c, uint8_t id, plat::Buffer& payload, size_t end) {
  const size_t start = payload.tell();
  if (c.drop) return;  // the rest of its bytes go with it
  if (!c.accepted) {
    // Only a ConnectionRequest opens a connection; anything else first is dropped.
    if (id == wire::kConnectionRequestId && wire::read_connection_request(payload, c.request)) {
      c.accepted = true;
      send(c, wire::kConnectionRequestId);
    }
    return;
  }
  if (record_received)
    c.received.push_back({id, std::vector<uint8_t>(payload.data() + start, payload.data() + end)});
  switch (id) {
    case kPing:
      if (c.ping_sent_ms >= 0) {
        c.ping_ms = now_ms() - c.ping_sent_ms;
        c.ping_sent_ms = -1;
        ++c.pings_answered;
      }
      break;
    case 2:
      handle_login(c, payload);
      break;
    case 3:
      relay_variable(c, payload);
      break;
    case 10:
      relay_chat(c, payload);
      break;
    case 11:
      set_chat_mode(c, payload);
      break;
    case 23:
      handle_account_query(c, payload);
      break;
    case 52:
      handle_register(c, payload);
      break;
    case 255:
      handle_logout(c);
      break;
    default:
      if (id >= 190 && id <= 253)
        relay_position(c, id, payload, end);
      else if (wire::is_definition(id))
        take_definition(c, id, payload);
      else if (!admitted(c, id, payload)) {
      } else if (serve_shared(c, id, payload, end) || serve_lists(c, id, payload, end) ||
                 serve_blocks(c, id, payload, end)) {
      }
  }
}

// Sends what is waiting; keeps what the socket does not take now. False when
// the socket failed.
bool LocalService::flush(Connection& c) {
  release_held(c);
  size_t size = c.out.tell(), sent = 0;
  while (sent < size) {
    const long r = c.socket.send(c.out.data() + sent, size - sent);
    if (r < 0) return false;
    if (r == 0) break;
    sent += static_cast<size_t>(r);
  }
  if (sent > 0 && sent < size) std::memmove(c.out.data(), c.out.data() + sent, size - sent);
  c.out.seek(size - sent);
  return true;
}

}  // namespace kiv::local
