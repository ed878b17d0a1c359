/*
 * Puts length prefixes on outgoing messages and cuts the incoming byte stream back into messages.
 * Senders build a body first, then a send function appends length, id and body to the stream. On
 * the receiving side receive_bytes appends at rr's position and cut_frames hands out the complete
 * frames, then leaves rr positioned just after any leftover bytes, which is where the next
 * receive_bytes continues.
 */
#include "client/wire/framing.h"

#include <utility>

namespace wire {

size_t max_frame_length(Writer writer) {
  return writer == Writer::kClient ? kMaxClientFrameLength : kMaxServiceFrameLength;
}

size_t frame_length_size(size_t length) {
  if (length < (size_t{1} << 7)) return 1;
  if (length < (size_t{1} << 14)) return 2;
  if (length < (size_t{1} << 21)) return 3;
  return 4;
}

// Seven bits go into each byte, lowest first, with bit 0 telling that another byte follows. A
// length of 300 is 2 * 128 + 44, so it becomes 89 (44 doubled, plus 1) and 4 (2 doubled).
bool write_frame_length(plat::Buffer& out, size_t length, Writer writer) {
  if (length > max_frame_length(writer)) return false;
  size_t n = frame_length_size(length);
  for (size_t i = 0; i < n; ++i) {
    bool more = i + 1 < n;
    if (i == 3 && writer == Writer::kService) {
      // The service limit of 2^29 - 1 leaves at most 8 bits here, so they fill the byte and there
      // is no room for a continuation bit.
      out.write_u8(static_cast<uint32_t>(length >> 21));  // taken whole by the reader
    } else {
      out.write_u8(static_cast<uint32_t>((((length >> (7 * i)) & 127) << 1) | (more ? 1 : 0)));
    }
  }
  return true;
}

bool read_frame_length(const uint8_t* bytes, size_t n, Writer writer, FrameHeader& out) {
  size_t length = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (i >= n) return false;
    uint8_t b = bytes[i];
    // A fourth byte ends the prefix whatever its low bit says, since in the service form that bit
    // belongs to the length.
    if (i == 3) {
      length += writer == Writer::kService ? size_t{b} << 21 : size_t{static_cast<uint8_t>(b >> 1)} << 21;
      out = {4, length};
      return true;
    }
    length += size_t{static_cast<uint8_t>(b >> 1)} << (7 * i);
    if ((b & 1) == 0) {
      out = {i + 1, length};
      return true;
    }
  }
  return false;  // not reached
}

namespace {

// Stream growth by doubling, so that a step's many small frames do not resize it each time.
void grow_for(plat::Buffer& stream, size_t body_length) {
  // With a size of 0, size() - 1 would wrap to a huge number and the loop below would stop without
  // growing anything.
  if (stream.size() < 2) stream.resize(2);
  while (stream.tell() + body_length >= stream.size() - 1) stream.resize(stream.size() * 2);
}

}  // namespace

bool send_frame(plat::Buffer& stream, uint8_t id, const plat::Buffer& body, Writer writer) {
  // The write position, not the buffer's size, marks how much of the body is sent.
  size_t body_length = body.tell();
  if (body_length + 1 > max_frame_length(writer)) return false;
  write_frame_length(stream, body_length + 1, writer);
  stream.write_u8(id);
  grow_for(stream, body_length);
  stream.write_bytes(body.data(), body_length);
  return true;
}

bool send_special_frame(plat::Buffer& stream, uint8_t id, const plat::Buffer& body) {
  size_t body_length = body.tell();
  if (body_length + 1 > 65535) return false;
  stream.write_u16(static_cast<uint32_t>(body_length + 1));
  stream.write_u8(id);
  grow_for(stream, body_length);
  stream.write_bytes(body.data(), body_length);
  return true;
}

void write_connection_request(plat::Buffer& body, const ConnectionRequest& request) {
  body.write_f64(request.version);
  body.write_u8(request.flag);
  body.write_f64(request.game_id);
  for (double e : request.edition) body.write_f64(e);
}

