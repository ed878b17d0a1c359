// The service's accounts and logins: guest, password and token logins with
// their result codes, registration (accounts kept in memory, as the two
// password digests only), the account query, and the join and leave
// announcements between the logged-in players. Names, a player's kept
// variables and the accounts one connection registers have caps, and every
// login, account and token is charged to the memory budget.
//
// The digests are computed here by a SHA-512 of the service's own, so a
// password login that passes checks the client's hashing against a second,
// independent implementation.
#include <algorithm>
#include <array>
#include <cstring>

#include "client/sync/position_codec.h"
#include "client/wire/values.h"
#include "platform/utf8.h"
#include "tools/local-service/relay.h"
#include "tools/local-service/service.h"

namespace kiv::local {

namespace {

// Message ids and login result codes as the client knows them.
constexpr uint8_t kLogin = 2, kVariable = 3, kPosition = 4, kJoinLeave = 5, kAccountAnswer = 23, kOwnId = 24,
                  kGuest = 50, kRegister = 52, kMaster = 53, kOwnName = 131;
// The first byte of a join or leave message. The silent form introduces players who were there
// before the newcomer.
constexpr int kJoined = 0, kLeft = 1, kJoinedSilently = 2;
// Reasons for a refused login, sent as the second byte of the login answer behind a 0.
constexpr int kNeedPassword = 1, kNoAccount = 2, kWrongPassword = 3, kServerFull = 4, kSameName = 5,
              kAlreadyIn = 6, kBanned = 7, kBadName = 11;
// The single byte that answers a registration. A registration that the memory budget turns down
// gets 0.
constexpr int kRegistered = 1, kPasswordsDiffer = 2, kBadMail = 3, kNameTaken = 4, kMailTaken = 5,
              kNameShort = 6, kPasswordShort = 7, kNameInvalid = 8, kTooManyAccounts = 9, kNotRegistered = 0;
// The longest mail address there is.
constexpr size_t kMaxMailBytes = 254;

// SHA-512 (FIPS 180-4).
constexpr std::array<uint64_t, 80> kK = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

// n must lie between 1 and 63, since a shift by 0 on one side means a shift by 64 on the other,
// which is undefined. The callers here pass constants from 1 to 61.
uint64_t rotr(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// Hashes the bytes of the message and returns 128 lowercase hex digits. The message is padded to
// whole 128-byte blocks, and each block is mixed into the eight words of h. Logins compare the
// result as text, so the letter case of the digits matters.
std::string sha512_hex(const std::string& message) {
  std::array<uint64_t, 8> h = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                               0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                               0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
  std::string m = message;
  const uint64_t bits = static_cast<uint64_t>(message.size()) * 8;
  // One 0x80 byte and then zeros up to 112 modulo 128 leave 16 bytes for the length. A message of
  // 111 bytes needs no zeros and fits one block; one of 112 bytes spills over into a second.
  m.push_back(static_cast<char>(0x80));
  while (m.size() % 128 != 112) m.push_back('\0');
  for (int i = 0; i < 8; ++i) m.push_back('\0');  // the high 64 bits of the 128-bit length
  for (int i = 7; i >= 0; --i) m.push_back(static_cast<char>(bits >> (8 * i)));
  for (size_t block = 0; block < m.size(); block += 128) {
    std::array<uint64_t, 80> w{};
    // Words are read with the highest byte first. The cast to uint8_t matters where char is
    // signed: a byte of 0x80 or more would otherwise set all the upper bits of the word.
    for (int t = 0; t < 16; ++t)
      for (int k = 0; k < 8; ++k) w[t] = w[t] << 8 | static_cast<uint8_t>(m[block + t * 8 + k]);
    for (int t = 16; t < 80; ++t) {
      const uint64_t s0 = rotr(w[t - 15], 1) ^ rotr(w[t - 15], 8) ^ (w[t - 15] >> 7);
      const uint64_t s1 = rotr(w[t - 2], 19) ^ rotr(w[t - 2], 61) ^ (w[t - 2] >> 6);
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    // The rounds work on a copy, because the old h is added back once the block is done.
    std::array<uint64_t, 8> v = h;
    for (int t = 0; t < 80; ++t) {
      const uint64_t s1 = rotr(v[4], 14) ^ rotr(v[4], 18) ^ rotr(v[4], 41);
      const uint64_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
      const uint64_t t1 = v[7] + s1 + ch + kK[t] + w[t];
      const uint64_t s0 = rotr(v[0], 28) ^ rotr(v[0], 34) ^ rotr(v[0], 39);
      const uint64_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      const uint64_t t2 = s0 + maj;
      // Moves each word one place up, from the top down so that none is overwritten too early. t1
      // and t2 were computed before this, and v[4] now holds the former v[3], to which t1 is
      // added.
      for (int k = 7; k > 0; --k) v[k] = v[k - 1];
      v[4] += t1;
      v[0] = t1 + t2;
    }
    for (int k = 0; k < 8; ++k) h[k] += v[k];
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint64_t word : h)
    for (int i = 60; i >= 0; i -= 4) out.push_back(kHex[(word >> i) & 15]);
  return out;
}

// A text one byte per character (the code's low 8 bits), as the client hashes it.
std::string char_bytes(std::string_view text) {
  std::string out;
  // utf8_next moves i to the next character. U+00E9 becomes the single byte 0xE9, and U+0141 keeps
  // only 0x41.
  for (size_t i = 0; i < text.size();) out.push_back(static_cast<char>(plat::utf8_next(text, i) & 255));
  return out;
}

// Counts characters and not bytes, so an accented letter of two UTF-8 bytes counts once. Password
// lengths are measured this way.
size_t char_count(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) plat::utf8_next(text, i);
  return n;
}

// Collects 6 bits per character and gives out a byte whenever 8 are there. Characters outside the
// alphabet, such as = and line breaks, are skipped, and a rest below 8 bits is dropped: TQ== gives
// 12 bits, one byte (77, the letter M) and 4 unused bits.
std::string base64_decode(std::string_view text) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char ch : text) {
    int v = -1;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    if (ch == '+') v = 62;
    if (ch == '/') v = 63;
    if (v < 0) continue;
    acc = acc << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 255));
    }
  }
  return out;
}

