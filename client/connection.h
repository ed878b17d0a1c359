#pragma once
// The connection part of the client state: the socket, its flags, the body
// and outgoing-stream buffers, the receive buffers and the wire caches of the
// current connection.
#include "client/wire/caches.h"
#include "client/wire/framing.h"
#include "platform/buffer.h"

namespace kiv {

struct ConnectionState {
  int socket = -1;             // `__socket`
  bool connecting = false;     // `__socket_connecting`
  bool connected = false;      // `__socket_connected`
  bool accepted = false;       // `__connection_accepted`; never cleared
  bool loggedin = false;       // `__loggedin`
  bool socket_used = false;    // a connect was tried on `socket`, so the next one takes a fresh socket
  bool loss_reported = false;  // action 19 was queued for the current loss

  plat::Buffer b = plat::Buffer(512);              // `_b`: body of the message being built
  plat::Buffer sb = plat::Buffer(512);             // `_sb`: scratch for texts
  plat::Buffer send_buffer = plat::Buffer(16384);  // `__send_buffer`: outgoing stream
  wire::ReceiveBuffers in;                         // `_rr` and `_rb`
  wire::WireCaches caches;                         // name caches and PlayerIdCache
};

}  // namespace kiv
