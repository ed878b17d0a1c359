#include "tools/local-service/service.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace kiv::local {

namespace {

constexpr uint8_t kPing = 100;
constexpr uint8_t kPingHigh = 101;
// A buffer that a burst grew past this goes back to its first size once empty.
constexpr size_t kKeptBufferBytes = size_t{16} << 10;
// The most a FrameLength takes ahead of a frame.
constexpr size_t kFramePrefix = 5;

int64_t steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

LocalService::LocalService()
    : now_ms(steady_ms),
      log([](const std::string& line) { std::fprintf(stderr, "local service: %s\n", line.c_str()); }) {}

LocalService::EventSet::EventSet() : fd(epoll_create1(EPOLL_CLOEXEC)) {}

LocalService::EventSet::~EventSet() {
  if (fd >= 0) ::close(fd);
}

bool LocalService::listen(int port) {
  if (!listener_.listen(port)) return false;
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.u64 = 0;
  epoll_ctl(events_.fd, EPOLL_CTL_ADD, listener_.fd(), &e);
  return true;
}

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

void LocalService::send(Connection& c, uint8_t message, const plat::Buffer& body) { queue(c, message, body); }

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
  relay_positions();  // none may point at it
  Connection* c = connection(id);
  if (!c) return;
  end_connection(*c);
  buffered_ -= c->buffered;
  conns_.erase(id);
}

// One wake-up's work: all input first, then the closing of what was dropped,
// then each waiting output in one write.
void LocalService::poll() {
  if (!polled_) poll_sockets(0);
  polled_ = false;
  if (listener_ready_) accept_new();
  groups_tick();
  for (int id : readable_) {
    Connection* c = connection(id);
    if (c && !c->dropped && !read(*c)) drop(*c, "");
  }
  readable_.clear();
  relay_positions();
  publish_changes();
  trim_send_caches();
  run_timers(now_ms());
  close_dropped();
  flush_waiting();
  close_dropped();
}

void LocalService::wait(int timeout_ms) {
  poll_sockets(timeout_ms);
  const int64_t woke = steady_ms();
  const int64_t since = woke - last_wake_ms_;
  if ((listener_ready_ || !readable_.empty()) && since >= 0 && since < gather_ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(gather_ms - since));
    poll_sockets(0);
  }
  last_wake_ms_ = steady_ms();
  polled_ = true;
}

// A closed socket leaves the set by itself.
void LocalService::poll_sockets(int timeout_ms) {
  readable_.clear();
  listener_ready_ = false;
  if (ready_.empty()) ready_.resize(256);
  for (int wait_ms = timeout_ms;; wait_ms = 0) {
    const int n = epoll_wait(events_.fd, ready_.data(), static_cast<int>(ready_.size()), wait_ms);
    for (int i = 0; i < n; ++i) {
      const uint64_t id = ready_[i].data.u64;
      const uint32_t ev = ready_[i].events;
      if (id == 0) {
        listener_ready_ = true;
        continue;
      }
      Connection* c = connection(static_cast<int>(id));
      if (!c || c->dropped) continue;
      if (ev & (EPOLLIN | EPOLLHUP | EPOLLERR)) readable_.push_back(c->id);
      if (ev & (EPOLLOUT | EPOLLHUP | EPOLLERR)) c->writable = true;
    }
    // A full answer may leave more ready: take them too, in a larger one.
    if (n < static_cast<int>(ready_.size()) || ready_.size() > conns_.size()) return;
    ready_.resize(ready_.size() * 2);
  }
}

void LocalService::watch_writable(Connection& c, bool on) {
  epoll_event e{};
  e.events = on ? EPOLLIN | EPOLLOUT : EPOLLIN;
  e.data.u64 = static_cast<uint64_t>(c.id);
  epoll_ctl(events_.fd, EPOLL_CTL_MOD, c.socket.fd(), &e);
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
    const int id = attach();
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = static_cast<uint64_t>(id);
    epoll_ctl(events_.fd, EPOLL_CTL_ADD, s.fd(), &e);
    connection(id)->socket = std::move(s);
    readable_.push_back(id);  // its request is often here already
  }
}

// Reads what arrived and handles it, at most a share of bytes per poll so one
// busy client cannot hold up the others. A short read took all there was; the
// next poll reports anything later. False when the client went away or
// announced a frame past the limit.
bool LocalService::read(Connection& c) {
  constexpr size_t kShare = size_t{1} << 20;
  if (read_buf_.empty()) read_buf_.resize(size_t{64} << 10);
  for (size_t total = 0; total < kShare && !c.dropped;) {
    const long r = c.socket.recv(read_buf_.data(), read_buf_.size());
    if (r == 0) break;
    if (r < 0) return false;
    total += static_cast<size_t>(r);
    if (!take(c, read_buf_.data(), static_cast<size_t>(r))) return false;
    if (static_cast<size_t>(r) < read_buf_.size()) break;
  }
  return true;
}