// Allows ASCII letters, digits and the underscore. An empty name passes, so callers check for
// emptiness or length themselves.
bool valid_name(std::string_view name) {
  for (char ch : name)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'))
      return false;
  return true;
}

bool valid_mail(std::string_view mail) {
  const size_t at = mail.find('@');
  return at != std::string_view::npos && mail.find('.', at) != std::string_view::npos;
}

}  // namespace

// Reads the fields its mode calls for, picks at most one reason to refuse, and otherwise turns the
// connection into a player and tells both sides. Mode 0 is a guest, 1 a password login with two
// digests and a length, 2 a token. A message that ends early gets no answer and changes nothing.
void LocalService::handle_login(Connection& c, plat::Buffer& p) {
  const int mode = p.read_u8();
  std::string user = wire::XServer_readstring(p);
  std::string h1, h2, token;
  int length = 0;
  if (mode == 1) {
    h1 = wire::XServer_readstring(p);
    length = p.read_u8();
    h2 = wire::XServer_readstring(p);
  } else if (mode == 2) {
    token = wire::XServer_readstring(p);
  }
  if (p.failed()) return;

  int code = -1;  // -1: the login succeeds
  if (c.logged_in) {
    code = kAlreadyIn;
  } else if (mode == 2) {
    // The account's name comes from the token table and replaces the one in the message, so the
    // ban, duplicate and budget checks below work on the real name.
    auto t = tokens.find(token);
    if (t == tokens.end())
      code = kWrongPassword;
    else
      user = t->second;
  } else if (mode == 1) {
    auto a = accounts.find(user);
    // All three parts must match what handle_register stored. The length is the character count's
    // low 8 bits, which is why one byte is enough to compare it.
    if (a == accounts.end())
      code = kNoAccount;
    else if (a->second.h1 != h1 || a->second.length != length || a->second.h2 != h2)
      code = kWrongPassword;
  } else if (mode == 0) {
    if (user.size() > limits.max_name_bytes) {
      code = kBadName;
      refuse(c, "a guest login",
             "its name is " + std::to_string(user.size()) + " bytes, the limit is " +
                 std::to_string(limits.max_name_bytes));
    } else if (user.empty() || !valid_name(user))
      code = kBadName;
    else if (accounts.count(user))
      code = kNeedPassword;
  } else {
    code = kBadName;
  }
  // The checks from here on apply to every mode, and each runs only while no earlier one has set a
  // code, so the client gets the first reason found.
  if (code < 0 && lists.is_banned(c.request.game_id, user)) code = kBanned;
  if (code < 0)
    for (Connection* o : players())
      if (o->name == user) code = kSameName;
  // Every player of a game holds a SyncId range of its own, or none can sync.
  if (code < 0 && !has_free_range(c.request.game_id)) {
    code = kServerFull;
    log("refused the login of " + user + " on connection " + std::to_string(c.id) +
        ": no SyncId range is free in its game");
  }
  if (code < 0 && !fits_budget(c, login_cost(user, c.request.game_id), "a login")) code = kServerFull;
  if (code >= 0) {
    plat::Buffer body;
    // A refusal is 0 followed by the reason, so a wrong password answers 0, 3. A successful login
    // sends the single byte 1 instead.
    body.write_u8(0);
    body.write_u8(static_cast<uint32_t>(code));
    send(c, kLogin, body);
    return;
  }

  c.logged_in = true;
  // Each login draws a new id, also when the same connection logs in again.
  c.player_id = next_player_id++;
  c.name = user;
  c.guest = mode == 0;
  c.join_order = ++joins_;
  // Appending keeps the list in join order. announce_master relies on this: the front is the
  // earliest player and the back is the newcomer.
  players_.push_back(&c);
  c.vars.clear();
  c.x = c.y = c.speed = c.direction = 0;
  plat::Buffer id;
  // The 64-bit id goes out as two words, low one first: 4294967301 is sent as 5 and then 1.
  id.write_u32(static_cast<uint32_t>(c.player_id));
  id.write_u32(static_cast<uint32_t>(c.player_id >> 32));
  send(c, kOwnId, id);
  plat::Buffer name;
  wire::XServer_writestring(name, user);
  send(c, kOwnName, name);
  if (c.guest) send(c, kGuest);
  send_u8(c, kLogin, 1);

  // Works in both directions at once: the newcomer learns of each player already there, and each
  // of them hears of the newcomer. The newcomer is in the list by now and has to skip itself.
  for (Connection* o : players()) {
    if (o == &c) continue;
    send_player_state(c, *o);
    plat::Buffer join;
    join.write_u8(kJoined);
    // Every receiver has slots of its own, so the body must be built anew with that receiver's
    // caches. A slot definition may go into its output during this call and has to come ahead of
    // the frame that send adds.
    o->caches.XKiv_cache_player_write(join, o->out, c.player_id);
    wire::XServer_writestring(join, c.name);
    send(*o, kJoinLeave, join);
  }
  announce_master();
  shared_login(c);
  lists_login(c);
  blocks_login(c);
  rights_login(c);
}

