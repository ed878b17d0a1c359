// Binary data blocks, remote commands, the update answer and the location.
//
// Blocks are kept per game. A locked open makes its connection the block's
// one holder until it closes the block (with its changed range or with a bare
// release) or logs out; a second locked open meanwhile waits in line and is
// granted the lock, with the block's bytes as they are then, when the holder
// lets go (or, with lock_waits off, is told at once that it has no lock).
// While a block is locked its bytes change only through the holder's close; a
// block nobody holds takes the changed range of any player (a write without a
// lock). A waiter is told at once that it waits (lock byte 2), so that its
// close sends the bare release that takes it out of the line; its close, its
// logout or its dropped connection ends the wait. Only logged-in connections
// use blocks, so a logout releases everything.
#include <algorithm>
#include <random>

#include "client/wire/values.h"
#include "tools/local-service/service.h"

namespace kiv::local {

namespace {

constexpr uint8_t kResource = 20;
constexpr uint8_t kSpriteResource = 31;
constexpr uint8_t kUpdateAvailable = 65;
constexpr uint8_t kNoUpdate = 66;
constexpr uint8_t kOpen = 75;
constexpr uint8_t kOpenLocked = 76;
constexpr uint8_t kClose = 77;
constexpr uint8_t kLocation = 132;
constexpr uint8_t kSendingPolicy = 143;
constexpr uint8_t kDataUpdate = 144;
constexpr uint8_t kToken = 145;

// Five kinds of at most a thousand resources each.
constexpr size_t kMaxReported = 5000;

std::string fresh_token() {
  std::random_device rd;
  static const char kHex[] = "0123456789abcdef";
  std::string t;
  for (int i = 0; i < 32; ++i) t += kHex[rd() & 15];
  return t;
}

void send_contents(LocalService& s, int conn, int32_t id, const StoredBlock& b) {
  plat::Buffer body;
  body.write_s32(id);
  body.write_s32(b.exists ? static_cast<int32_t>(b.bytes.size()) : -1);
  if (b.exists) body.write_bytes(b.bytes.data(), b.bytes.size());
  s.send(conn, kOpen, body);
}

// The lock byte: the client keeps it and sends a bare release at its close when it is not 0.
constexpr uint32_t kRefused = 0, kGranted = 1, kWaiting = 2;

void send_lock(LocalService& s, int conn, int32_t id, uint32_t lock) {
  plat::Buffer body;
  body.write_s32(id);
  body.write_u8(lock);
  s.send(conn, kOpenLocked, body);
}

void grant(LocalService& s, StoredBlock& b, int32_t id, int conn) {
  b.holder = conn;
  send_lock(s, conn, id, kGranted);
  send_contents(s, conn, id, b);
}

// The holder lets go; the first waiter still logged in takes the lock.
void release(LocalService& s, StoredBlock& b, int32_t id) {
  b.holder = 0;
  while (!b.waiting.empty()) {
    const int next = b.waiting.front();
    b.waiting.pop_front();
    const Connection* w = s.connection(next);
    if (!w || !w->logged_in) continue;
    grant(s, b, id, next);
    return;
  }
}

}  // namespace

bool LocalService::serve_blocks(Connection& c, uint8_t id, plat::Buffer& p, size_t end) {
  switch (id) {
    case kUpdateAvailable: {
      const double version = p.read_f64();
      if (p.failed()) return true;
      c.blocks.version = version;
      send(c, version < blocks.latest_version ? kUpdateAvailable : kNoUpdate);
      return true;
    }
    case kOpen:
    case kOpenLocked: {
      const int32_t block = p.read_s32();
      if (p.failed()) return true;
      const auto key = std::make_pair(c.request.game_id, block);
      auto it = blocks.blocks.find(key);
      if (it == blocks.blocks.end()) {
        if (blocks.blocks.size() >= blocks.max_blocks) return true;
        it = blocks.blocks.emplace(key, StoredBlock{}).first;
      }
      StoredBlock& b = it->second;
      if (id == kOpen) {
        send_contents(*this, c.id, block, b);
      } else if (b.holder == 0 || b.holder == c.id) {
        grant(*this, b, block, c.id);
      } else if (!blocks.lock_waits) {
        send_lock(*this, c.id, block, kRefused);
        send_contents(*this, c.id, block, b);
      } else {
        if (std::find(b.waiting.begin(), b.waiting.end(), c.id) == b.waiting.end()) b.waiting.push_back(c.id);
        send_lock(*this, c.id, block, kWaiting);
      }
      return true;
    }
    case kClose: {
      const int32_t block = p.read_s32();
      const int32_t offset = p.read_s32();
      if (p.failed()) return true;
      auto it = blocks.blocks.find(std::make_pair(c.request.game_id, block));
      if (it == blocks.blocks.end()) return true;
      StoredBlock& b = it->second;
      const bool holds = b.holder == c.id;
      std::erase(b.waiting, c.id);  // a waiter's close ends its wait
      if (offset != -1) {
        const int32_t length = p.read_s32();
        const bool fits = !p.failed() && offset >= 0 && length >= 0 &&
                          static_cast<size_t>(length) <= end - p.tell() &&
                          static_cast<size_t>(offset) + static_cast<size_t>(length) <= blocks.max_block_bytes;
        // Someone else's lock keeps the bytes as they are.
        if (!fits || (b.holder != 0 && !holds)) return true;
        const size_t stop = static_cast<size_t>(offset) + static_cast<size_t>(length);
        if (b.bytes.size() < stop) b.bytes.resize(stop);
        std::copy(p.data() + p.tell(), p.data() + p.tell() + length, b.bytes.begin() + offset);
        b.exists = true;
      }
      if (holds) release(*this, b, block);
      return true;
    }
    case kResource:
    case kSpriteResource: {
      ReportedResource r;
      if (id == kResource) {
        r.kind = p.read_u8();
        r.index = p.read_s32();
        r.name = wire::XServer_readstring(p);
      } else {
        r.kind = 4;
        r.index = p.read_s32();
        r.name = wire::XServer_readstring(p);
        for (int i = 0; i < 8; ++i) r.metrics.push_back(p.read_s32());
      }
      if (!p.failed() && c.blocks.resources.size() < kMaxReported) c.blocks.resources.push_back(std::move(r));
      return true;
    }
    case kSendingPolicy: {
      const int32_t a = p.read_s32();
      const int32_t b = p.read_u8();
      if (p.failed()) return true;
      c.blocks.policy_a = a;
      c.blocks.policy_b = b;
      ++c.blocks.policies;
      return true;
    }
    case kDataUpdate: {
      // The request id comes back; what the three values ask for is the game's affair.
      const int32_t request = p.read_s32();
      p.read_s32();
      p.read_s32();
      wire::XServer_readstring(p);
      if (p.failed()) return true;
      plat::Buffer body;
      body.write_s32(request);
      send(c, kDataUpdate, body);
      return true;
    }
    default:
      return false;
  }
}

void LocalService::blocks_login(Connection& c) {
  plat::Buffer where;
  where.write_u32(blocks.loc_isonum);
  wire::XServer_writestring(where, blocks.loc_countrycode);
  wire::XServer_writestring(where, blocks.loc_countryname);
  wire::XServer_writestring(where, blocks.loc_languages);
  send(c, kLocation, where);

  if (c.guest || !blocks.hand_out_tokens) return;
  // One token per user name, good for a token login from then on.
  std::string& token = blocks.issued_tokens[c.name];
  if (token.empty() || tokens.find(token) == tokens.end()) {
    token = fresh_token();
    tokens[token] = c.name;
  }
  plat::Buffer body;
  wire::XServer_writestring(body, token);
  send(c, kToken, body);
}

void LocalService::blocks_logout(Connection& c) {
  for (auto& [key, b] : blocks.blocks) {
    std::erase(b.waiting, c.id);
    if (b.holder == c.id) release(*this, b, key.second);
  }
}

void send_room_or_sound_command(LocalService& s, int conn, uint8_t message, int32_t arg) {
  plat::Buffer body;
  if (message == 80 || message == 84) body.write_s32(arg);
  s.send(conn, message, body);
}

void send_sound_command(LocalService& s, int conn, int32_t sound, uint8_t operation) {
  plat::Buffer body;
  body.write_s32(sound);
  body.write_u8(operation);
  s.send(conn, 21, body);
}

void request_resources(LocalService& s, int conn, uint8_t kind) {
  plat::Buffer body;
  body.write_u8(kind);
  s.send(conn, kResource, body);
}

}  // namespace kiv::local