// Handles every complete frame of the bytes so far. False when the
// connection got dropped: by a frame past the limit (whole, or announced by
// the prefix of the frame still coming, before its bytes pile up) or by what
// one of its frames did.
bool LocalService::take(Connection& c, const uint8_t* data, size_t n) {
  size_t too_long = 0;
  auto fits = [&](size_t length) {
    if (length > limits.max_frame_bytes && !too_long) too_long = length;
    return !too_long;
  };
  const int64_t now = now_ms();
  // One byte more: the bytes are then received without the buffer growing again.
  if (!grow_buffer(c, c.in.rr, n + 1, limits.max_frame_bytes + kFramePrefix + n + 1)) return false;
  wire::receive_bytes(c.in, data, n);
  count_buffers(c);
  Connection* const taken = taking_;
  taking_ = &c;
  wire::cut_frames(c.in, [&](plat::Buffer& b, const wire::Frame& f) {
    // Once dropped, the rest of what it sent is passed over.
    if (!fits(f.length) || c.dropped || throttled(c, f.id, now)) return;
    relaying_ = &c;
    handle(c, f.id, b, f.end);
    relaying_ = nullptr;
  });
  taking_ = taken;
  wire::FrameHeader h;
  if (!too_long && !c.in.u16_next && read_frame_length(c.in.rr.data(), c.in.rr.tell(), c.in.writer, h))
    fits(h.length);
  if (too_long)
    drop(c, "it announced a frame of " + std::to_string(too_long) + " bytes, the limit is " +
                std::to_string(limits.max_frame_bytes));
  if (c.dropped) {
    c.in.rr = c.in.rb = plat::Buffer();  // what drop() could not let go of while it was cut
    return false;
  }
  shrink_buffers(c);
  count_buffers(c);
  return !c.dropped;
}

int LocalService::attach() {
  Connection& c = conns_[next_id_];
  c.id = next_id_++;
  c.in.writer = wire::Writer::kClient;
  c.in.u16_next = true;
  c.opened_ms = c.last_ping_ms = now_ms();
  count_buffers(c);
  return c.id;
}

// Other connections dropped meanwhile are closed at the next poll.
bool LocalService::feed(int id, const uint8_t* data, size_t n) {
  Connection* c = connection(id);
  if (!c) return false;
  const bool ok = !c->dropped && take(*c, data, n) && !c->dropped;
  relay_positions();
  if (ok) return true;
  close(id);
  return false;
}

void LocalService::run_timers(int64_t now) {
  for (auto& [id, c] : conns_) {
    if (c.dropped) continue;
    if (!c.accepted && now - c.opened_ms >= limits.handshake_timeout_ms)
      drop(c, "no ConnectionRequest within " + std::to_string(limits.handshake_timeout_ms) + " ms");
    else if (c.accepted && ping_interval_ms > 0 && c.ping_sent_ms < 0 &&
             now - c.last_ping_ms >= ping_interval_ms)
      ping(id);
  }
}

void LocalService::drop(Connection& c, const std::string& why) {
  if (c.dropped) return;
  c.dropped = true;
  c.out = plat::Buffer();
  c.held.clear();
  if (&c != taking_) c.in.rr = c.in.rb = plat::Buffer();
  buffered_ -= c.buffered;
  c.buffered = 0;
  dropped_.push_back(c.id);
  if (!why.empty()) log("dropped connection " + std::to_string(c.id) + ": " + why);
}

void LocalService::close_dropped() {
  while (!dropped_.empty()) {
    const std::vector<int> ids = std::move(dropped_);
    dropped_.clear();
    for (int id : ids) close(id);
  }
}

// The message switch.
void LocalService::handle(Connection& c, uint8_t id, plat::Buffer& payload, size_t end) {
  const size_t start = payload.tell();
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

bool LocalService::queue(Connection& to, uint8_t id, const plat::Buffer& body) {
  if (to.dropped) {
    to.out = plat::Buffer();  // the definitions written ahead of this frame
    return false;
  }
  const size_t before = to.out.tell();
  const size_t frame = wire::frame_length_size(body.tell() + 1) + 1 + body.tell();
  if (before + frame > limits.max_pending_bytes) {
    drop(to, std::to_string(before + frame) + " bytes wait for it, the limit is " +
                 std::to_string(limits.max_pending_bytes));
    return false;
  }
  if (!grow_buffer(to, to.out, frame, limits.max_pending_bytes)) return false;
  if (!wire::send_frame(to.out, id, body, wire::Writer::kService)) return false;
  if (relaying_ && relaying_ != &to) relaying_->relay.level += static_cast<double>(frame);
  list_for_flush(to);
  count_buffers(to);
  return !to.dropped;
}

// Socket-less connections keep their output for whoever reads it.
void LocalService::list_for_flush(Connection& c) {
  if (c.flush_listed || !c.socket.open()) return;
  c.flush_listed = true;
  to_flush_.push_back(c.id);
}

// Sends to every connection with output waiting; one whose socket was full is
// tried again once the socket poll finds room.
void LocalService::flush_waiting() {
  size_t kept = 0;
  for (int id : to_flush_) {
    Connection* c = connection(id);
    if (!c || c->dropped) continue;
    if (!c->blocked || c->writable) {
      if (!flush(*c)) {
        drop(*c, "");
        continue;
      }
    }
    if (c->out.tell() > 0 || !c->held.empty())
      to_flush_[kept++] = id;
    else
      c->flush_listed = false;
  }
  to_flush_.resize(kept);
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
  if (c.blocked != (sent < size)) watch_writable(c, sent < size);
  c.blocked = sent < size;
  c.writable = false;
  shrink_buffers(c);
  count_buffers(c);
  return true;
}

void LocalService::shrink_buffers(Connection& c) {
  if (c.out.tell() == 0 && c.out.size() > kKeptBufferBytes && c.socket.open()) c.out = plat::Buffer();
  if (c.in.rr.tell() == 0 && c.in.rr.size() > kKeptBufferBytes) c.in.rr = plat::Buffer(512);
  if (c.in.rb.size() > kKeptBufferBytes) c.in.rb = plat::Buffer(512);  // spare between cuts
}

}  // namespace kiv::local