// Everything the newcomer `to` needs to know of the player `from`: its silent
// join, its variables and its position.
void LocalService::send_player_state(Connection& to, const Connection& from) {
  plat::Buffer join;
  join.write_u8(kJoinedSilently);
  to.caches.XKiv_cache_player_write(join, to.out, from.player_id);
  wire::XServer_writestring(join, from.name);
  send(to, kJoinLeave, join);
  // Each variable travels in a message of its own that names the player first. The values come
  // from what keep_player_variable stored, so a variable that was not kept is not replayed here.
  for (const auto& [name, value] : from.vars) {
    plat::Buffer var;
    to.caches.XKiv_cache_player_write(var, to.out, from.player_id);
    to.caches.XServer_writevariable(var, to.out, 0, name, value, kRelayPrecision);
    send(to, kVariable, var);
  }
  plat::Buffer pos;
  to.caches.XKiv_cache_player_write(pos, to.out, from.player_id);
  // Positions go out as whole numbers; the cast drops any fraction toward zero.
  pos.write_s32(static_cast<int32_t>(from.x));
  pos.write_s32(static_cast<int32_t>(from.y));
  sync::write_motion12(pos, from.direction, from.speed);
  send(to, kPosition, pos);
}

// The master player is the earliest joined of the logged-in players; every
// player hears of it when it changes, a newcomer at its login.
void LocalService::announce_master() {
  const std::vector<Connection*>& all = players();  // a send marks a drop; the list changes only at close
  if (all.empty()) {
    // Forgets the former master, so that the next login is compared with 0 and not with a player
    // who has left.
    master_ = 0;
    return;
  }
  const wire::PlayerId master = all.front()->player_id;
  const bool changed = master != master_;
  master_ = master;
  for (Connection* o : all) {
    // With an unchanged master only the last in the list is told. If A, B and C join in turn, C's
    // login informs C alone; when A leaves, B becomes master and both B and C hear of it.
    if (!changed && o != all.back()) continue;
    plat::Buffer body;
    o->caches.XKiv_cache_player_write(body, o->out, master);
    send(*o, kMaster, body);
  }
}

