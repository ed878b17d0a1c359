#pragma once
// The loopback service: a single-threaded stand-in for the online service on
// 127.0.0.1. It accepts clients up to a limit, answers the ConnectionRequest
// and runs the ping exchange, so tests (and a person trying two games side by
// side) have a real peer; tests may have it keep what each connection sent.
// poll() does all the work; call it between client frames, or after wait().
//
// Output is only ever queued, never sent, while messages are handled: every
// frame towards a connection goes through one place (queue), which checks the
// pending limit and counts what a sender has relayed. A connection past a
// limit is marked dropped there and closed at the end of the poll, never
// inside a walk over the connections or the players.
//
// To teach it a message: add a case to LocalService::handle (one switch over
// the MessageId, with the per-connection record at hand).
#include <sys/epoll.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/services/crypto.h"
#include "client/wire/caches.h"
#include "client/wire/framing.h"
#include "platform/buffer.h"
#include "platform/socket.h"
#include "tools/local-service/blocks.h"
#include "tools/local-service/budget.h"
#include "tools/local-service/lists.h"
#include "tools/local-service/relay.h"
#include "tools/local-service/rights.h"
#include "tools/local-service/shared_state.h"

namespace kiv::local {

struct ReceivedFrame {
  uint8_t id = 0;
  std::vector<uint8_t> payload;  // the bytes after the MessageId
};

// One client connection.
struct Connection {
  int id = 0;
  plat::TcpSocket socket;
  wire::ReceiveBuffers in;  // frames as a client writes them; the first has a u16 length
  plat::Buffer out;         // frames waiting to be sent, from 0 to out.tell()
  wire::WireCaches caches;  // the client's definitions, and ours towards it
  bool accepted = false;    // its ConnectionRequest arrived and was answered
  int64_t opened_ms = 0;    // when it was accepted from the listener
  wire::ConnectionRequest request;
  std::vector<ReceivedFrame> received;  // with recording on: every frame after the ConnectionRequest
  int64_t ping_sent_ms = -1;            // when the unanswered ping left; -1 none
  int64_t last_ping_ms = 0;             // when the last ping left
  int64_t ping_ms = 0;                  // the last measured round trip
  int pings_answered = 0;
  // The login on this connection and what its player last sent (accounts.cpp, relay.cpp).
  bool logged_in = false;
  wire::PlayerId player_id = 0;
  std::string name;
  bool guest = false;
  uint64_t join_order = 0;
  std::map<std::string, plat::Value> vars;
  double x = 0, y = 0, speed = 0, direction = 0;
  // While this client reads slower than positions come, only the latest
  // position of each of these players waits for it (relay.cpp).
  std::vector<const Connection*> held;
  bool chat_team_only = false;  // message 11: its lines reach its own team only (chat.cpp)
  // What each further service keeps per connection (their own headers).
  SharedConn shared;  // globals, stores, instances
  ListsConn lists;    // scores, friends, sessions, teams, versus, peer messages, admin
  BlocksConn blocks;  // data blocks, remote commands, update, location
  RightsConn rights;  // what it sent before its login (rights.cpp)
  // What it holds against its caps and the memory budget (budget.h).
  size_t name_cache_bytes = 0;
  size_t registrations = 0;
  size_t variable_bytes = 0;    // of `vars`
  bool variables_full = false;  // its variables reached their caps (logged once per login)

  // The network loop's record of it (service.cpp). Past a limit, or with its
  // socket gone, it is dropped: nothing more is queued for it or read from
  // it, and it is closed at the next poll.
  bool dropped = false;
  bool flush_listed = false;  // in the service's list of connections with output to send
  bool blocked = false;       // its socket took not all that waited: sent again once writable
  bool writable = false;      // the last socket poll found room to send
  RelayMeter relay;           // what it had relayed to others lately (relay.h)
  size_t buffered = 0;        // its buffers at their last count, in the service's total (budget.cpp)
};

// A registered account: the two digests a password login must match.
struct Account {
  std::string h1;
  uint8_t length = 0;
  std::string h2;
  std::string mail;
};

// What keeps a running service up under abuse; each refusal is logged.
struct ServiceLimits {
  // The longest frame a client may announce (L, the bytes after the prefix):
  // above the longest message the protocol needs (an instance sync of 14
  // variables with names and texts of 65535 bytes is under 2 MiB).
  size_t max_frame_bytes = size_t{4} << 20;
  // Bytes waiting for a client that does not read; a client that a frame
  // would take past it is dropped at once.
  size_t max_pending_bytes = size_t{4} << 20;
  // Open connections; past it a new one is closed at once.
  size_t max_connections = 128;
  // A connection that has not sent its ConnectionRequest by then is closed.
  int64_t handshake_timeout_ms = 10000;
  // Player-store writes and deletes a connection makes before its login are
  // held for the player who logs in on it, up to these bytes (the last of
  // each key: its key, its value and 128 for the entry); past them a write is
  // refused.
  size_t max_early_store_bytes = size_t{64} << 10;

