#pragma once
// Binary data blocks, remote commands, the update answer and the location: what the service keeps for the
// game and for each connection.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kiv::local {

class LocalService;

// One stored block of one game. A block nobody wrote yet is reported with
// length -1, so the client keeps what it had. While it is locked only its
// holder's close changes it; unlocked, any player's close does.
struct StoredBlock {
  bool exists = false;
  std::vector<uint8_t> bytes;
  int holder = 0;           // the connection holding its lock; 0 none
  std::deque<int> waiting;  // connections waiting for the lock, in order
};

struct BlocksState {
  // By game identifier (of the connection request) and block id.
  std::map<std::pair<double, int32_t>, StoredBlock> blocks;

  size_t all_bytes = 0;  // of every block; the caps on blocks are ServiceLimits

  // Settings.
  bool lock_waits = true;     // a second locked open waits for the lock; false: refused at once
  double latest_version = 0;  // a game older than this hears that an update is available
  // Sent to every player at login (the loopback cannot know where anyone is).
  uint32_t loc_isonum = 0;
  std::string loc_countrycode = "ZZ";
  std::string loc_countryname = "Unknown";
  std::string loc_languages = "en";
  bool hand_out_tokens = true;                       // an account login is handed a login token (message 145)
  std::map<std::string, std::string> issued_tokens;  // user name to the token handed out
};

// A resource report entry (messages 20 and 31); sprites carry eight metrics.
struct ReportedResource {
  int kind = 0;  // 0 sound, 1 object, 2 room, 3 script, 4 sprite
  int32_t index = 0;
  std::string name;
  std::vector<int32_t> metrics;  // width, height, x and y origin, box top, left, right, bottom
};

struct BlocksConn {
  double version = -1;  // the game version of message 65; -1 before it
  std::vector<ReportedResource> resources;
  size_t reported_bytes = 0;           // what `resources` cost (report_cost)
  int32_t policy_a = 0, policy_b = 0;  // the last sending policy (message 143)
  int policies = 0;
};

// Test commands: frames a room or sound command towards a connection.
// message: 80 go to room arg, 81 next, 82 previous, 83 restart, 84 stop sound arg, 85 stop all.
void send_room_or_sound_command(LocalService& s, int conn, uint8_t message, int32_t arg = 0);
// Message 21: operation 0 play, 1 loop, 2 stop.
void send_sound_command(LocalService& s, int conn, int32_t sound, uint8_t operation);
// Message 20: asks for a resource report of a kind.
void request_resources(LocalService& s, int conn, uint8_t kind);

}  // namespace kiv::local