// Remembers a variable for players who log in later, within the connection's limits and the memory
// budget. If the new value does not fit, nothing is changed, so an earlier value of the same name
// stays stored.
void LocalService::keep_player_variable(Connection& c, const std::string& name, const plat::Value& v) {
  const size_t bytes = value_bytes(name, v);
  auto it = c.vars.find(name);
  const bool added = it == c.vars.end();
  const size_t old = added ? 0 : value_bytes(name, it->second);
  // The old value's size is taken off before the new one is added. With 100 bytes held, replacing
  // 20 by 30 is measured as 110. Only a new name counts against the number of variables.
  const bool fits = (!added || c.vars.size() < limits.max_player_variables) &&
                    c.variable_bytes - old + bytes <= limits.max_player_variable_bytes;
  const size_t more = bytes + (added ? kEntryCost : 0);
  // The budget is asked only for growth. Testing more > old first also keeps the unsigned
  // subtraction from wrapping when a value shrinks.
  if (!fits || (more > old && !budget.fits(more - old, limits.stored_budget_bytes()))) {
    // Relayed all the same; only a later login misses it. Said once per login.
    if (!c.variables_full)
      log("connection " + std::to_string(c.id) + ": its variables reach their limits (" +
          std::to_string(limits.max_player_variables) + " and " +
          std::to_string(limits.max_player_variable_bytes) +
          " bytes) or the memory budget; later ones are relayed, not kept");
    // This flag only silences the log. A later, smaller value is still stored if it fits.
    c.variables_full = true;
    return;
  }
  // Gives back the old entry and charges the new one by the same formula that handle_logout uses
  // to return it, so charges and credits have to change together.
  budget.credit(Held::kPlayerVariables, added ? 0 : entry_cost(old));
  budget.charge(Held::kPlayerVariables, entry_cost(bytes));
  c.variable_bytes = c.variable_bytes - old + bytes;
  c.vars[name] = v;
}

// Undoes a login and tells the remaining players. A connection that is not logged in is left
// alone, so a second call does nothing.
void LocalService::handle_logout(Connection& c) {
  if (!c.logged_in) return;
  // The credits are worked out from the stored values, so this has to run before the variables are
  // cleared.
  for (const auto& [name, v] : c.vars)
    budget.credit(Held::kPlayerVariables, entry_cost(value_bytes(name, v)));
  c.vars.clear();
  c.variable_bytes = 0;
  c.variables_full = false;
  // These three run while the connection is still marked as logged in and still in the player
  // list.
  shared_logout(c);
  lists_logout(c);
  blocks_logout(c);
  c.logged_in = false;
  // Taken off the list before the messages below, so the leaver gets no notice of its own leaving
  // and announce_master chooses among those who remain.
  std::erase(players_, &c);
  c.held.clear();
  // Clears the other direction as well, so no player's held list keeps a pointer to this
  // connection.
  for (Connection* o : players_) std::erase(o->held, &c);
  for (Connection* o : players()) {
    plat::Buffer leave;
    leave.write_u8(kLeft);
    o->caches.XKiv_cache_player_write(leave, o->out, c.player_id);
    send(*o, kJoinLeave, leave);
  }
  announce_master();
}

