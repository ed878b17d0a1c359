#pragma once
// The cache of binary data blocks.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"

namespace kiv {

struct DataBlock {
  std::vector<uint8_t> bytes;
  bool open = false;
  bool locked = false;
  plat::ScriptHandle open_callback = -1;
};

struct DataBlocks {
  std::unordered_map<double, DataBlock> blocks;
};

}  // namespace kiv
