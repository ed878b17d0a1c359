/*
 * Fills the table of socket functions with forwards to the engine's network, except for name
 * lookup, which needs no engine. The lambdas hold that network by reference, so it must outlive
 * the table and its copies.
 */
#include "client/socket_io.h"

#include "platform/engine.h"
#include "platform/socket.h"

namespace kiv {

SocketIo engine_socket_io(plat::Engine& engine) {
  plat::Network& net = engine.net();
  SocketIo io;
  io.create = [&net] { return net.create_socket(-1); };
  io.destroy = [&net](int s) { net.destroy(s); };
  io.set_timeout = [&net](int ms) { net.set_timeout(ms); };
  io.connect = [&net](int s, const std::string& host, int port) { return net.connect(s, host, port); };
  io.send = [&net](int s, const uint8_t* data, size_t n) { return net.send(s, data, n); };
  io.resolve = [](const std::string& host) { return plat::resolve_host(host); };
  return io;
}

}  // namespace kiv
