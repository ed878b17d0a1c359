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
// use blocks, so a logout releases everything. A block is made by its first
// locked open, within the caps of blocks per game and in all; its bytes stay
// within the caps of a block, of its game and of all blocks, so every block
// can be delivered whole. A close past them is refused (message 16) as a
// malformed one is: the bytes and the lock stay as they were.
#include <algorithm>
#include <iterator>
#include <limits>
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

// Five kinds of at most a thousand resources each, and the bytes of their names.
constexpr size_t kMaxReported = 5000;
constexpr size_t kMaxReportedBytes = size_t{1} << 20;

std::string fresh_token() {
  std::random_device rd;
  static const char kHex[] = "0123456789abcdef";
  std::string t;
  for (int i = 0; i < 32; ++i) t += kHex[rd() & 15];
  return t;
}

// The blocks of one game, in the map ordered by game and then block id.
auto game_blocks(BlocksState& blocks, double game) {
  auto from = blocks.blocks.lower_bound({game, std::numeric_limits<int32_t>::min()});
  auto to = blocks.blocks.upper_bound({game, std::numeric_limits<int32_t>::max()});
  return std::pair{from, to};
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
        // A block nobody wrote yet; only a lock needs its record.
        if (id == kOpen) {
          send_contents(*this, c.id, block, StoredBlock{});
          return true;
        }
        const auto [from, to] = game_blocks(blocks, c.request.game_id);
        const auto in_game = static_cast<size_t>(std::distance(from, to));
        std::string why;
        if (in_game >= limits.max_blocks_per_game)
          why = "its game has " + std::to_string(in_game) + " blocks, the limit is " +
                std::to_string(limits.max_blocks_per_game);
        else if (blocks.blocks.size() >= limits.max_blocks)
          why = "the service has " + std::to_string(blocks.blocks.size()) + " blocks, the limit is " +
                std::to_string(limits.max_blocks);
        if (!why.empty()) refuse(c, "a new data block", why);
        if (!why.empty() || !fits_budget(c, kEntryCost, "a new data block")) {
          send_lock(*this, c.id, block, kRefused);
          send_contents(*this, c.id, block, StoredBlock{});
          return true;
        }
        budget.charge(Held::kBlocks, kEntryCost);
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
        const bool whole =
            !p.failed() && offset >= 0 && length >= 0 && static_cast<size_t>(length) <= end - p.tell();
        // Someone else's lock keeps the bytes as they are.
        if (!whole || (b.holder != 0 && !holds)) return true;
        const size_t stop = static_cast<size_t>(offset) + static_cast<size_t>(length);
        const size_t grow = stop > b.bytes.size() ? stop - b.bytes.size() : 0;
        size_t in_game = 0;
        for (auto [from, to] = game_blocks(blocks, c.request.game_id); from != to; ++from)
          in_game += from->second.bytes.size();
        auto over = [](const std::string& of, size_t n, size_t limit) {
          return of + " would hold " + std::to_string(n) + " bytes, the limit is " + std::to_string(limit);
        };
        std::string why;
        if (stop > limits.max_block_bytes)
          why = over("the block", stop, limits.max_block_bytes);
        else if (in_game + grow > limits.max_game_block_bytes)
          why = over("its game's blocks", in_game + grow, limits.max_game_block_bytes);
        else if (blocks.all_bytes + grow > limits.max_all_block_bytes)
          why = over("all blocks", blocks.all_bytes + grow, limits.max_all_block_bytes);
        const std::string what = "a data block's bytes";
        if (!why.empty()) {
          refuse(c, what, why, "A data block was not kept: it is too large.");
          return true;
        }
        if (grow > 0 && !fits_budget(c, grow, what, "A data block was not kept: the service is full."))
          return true;
        budget.charge(Held::kBlocks, grow);
        blocks.all_bytes += grow;
        if (grow > 0) b.bytes.resize(stop);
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
      if (p.failed()) return true;
      const size_t cost = report_cost(r);
      if (c.blocks.resources.size() >= kMaxReported || c.blocks.reported_bytes + cost > kMaxReportedBytes)
        refuse(c, "a resource report",
               "the connection reported " + std::to_string(c.blocks.reported_bytes) + " bytes in " +
                   std::to_string(c.blocks.resources.size()) + " reports");
      else if (fits_budget(c, cost, "a resource report")) {
        budget.charge(Held::kReports, cost);
        c.blocks.reported_bytes += cost;
        c.blocks.resources.push_back(std::move(r));
      }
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
  // One token per user name, good for a token login from then on; none
  // while the budget cannot hold it (the login holds without).
  auto issued = blocks.issued_tokens.find(c.name);
  if (issued == blocks.issued_tokens.end()) {
    const size_t cost = entry_cost(2 * (c.name.size() + 32));
    if (!fits_budget(c, cost, "a login token")) return;
    budget.charge(Held::kAccounts, cost);
    issued = blocks.issued_tokens.emplace(c.name, std::string()).first;
  }
  std::string& token = issued->second;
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
