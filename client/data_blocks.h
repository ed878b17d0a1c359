#pragma once
// The cache of binary data blocks: one record per block id ever opened, kept
// for the rest of the run and reused by every later open of that id.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "client/wire/framing.h"
#include "platform/engine.h"

namespace kiv {

// The value type codes the game passes to the block scripts.
inline constexpr int kBdbU8 = 301;
inline constexpr int kBdbU16 = 302;
inline constexpr int kBdbU32 = 303;
inline constexpr int kBdbS8 = 304;
inline constexpr int kBdbS16 = 305;
inline constexpr int kBdbS32 = 306;
inline constexpr int kBdbText = 307;
inline constexpr int kBdbF32 = 308;
inline constexpr int kBdbF64 = 309;

// How a value sits in a block's bytes (little-endian).
enum class BdbType { kU8, kU16, kU32, kS8, kS16, kS32, kText, kF32, kF64, kNone };

// The changed range of a block with nothing changed.
inline constexpr int64_t kNoChangeMin = 1073741824;
inline constexpr int64_t kNoChangeMax = -1;

// The largest block whose bytes one close message can carry: the frame holds the
// id and three s32 fields besides the bytes.
inline constexpr size_t kMaxBlockBytes = wire::kMaxClientFrameLength - 13;

struct DataBlock {
  plat::ScriptHandle open_callback = -1;                     // "callback_open"
  std::vector<uint8_t> bytes = std::vector<uint8_t>(32, 0);  // "buffer"
  size_t cursor = 0;                                         // the buffer's read/write position
  bool open = false;                                         // "opened"
  int locked = 0;                                            // "locked": the lock byte last received
  int64_t change_min = kNoChangeMin;                         // "change_min", inclusive
  int64_t change_max = kNoChangeMax;                         // "change_max", exclusive
};

struct DataBlocks {
  // By the block id as it travels (s32).
  std::unordered_map<int32_t, DataBlock> blocks;  // `__bdb_cache`

  // Opens and locks belong to the connection that made them: when it ends,
  // every record is closed and unlocked (the records and their bytes stay).
  void end_connection() {
    for (auto& [id, d] : blocks) {
      d.open = false;
      d.locked = 0;
    }
  }
};

// A number as an s32 field carries it: the low 32 bits of its whole part (0
// for one that is not finite or beyond 64 bits).
inline int32_t s32_field(double v) {
  if (!(v > -9.0e18 && v < 9.0e18)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v))));
}

}  // namespace kiv
