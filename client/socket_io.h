#pragma once
// The socket calls the client makes, as one small table of functions. By
// default they go to the engine's sockets; a test can replace single entries
// (a send that takes part of the bytes, a send that fails) without a network.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace plat {
class Engine;
}

namespace kiv {

struct SocketIo {
  std::function<int()> create;                               // a new socket's number
  std::function<void(int)> destroy;                          //
  std::function<void(int)> set_timeout;                      // connect time-out in ms
  std::function<int(int, const std::string&, int)> connect;  // 0 success, negative failure
  std::function<long(int, const uint8_t*, size_t)> send;     // count sent, 0 would block, <0 error
  std::function<std::string(const std::string&)> resolve;    // dotted address, "" when unknown
};

// The engine's sockets; events of the sockets go to every instance (the
// controller picks its own by number).
SocketIo engine_socket_io(plat::Engine& engine);

}  // namespace kiv
