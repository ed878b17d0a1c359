// Whole layout documents (constants, styles and markup): each input either
// loads into a laid-out window or is reported as an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout/wle.h"
#include "platform/headless/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::HeadlessHost host;
  host.engine.add_room(plat::RoomInfo{"room", 640, 360});
  host.engine.start();
  wle::Wle w(host.engine);
  std::string_view doc(reinterpret_cast<const char*>(data), size);
  try {
    int root = w.wle_load(doc);
    if (root < 0) __builtin_trap();  // with the throwing handler an error never returns
    w.wle_position(root, 0, 0, 320, 180);
    // A fragment of the same document replaces the root's children.
    w.wle_replace_children(root, root, doc.substr(doc.size() / 2));
    w.wle_position(root, 0, 0, 640, 360);
    w.wle_destroy(root, false);
  } catch (const plat::FatalError&) {
  }
  return 0;
}