  // What clients make the service hold, in all: the connections' buffers
  // (max_buffered_bytes of it) and, in the rest, what it stores for them
  // (budget.h); a request past it is refused. Within it, the caps of each
  // kind. The defaults keep what every login receives under a quarter of
  // max_pending_bytes (unsound_limits).
  size_t memory_budget_bytes = size_t{384} << 20;
  // The share of the budget for every connection's buffers: the bytes coming
  // in, the bytes waiting to go out and its send caches. When they would pass
  // it, the connection holding the most is dropped.
  size_t max_buffered_bytes = size_t{128} << 20;
  // What is left of the budget for what the service stores.
  size_t stored_budget_bytes() const {
    return memory_budget_bytes > max_buffered_bytes ? memory_budget_bytes - max_buffered_bytes : 0;
  }
  size_t max_value_bytes = size_t{32} << 10;  // a global or store value: its key and its value
  // The name of a variable or the key of a value; longer ones are neither
  // kept nor relayed, so the service's own name caches towards each client
  // stay small.
  size_t max_key_bytes = 128;
  // Each store: the globals of a game, its game store, each player store.
  size_t max_store_values = 1024;
  size_t max_store_bytes = size_t{128} << 10;
  // The globals and the game store of one game together.
  size_t max_game_values = 1536;
  size_t max_game_bytes = size_t{192} << 10;
  // A player's own variables kept for later logins; past these they are relayed only.
  size_t max_player_variables = 32;
  size_t max_player_variable_bytes = 1024;
  size_t max_name_bytes = 64;  // a user name, and the name of a guest highscore
  size_t max_sessions_per_game = 32;
  size_t max_session_tag_bytes = 256;
  size_t max_highscore_entries = 100;  // per list: the best are kept
  size_t max_friends = 100;            // per user
  // Names a connection's definitions hold; past it the connection is dropped,
  // as its later records could no longer be read right.
  size_t max_name_cache_bytes = size_t{256} << 10;
  size_t max_registrations = 5;  // accounts registered per connection
  // Data blocks: one block's bytes, then per game and in all.
  size_t max_block_bytes = size_t{512} << 10;
  size_t max_blocks_per_game = 256;
  size_t max_game_block_bytes = size_t{16} << 20;
  size_t max_blocks = 4096;
  size_t max_all_block_bytes = size_t{64} << 20;
  // Bytes a second that one sender's messages may have queued for the other
  // connections (positions, variables, chat, peer messages, instance syncs);
  // past it the sender's messages are dropped, so no sender can fill another
  // client's pending bytes. A player of a full service (128 connections) at
  // 60 positions a second relays about 0.1 MiB a second (127 x 60 x some 14
  // bytes), twenty times inside it; and it is half the pending limit, so a
  // reader that falls a second behind is not dropped for what one sender had
  // relayed.
  size_t max_relay_bytes_per_second = size_t{2} << 20;
};

class LocalService {
 public:
  // Time in milliseconds; tests may drive it by hand.
  std::function<int64_t()> now_ms;
  // Pings leave this often per connection; 0 turns them off.
  int64_t ping_interval_ms = 1000;
  ServiceLimits limits;
  // Keep every received frame for received(); off, the service keeps no history.
  bool record_received = false;
  // Where the service's log lines go (refusals, dropped clients); stderr by default.
  std::function<void(const std::string&)> log;
  // What the service holds for its clients against limits.memory_budget_bytes.
  MemoryBudget budget;

