#pragma once
// The InstanceSyncBlock of messages 8 and 26-30 without its variables: the
// flag byte, the object index, the position in one of eight forms, the motion
// and the variable count. Its VariableRecords (family 4) follow and are
// written and read by the caller with its name caches.
//
// Flag byte: bits 7-6 the x form, bits 5-4 the y form (or the combined form
// when x's is 3), bit 3 a four-byte object index, bit 2 a Motion12 (else a
// MotionNibble), bits 1-0 the variable count (3: a count byte follows).
#include <cstdint>

#include "platform/buffer.h"

namespace kiv::sync {

struct InstanceBlockHeader {
  int flags = 0;
  double object_index = 0;
  double x = 0, y = 0, direction = 0, speed = 0;
  int count = 0;  // variables that follow
};

// Writes the header for count variables and returns the flag byte. Both
// coordinates are rounded to whole numbers first, so every form carries the
// same position.
int write_instance_block(plat::Buffer& body, double object_index, double x, double y, double direction,
                         double speed, int count);

// Reads a header; check b.failed() before use.
InstanceBlockHeader read_instance_block(plat::Buffer& b);

}  // namespace kiv::sync