// Checks the request in a fixed order and answers with the first reason found, or stores the
// account and answers kRegistered. The cheap limits on count and name size come first. An
// unreadable message gets no answer.
void LocalService::handle_register(Connection& c, plat::Buffer& p) {
  const std::string user = wire::XServer_readstring(p);
  std::string password = wire::XServer_readstring(p);
  std::string again = wire::XServer_readstring(p);
  const std::string mail = wire::XServer_readstring(p);
  if (p.failed()) return;
  int code = kRegistered;
  if (c.registrations >= limits.max_registrations) {
    code = kTooManyAccounts;
    refuse(c, "a registration",
           "it registered " + std::to_string(c.registrations) + " accounts, the limit is " +
               std::to_string(limits.max_registrations));
  } else if (user.size() > limits.max_name_bytes) {
    code = kNameInvalid;
    refuse(c, "a registration",
           "its name is " + std::to_string(user.size()) + " bytes, the limit is " +
               std::to_string(limits.max_name_bytes));
  } else if (!valid_name(user))
    code = kNameInvalid;
  else if (user.size() < 4)
    code = kNameShort;
  else if (accounts.count(user))
    code = kNameTaken;
  else if (password != again)
    code = kPasswordsDiffer;
  else if (char_count(password) < 6)
    code = kPasswordShort;
  else if (!valid_mail(mail) || mail.size() > kMaxMailBytes)
    code = kBadMail;
  // Goes through all the accounts, since they are keyed by name and not by mail. Addresses are
  // compared exactly, so a difference in letter case makes another address.
  for (const auto& [name, account] : accounts)
    if (code == kRegistered && account.mail == mail) code = kMailTaken;
  // 2 * 128 stands for the two digests, each 128 hex digits long.
  const size_t cost = entry_cost(user.size() + 2 * 128 + mail.size());
  if (code == kRegistered &&
      !fits_budget(c, cost, "a registration", "No account can be registered: the service is full."))
    code = kNotRegistered;
  if (code == kRegistered) {
    // Only the digests are kept, never the password.
    const std::string pw = char_bytes(password);
    Account a;
    // The first digest covers the password and salt1 decoded from base64; the second covers the
    // password, the name and salt2 taken as characters. Since the name is part of h2, the same
    // password gives different digests under two names.
    a.h1 = sha512_hex(pw + base64_decode(salts.salt1));
    // Keeps the low 8 bits, the same width handle_login reads: 300 characters are stored as 44.
    a.length = static_cast<uint8_t>(char_count(password) & 255);
    a.h2 = sha512_hex(pw + char_bytes(user) + char_bytes(salts.salt2));
    a.mail = mail;
    accounts[user] = std::move(a);
    budget.charge(Held::kAccounts, cost);
    // Only stored accounts count toward the connection's limit; refused attempts do not.
    ++c.registrations;
  }
  std::memset(password.data(), 0, password.size());
  std::memset(again.data(), 0, again.size());
  send_u8(c, kRegister, static_cast<uint32_t>(code));
}

void LocalService::handle_account_query(Connection& c, plat::Buffer& p) {
  const std::string user = wire::XServer_readstring(p);
  if (p.failed()) return;
  plat::Buffer body;
  // The name is repeated in the answer, so the client can tell which query it belongs to. The
  // number behind it is 1 for a registered name and 0 otherwise.
  wire::XServer_writestring(body, user);
  body.write_s32(accounts.count(user) ? 1 : 0);
  send(c, kAccountAnswer, body);
}

}  // namespace kiv::local