  LocalService();
  // Listens on 127.0.0.1:port (0 picks a free port). False when it cannot.
  bool listen(int port = 25500);
  int port() const { return listener_.port(); }

  // Accepts waiting clients, reads and handles what arrived on the sockets
  // that have bytes, sends pings when due, closes the connections dropped
  // meanwhile, then sends what waits. It uses what the last wait() found, or
  // asks the sockets itself (without waiting) when no wait() came before.
  void poll();
  // Waits until a socket has work (a client to accept, bytes to read, room to
  // send what waits) or timeout_ms pass, and keeps what it found for poll().
  // A busy service wakes at most once per gather_ms: work that comes sooner
  // is gathered, so one poll reads many clients and each client's output
  // leaves in one write.
  void wait(int timeout_ms);
  int gather_ms = 8;

  // Test API.
  std::vector<int> connections() const;
  Connection* connection(int id);
  // Frames a message towards a connection; it leaves at the next poll. A
  // connection that it would take past the pending limit is dropped instead.
  void send(int id, uint8_t message, const plat::Buffer& body);
  void send(int id, uint8_t message);
  void send(Connection& c, uint8_t message, const plat::Buffer& body);
  void send(Connection& c, uint8_t message);
  // A message whose body is one byte.
  void send_u8(Connection& c, uint8_t message, uint32_t value);
  // What a connection sent, while record_received is on (empty for an unknown one).
  const std::vector<ReceivedFrame>& received(int id) const;
  // Bytes the service holds in buffers for all its connections.
  size_t buffered_bytes() const;
  // Bytes the service holds for its clients by the memory budget (budget.h).
  size_t held_bytes() const { return budget.held.total(); }
  // What the connections' buffers hold by the service's running count,
  // against limits.max_buffered_bytes (budget.cpp).
  size_t buffers_counted() const { return buffered_; }
  // The most one login can receive under the caps; empty when that stays
  // under a quarter of the pending limit, every data block can be delivered
  // and the buffers' share holds one connection at its limits and leaves part
  // of the budget for what is stored, else one line that says what does not
  // (budget.cpp).
  size_t login_burst_bound() const;
  std::string unsound_limits() const;
  // Sends every list that changed since the last call once to each player of
  // its game: the session lists and the highscore lists. poll() calls it once
  // all input is handled.
  void publish_changes();
  // Sends a ping now (message 100, or 101 above 765 ms).
  void ping(int id);
  // Closes a connection from the service side.
  void close(int id);
  // A connection without a socket, and bytes handed to it as if it had sent
  // them (fuzzing and tests of the message handling); what the service sends
  // it collects in its `out`. False, and the connection is closed, when the
  // bytes break a limit.
  int attach();
  bool feed(int id, const uint8_t* data, size_t n);

  // Accounts and players (accounts.cpp, relay.cpp).
  kiv::PasswordSalts salts;                   // the same values as the client's
  std::map<std::string, Account> accounts;    // by user name
  std::map<std::string, std::string> tokens;  // login token to user name
  wire::PlayerId next_player_id = 1001;       // the id of the next login
  // The logged-in connections in join order; logging a player in or out
  // changes it, so nothing that walks it does either.
  const std::vector<Connection*>& players() const { return players_; }
  // Calls f with every logged-in player of the game but `except`, in join order.
  template <class F>
  void for_game(double game, const Connection* except, F f) const {
    for (Connection* o : players_)
      if (o != except && o->request.game_id == game) f(*o);
  }