void send_connection_request(plat::Buffer& stream, const ConnectionRequest& request) {
  plat::Buffer body(kConnectionRequestPayload);
  write_connection_request(body, request);
  send_special_frame(stream, kConnectionRequestId, body);
}

bool read_connection_request(plat::Buffer& payload, ConnectionRequest& out) {
  ConnectionRequest r;
  r.version = payload.read_f64();
  r.flag = payload.read_u8();
  r.game_id = payload.read_f64();
  for (double& e : r.edition) e = payload.read_f64();
  // Fields are read into a local copy, so a short payload leaves out as it was.
  if (payload.failed()) return false;
  out = r;
  return true;
}

void ReceiveBuffers::reset() {
  rr.seek(0);
  rb.seek(0);
  rr.clear_read_limit();
  rr.clear_failed();
}

void receive_bytes(ReceiveBuffers& in, const uint8_t* data, size_t n) {
  size_t needed = in.rr.tell() + n;
  // Rounding up from needed + 1 leaves at least one spare byte: 2048 needed bytes give a size of
  // 4096, not 2048.
  if (in.rr.size() <= needed) in.rr.resize((needed + 1 + 2047) / 2048 * 2048);
  in.rr.write_bytes(data, n);
}

namespace {

// Keeps what follows the last whole frame at the start of rr, also when a
// handler leaves by an exception (a fatal message), so no bytes are lost or
// parsed twice.
struct KeepLeftover {
  ReceiveBuffers& in;
  // A reference, so the destructor sees how far the cut had got when the scope ended.
  const size_t& pos;
  size_t end;
  CutResult& result;
  ~KeepLeftover() {
    plat::Buffer& rr = in.rr;
    rr.clear_read_limit();
    rr.clear_failed();
    if (pos == 0) {
      result.left = end;  // nothing was cut: the bytes already stand at the start
      rr.seek(end);
    } else if (pos < end) {
      result.left = end - pos;
      if (in.rb.size() < result.left) in.rb.resize(result.left);
      in.rb.copy_from(rr, pos, result.left, 0);
      std::swap(in.rr, in.rb);
      // rr is now the former spare buffer, and its position must follow the kept bytes or the next
      // receive would overwrite them.
      in.rr.seek(result.left);
    } else {
      rr.seek(0);
    }
  }
};

}  // namespace

CutResult cut_frames(ReceiveBuffers& in, const FrameHandler& handler) {
  CutResult result;
  const size_t end = in.rr.tell();
  size_t pos = 0;
  {
    // The enclosing block ends before the return, so the destructor has set result.left by the
    // time the result is handed back.
    KeepLeftover keep{in, pos, end, result};
    plat::Buffer& rr = in.rr;
    while (pos < end) {
      FrameHeader h;
      if (in.u16_next) {
        if (end - pos < 2) break;
        h = {2, size_t{rr.data()[pos]} | size_t{rr.data()[pos + 1]} << 8};
      } else if (!read_frame_length(rr.data() + pos, end - pos, in.writer, h)) {
        break;
      }
      // The prefix was read from these same bytes, so it is no longer than end - pos and the
      // subtraction cannot wrap. Leaving here keeps u16_next set, and the length is read again in
      // the same form next time.
      if (h.length > end - pos - h.prefix) break;  // the frame is not all here yet
      const size_t frame_end = pos + h.prefix + h.length;
      in.u16_next = false;
      if (h.length == 0) {
        // A frame without a MessageId carries nothing: step over its prefix, so
        // the cut always moves forward and the next frame is read normally.
        ++result.empty;
        pos = frame_end;
        continue;
      }
      Frame f{rr.data()[pos + h.prefix], h.length, pos + h.prefix + 1, frame_end};
      // Moved on before the handler runs, so a frame whose handler throws counts as consumed and
      // is not delivered again.
      pos = frame_end;
      rr.clear_failed();
      rr.seek(f.start);
      rr.set_read_limit(frame_end);
      ++result.frames;
      handler(rr, f);
      if (rr.failed()) ++result.overread;
      rr.clear_read_limit();
      rr.clear_failed();
    }
  }
  return result;
}

}  // namespace wire
