#pragma once
// Byte-level framing of the service connection: the FrameLength prefix in the
// two forms (as a client writes it and as the service writes it), appending a
// framed body to an outgoing stream, the ConnectionRequest that opens a
// connection, and cutting complete frames out of a receive buffer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/buffer.h"

namespace wire {

// Who wrote a stream of frames. Both forms agree below 2^21; at and above it the
// client keeps bits 21-27 in bits 1-7 of the fourth byte, the service puts the
// top bits whole into the fourth byte.
enum class Writer : uint8_t { kClient, kService };

// Largest L each form can carry; longer frames are refused rather than cut.
inline constexpr size_t kMaxClientFrameLength = (size_t{1} << 28) - 1;
inline constexpr size_t kMaxServiceFrameLength = (size_t{1} << 29) - 1;
size_t max_frame_length(Writer writer);

// Number of prefix bytes for L in either form: 1 below 128, 2 below 16384,
// 3 below 2097152, else 4.
size_t frame_length_size(size_t length);

// Appends the FrameLength of L (the bytes that follow the prefix: MessageId plus
// payload). Returns false and writes nothing when L does not fit the form.
bool write_frame_length(plat::Buffer& out, size_t length, Writer writer = Writer::kClient);

struct FrameHeader {
  size_t prefix = 0;  // bytes of the FrameLength itself
  size_t length = 0;  // L: MessageId plus payload
};
// Reads a FrameLength from bytes[0, n). False when the prefix is not complete yet.
bool read_frame_length(const uint8_t* bytes, size_t n, Writer writer, FrameHeader& out);

// The `XServer_send` framing: appends FrameLength(body length + 1), the id and
// body[0, body.tell()) to the stream at its write position. Before the body is
// copied in, the stream's size doubles while position + body length >= size - 1.
// Returns false and appends nothing when the frame is too long for the form.
bool send_frame(plat::Buffer& stream, uint8_t id, const plat::Buffer& body, Writer writer = Writer::kClient);

// The `XServer_sendspecial` framing: a u16 length (body length + 1) in place of
// FrameLength. Returns false and appends nothing when the body is over 65534 bytes.
bool send_special_frame(plat::Buffer& stream, uint8_t id, const plat::Buffer& body);

// The first frame on a new connection: message 1 framed with a u16 length, 52 bytes.
inline constexpr uint8_t kConnectionRequestId = 1;
inline constexpr size_t kConnectionRequestPayload = 49;
inline constexpr double kPackageVersion = 2.13;  // `__kiv_version`
// Settings agreed between this client package and the service.
inline constexpr double kDefaultGameId = 25500;
inline constexpr std::array<double, 4> kEditionNumbers = {2.0, 13.0, 1.0, 0.0};

struct ConnectionRequest {
  double version = kPackageVersion;
  uint8_t flag = 1;
  double game_id = kDefaultGameId;
  std::array<double, 4> edition = kEditionNumbers;
};
// Writes the 49 payload bytes (no id, no length) into a body.
void write_connection_request(plat::Buffer& body, const ConnectionRequest& request);
// Frames the whole 52-byte request into the stream (`XServer_sendspecial` (1)).
void send_connection_request(plat::Buffer& stream, const ConnectionRequest& request);
// Reads the payload after the id; false (buffer failed) when it is short.
bool read_connection_request(plat::Buffer& payload, ConnectionRequest& out);

// Received bytes not yet parsed, and the spare buffer they move to when a
// partial frame stays for the next step.
struct ReceiveBuffers {
  plat::Buffer rr = plat::Buffer(512);  // `_rr`: bytes [0, rr.tell()) are unparsed
  plat::Buffer rb = plat::Buffer(512);  // `_rb`: spare, swapped with rr
  Writer writer = Writer::kService;     // the form of the FrameLengths in this stream
  bool u16_next = false;                // the next frame has a u16 length (a ConnectionRequest)

  // Empties both buffers for a new connection (writer and u16_next stay).
  void reset();
};

// Appends received bytes at rr's write position; rr grows to the next multiple
// of 2048 above the bytes needed when its size is not greater than them.
void receive_bytes(ReceiveBuffers& in, const uint8_t* data, size_t n);

struct Frame {
  uint8_t id = 0;
  size_t length = 0;  // L: MessageId plus payload
  size_t start = 0;   // offset of the payload in the buffer handed to the handler
  size_t end = 0;     // offset just past the frame
};

// Called once per complete frame with the receive buffer positioned at the
// payload, its read limit at the frame's end and its failure flag clear. The
// handler may read less than the frame; reading past it fails (buffer.failed()).
using FrameHandler = std::function<void(plat::Buffer& buffer, const Frame& frame)>;

struct CutResult {
  size_t frames = 0;    // frames handed to the handler
  size_t empty = 0;     // frames of length 0 (no MessageId), skipped
  size_t overread = 0;  // frames whose handler tried to read past their end
  size_t left = 0;      // bytes of an incomplete frame kept for the next cut
};

// Frame cutting at the start of a network step: hands every complete frame in
// rr to the handler in order and keeps the bytes of an incomplete one at the
// start of rr (by swapping rr and rb) for the next call.
CutResult cut_frames(ReceiveBuffers& in, const FrameHandler& handler);

}  // namespace wire