  // The further services, each with its state and its handlers in its own
  // files. A serve_ handler returns true when it took the message; the login
  // and logout hooks run after a login succeeded and when a login ends.
  SharedState shared;  // shared_state.h
  ListsState lists;    // lists.h
  BlocksState blocks;  // blocks.h
  bool serve_shared(Connection& c, uint8_t id, plat::Buffer& p, size_t end);
  bool serve_lists(Connection& c, uint8_t id, plat::Buffer& p, size_t end);
  bool serve_blocks(Connection& c, uint8_t id, plat::Buffer& p, size_t end);
  void shared_login(Connection& c);
  void shared_logout(Connection& c);
  void lists_login(Connection& c);
  void lists_logout(Connection& c);
  // Sessions, teams, versus rounds, peer messages and administration
  // (groups.cpp), reached through the lists hooks; groups_tick runs the
  // versus clocks at every poll.
  bool serve_groups(Connection& c, uint8_t id, plat::Buffer& p, size_t end);
  void groups_login(Connection& c);
  void groups_logout(Connection& c);
  void groups_tick();
  // Begins a versus round of every logged-in player of the game, ending after
  // the seconds given (or when one of them ends it). False when one runs or
  // nobody plays.
  bool begin_versus(double game, int32_t seconds);
  void blocks_login(Connection& c);
  void blocks_logout(Connection& c);
  // The login check in front of the further services (rights.cpp): true when
  // the connection's player is logged in; else the message is held for the
  // login or refused. rights_login hands the held version question on.
  bool admitted(Connection& c, uint8_t id, plat::Buffer& p);
  void rights_login(Connection& c);
  // Applies the player-store writes and deletes held for the login to its
  // player's store within the store's caps; forget_early_store drops them.
  // Both credit the budget with what they held.
  void apply_early_store(Connection& c);
  void forget_early_store(Connection& c);
  // Whether a login to the game would find a SyncId range free (shared_state.cpp).
  bool has_free_range(double game);
  // A refused request: one log line, and message 16 with the answer when it
  // is not empty (budget.cpp).
  void refuse(Connection& c, const std::string& what, const std::string& why, const std::string& answer = {});
  // Whether n more bytes fit the memory budget; when not, refused as above.
  bool fits_budget(Connection& c, size_t n, const std::string& what, const std::string& answer = {});
  // Whether a name fits max_key_bytes; when not, refused as above.
  bool key_fits(Connection& c, const std::string& name, const std::string& what);
  // Forgets the names each connection's caches saw once, past a few hundred
  // per family: only their second use would give them a slot (budget.cpp).
  void trim_send_caches();
  // Keeps a value in a store (of the game, when given) within the caps and
  // the budget; false when refused (shared_state.cpp).
  bool keep_value(Connection& c, ValueStore& store, SharedGame* game, const std::string& what,
                  const std::string& key, const plat::Value& v);
  void erase_value(ValueStore& store, const std::string& key);
  // The logged-in player's store, made at its first value; none (refused as
  // above) when the budget cannot hold it (shared_state.cpp).
  ValueStore* player_store(Connection& c);
  // Keeps a player's own variable for later logins within its caps (accounts.cpp).
  void keep_player_variable(Connection& c, const std::string& name, const plat::Value& v);
  // What a login adds: at a name's first, its user record and its login
  // count; at a game's first, the game's record that holds its SyncId ranges (lists.cpp).
  size_t login_cost(const std::string& name, double game) const;
  // Keeps a highscore among the best of its list; false when it is not kept (lists.cpp).
  bool keep_highscore(Connection& c, uint32_t list, const std::string& name, double score, bool replace);
  // Sends each changed session list once (groups.cpp).
  void publish_session_lists();

