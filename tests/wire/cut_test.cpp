/*
 * Checks that a received byte stream is cut into the frames that were sent, however the bytes
 * arrive. Received bytes are appended to a buffer, the cutter hands each complete frame to a
 * handler, and an incomplete tail stays in the buffer for the next receive. The fixture keeps that
 * buffer between calls and records what the handler saw. Further tests cover handlers that read
 * too little, read too much or throw, empty frames, the u16 length of a connection's first frame,
 * and buffer growth.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "client/wire/framing.h"
#include "wire_bytes.h"

namespace {

using wire::Writer;
using wire_test::Bytes;
using wire_test::concat;

struct Seen {
  uint8_t id;
  Bytes payload;
};

// A receive stream and a handler that records each frame's id and whole payload.
struct Cutter : ::testing::Test {
  wire::ReceiveBuffers in;
  std::vector<Seen> seen;
  wire::FrameHandler record = [this](plat::Buffer& b, const wire::Frame& f) {
    // The payload is copied out so that it can still be compared after later receives and cuts.
    Bytes payload(b.remaining());
    b.read_bytes(payload.data(), payload.size());
    seen.push_back({f.id, payload});
  };

  void receive(const Bytes& bytes) { wire::receive_bytes(in, bytes.data(), bytes.size()); }
  wire::CutResult cut() { return wire::cut_frames(in, record); }
};

// A whole frame in the service's form.
Bytes frame(uint8_t id, size_t payload) {
  plat::Buffer body;
  // Payload byte i is id + i, modulo 256, and payload_of repeats the pattern, so a frame cut at
  // the wrong place shows as wrong bytes.
  for (size_t i = 0; i < payload; ++i) body.write_u8(static_cast<uint32_t>(id + i));
  plat::Buffer stream(64);
  wire::send_frame(stream, id, body, Writer::kService);
  return wire_test::written(stream);
}

Bytes payload_of(uint8_t id, size_t n) {
  Bytes p;
  for (size_t i = 0; i < n; ++i) p.push_back(static_cast<uint8_t>(id + i));
  return p;
}

TEST_F(Cutter, PartialFrameWaitsForTheRest) {
  Bytes f = frame(9, 297);  // 2 prefix bytes + L 298 = 300 bytes
  ASSERT_EQ(f.size(), 300u);
  receive(Bytes(f.begin(), f.begin() + 200));
  wire::CutResult r = cut();
  EXPECT_EQ(r.frames, 0u);
  EXPECT_EQ(r.left, 200u);
  // The 200 bytes stay in the buffer, and its position marks where the next receive appends.
  EXPECT_EQ(in.rr.tell(), 200u);
  receive(Bytes(f.begin() + 200, f.end()));
  r = cut();
  EXPECT_EQ(r.frames, 1u);
  EXPECT_EQ(r.left, 0u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].payload, payload_of(9, 297));
  EXPECT_EQ(in.rr.tell(), 0u);
}

TEST_F(Cutter, SeveralFramesAndAPartialOneInOneReceive) {
  // L is 201 here, which takes two prefix bytes. The first is 2 * 73 + 1 = 147, as 201 = 128 + 73,
  // and its low bit says that another byte follows.
  Bytes last = frame(30, 200);
  receive(concat({frame(10, 0), frame(11, 3), frame(12, 130), Bytes(last.begin(), last.begin() + 1)}));
  wire::CutResult r = cut();
  EXPECT_EQ(r.frames, 3u);
  EXPECT_EQ(r.left, 1u);  // a split prefix: its first byte is odd
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].id, 10);
  EXPECT_EQ(seen[1].payload, payload_of(11, 3));
  EXPECT_EQ(seen[2].payload, payload_of(12, 130));
  receive(Bytes(last.begin() + 1, last.end()));
  cut();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3].payload, payload_of(30, 200));
}

TEST_F(Cutter, AnySplitOfTheStreamGivesTheSameFrames) {
  Bytes stream = concat({frame(1, 0), frame(2, 5), frame(3, 127), frame(4, 20000), frame(5, 1)});
  // One byte at a time also splits every longer prefix, while 4096 spreads the 20000-byte payload
  // over several receives.
  for (size_t chunk : {1u, 2u, 3u, 7u, 128u, 4096u}) {
    in.reset();
    seen.clear();
    for (size_t at = 0; at < stream.size(); at += chunk) {
      receive(Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + chunk)));
      cut();
    }
    ASSERT_EQ(seen.size(), 5u) << "chunk " << chunk;
    EXPECT_EQ(seen[3].id, 4);
    EXPECT_EQ(seen[3].payload, payload_of(4, 20000));
    EXPECT_EQ(seen[4].payload, payload_of(5, 1));
    EXPECT_EQ(in.rr.tell(), 0u);
  }
}

TEST_F(Cutter, HandlersThatReadLessOrTooMuchDoNotDisturbTheNextFrame) {
  receive(concat({frame(20, 6), frame(21, 2), frame(22, 3)}));
  std::vector<uint32_t> firsts;
  wire::CutResult r = wire::cut_frames(in, [&](plat::Buffer& b, const wire::Frame& f) {
    if (f.id == 21) {
      b.read_u32();  // two bytes short: must not reach into frame 22
      EXPECT_TRUE(b.failed());
      return;
    }
    firsts.push_back(b.read_u8());  // reads one byte of the frame only
  });
  EXPECT_EQ(r.frames, 3u);
  EXPECT_EQ(r.overread, 1u);
  // A payload starts with the frame's own id, so 22 proves that the third frame began at its first
  // byte, although the handler left five bytes of frame 20 unread.
  EXPECT_EQ(firsts, (std::vector<uint32_t>{20, 22}));
}

TEST_F(Cutter, ZeroLengthFramesAreSkipped) {
  // Each 0x00 is a complete frame of length 0. It has not even an id, so it is counted as empty
  // and never reaches the handler.
  receive(concat({Bytes{0x00, 0x00}, frame(40, 1), Bytes{0x00}}));
  wire::CutResult r = cut();
  EXPECT_EQ(r.empty, 3u);
  EXPECT_EQ(r.frames, 1u);
  EXPECT_EQ(r.left, 0u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].id, 40);
}

TEST_F(Cutter, ServiceReadsAConnectionRequestThenClientFrames) {
  in.writer = Writer::kClient;
  // The first frame here carries a plain u16 length. The flag drops once that frame is cut, and
  // later frames use the variable-length prefix.
  in.u16_next = true;
  plat::Buffer stream(64);
  wire::send_connection_request(stream, wire::ConnectionRequest{});
  plat::Buffer body;
  body.write_u8(0);
  wire::send_frame(stream, 2, body);
  Bytes bytes = wire_test::written(stream);
  receive(Bytes(bytes.begin(), bytes.begin() + 1));  // half of the u16 length
  EXPECT_EQ(cut().frames, 0u);
  receive(Bytes(bytes.begin() + 1, bytes.end()));
  EXPECT_EQ(cut().frames, 2u);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].id, wire::kConnectionRequestId);
  EXPECT_EQ(seen[0].payload.size(), wire::kConnectionRequestPayload);
  EXPECT_EQ(seen[1].id, 2);
  EXPECT_FALSE(in.u16_next);
}

TEST_F(Cutter, AHandlerThatThrowsLosesNoLaterBytes) {
  receive(concat({frame(50, 1), frame(51, 1), frame(52, 1)}));
  EXPECT_THROW(wire::cut_frames(in,
                                [](plat::Buffer&, const wire::Frame& f) {
                                  if (f.id == 51) throw std::runtime_error("fatal");
                                }),
               std::runtime_error);
  // Frames 50 and 51 were taken off the buffer, the one that threw included, so this cut starts at
  // 52. Frame 50 went to the lambda and not to the recorder, which is why one entry is expected.
  cut();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].id, 52);
}

TEST_F(Cutter, ReceiveBufferGrowsInStepsOf2048) {
  // 511 bytes still fit 512 with one to spare. The 512th byte forces growth to 2048, and 512 +
  // 2000 = 2512 needs the next step, 4096. Nothing is cut in between, so the position keeps adding
  // up.
  receive(Bytes(511, 0x01));
  EXPECT_EQ(in.rr.size(), 512u);
  receive(Bytes(1, 0x01));
  EXPECT_EQ(in.rr.size(), 2048u);
  receive(Bytes(2000, 0x01));
  EXPECT_EQ(in.rr.size(), 4096u);
  EXPECT_EQ(in.rr.tell(), 2512u);
}

}  // namespace
