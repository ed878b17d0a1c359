#pragma once
// Stepping games and the local service over loopback until something arrives.
#include <chrono>
#include <functional>
#include <thread>

namespace loopback {

// Runs `frame` until `done` holds, `limit` times at the most; the sleep lets
// loopback bytes land.
inline bool run_until(const std::function<void()>& frame, const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit; ++i) {
    frame();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace loopback