 private:
  friend HeldBytes measure_held(const LocalService& s);
  friend size_t measure_buffers(const LocalService& s);
  // Counts the connection's buffers anew into the total, dropping the
  // connection holding the most while the total is past its share.
  void count_buffers(Connection& c);
  // Makes room for `more` bytes that connection `c` is about to add to its
  // buffers: while they would take the total past its share, the connection
  // holding the most (counting those bytes) is dropped, `c` too perhaps.
  void fit_buffers(Connection& c, size_t more);
  // Grows a buffer to hold `more` bytes past its position before they are
  // written, within the buffers' share; false when `c` was dropped instead.
  bool grow_buffer(Connection& c, plat::Buffer& b, size_t more, size_t most);
  // Ends a connection: its login, then what it holds (budget.cpp). Every
  // close goes through it, so the budget is credited whatever ended it.
  void end_connection(Connection& c);
  // Takes a name definition within the connection's cap; past it the
  // connection is dropped.
  bool take_definition(Connection& c, uint8_t id, plat::Buffer& p);
  void accept_new();
  // Polls the sockets, keeping the readable ones for poll().
  void poll_sockets(int timeout_ms);
  // Has the socket poll report room to send on the connection's socket, or not.
  void watch_writable(Connection& c, bool on);
  bool read(Connection& c);
  bool take(Connection& c, const uint8_t* data, size_t n);
  // The handshake time-out and the pings, for every connection.
  void run_timers(int64_t now);
  // Marks a connection dropped (with a log line when `why` is not empty) and
  // lets go of what waits for it; its frames after this are passed over.
  void drop(Connection& c, const std::string& why);
  // Ends and closes the dropped connections (end_connection); what their
  // logouts send may drop more, which go too.
  void close_dropped();
  void handle(Connection& c, uint8_t id, plat::Buffer& payload, size_t end);
  // Appends a frame to the connection's output, or drops it at the pending
  // limit; counts the bytes for the sender being handled (relay.cpp).
  bool queue(Connection& to, uint8_t id, const plat::Buffer& body);
  // Whether the sender's message is refused for what it relayed lately (relay.cpp).
  bool throttled(Connection& c, uint8_t id, int64_t now);
  void list_for_flush(Connection& c);
  void flush_waiting();
  bool flush(Connection& c);
  // Lets go of a buffer grown by a burst once it is empty.
  void shrink_buffers(Connection& c);
  void handle_login(Connection& c, plat::Buffer& p);
  void handle_register(Connection& c, plat::Buffer& p);
  void handle_account_query(Connection& c, plat::Buffer& p);
  void handle_logout(Connection& c);
  void relay_variable(Connection& c, plat::Buffer& p);
  void relay_position(Connection& c, uint8_t id, plat::Buffer& p, size_t end);
  // Relays the positions received since the last call (relay.cpp).
  void relay_positions();
  // Frames a position of `from` for `to`, straight into its output.
  void write_position(Connection& to, wire::PlayerId from, uint8_t id, const uint8_t* fields, size_t n);
  // Sends the held positions once the client has taken what waited.
  void release_held(Connection& c);
  void send_player_state(Connection& to, const Connection& from);
  void announce_master();
  // Chat (chat.cpp): who receives a line is decided in chat_reaches alone.
  void relay_chat(Connection& from, plat::Buffer& p);
  void set_chat_mode(Connection& c, plat::Buffer& p);
  bool chat_reaches(const Connection& from, const Connection& to) const;
  // Groups (groups.cpp).
  void end_versus(double game);
  void admin_request(Connection& c, uint8_t id, plat::Buffer& p);
  uint64_t joins_ = 0;
  std::vector<Connection*> players_;  // logged in, in join order; changes at login and logout
  plat::Buffer scratch_;              // a message body being built, reused
  std::vector<uint8_t> read_buf_;     // received bytes, reused by every read
  wire::PlayerId master_ = 0;

  plat::TcpListener listener_;
  std::map<int, Connection> conns_;
  int next_id_ = 1;
  // The loop's work lists, by connection id (a closed connection's id stays
  // unknown for good, so a stale entry is skipped).
  std::vector<int> readable_;       // what the last socket poll found bytes or an end on
  bool listener_ready_ = false;     // ... and whether a client waits to be accepted
  bool polled_ = false;             // wait() polled the sockets since the last poll()
  std::vector<int> to_flush_;       // connections with output or held positions
  std::vector<int> dropped_;        // marked dropped, to close at the end of the poll
  Connection* relaying_ = nullptr;  // the sender whose frame is handled now
  Connection* taking_ = nullptr;    // the connection whose bytes are cut into frames now
  size_t buffered_ = 0;             // what the live connections' buffers hold (budget.cpp)
  PositionBatch positions_;         // received, not yet relayed (relay.cpp)
  int64_t last_wake_ms_ = 0;        // when wait() last returned (the steady clock)
  // The listener and every socket in one epoll set, each by its connection
  // id (the listener 0), so a wake-up costs what is ready, not the number
  // of connections.
  struct EventSet {
    int fd = -1;
    EventSet();
    ~EventSet();
    EventSet(const EventSet&) = delete;
    EventSet& operator=(const EventSet&) = delete;
  };
  EventSet events_;
  std::vector<epoll_event> ready_;  // what epoll_wait returns
};

}  // namespace kiv::local
