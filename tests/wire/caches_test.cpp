/*
 * Checks, byte for byte, how repeated variable names and player ids shrink to one-byte slots and
 * how a receiver turns the slots back. The sending tests write a record into a body buffer while
 * slot definitions go straight to the stream, and frame the body afterwards, so a definition
 * reaches the peer ahead of the record that uses it. The receiving tests hand unframed definitions
 * and records to WireCaches. One test joins both sides through the frame cutter. Slots run from 2
 * to 255, because slot bytes 0 and 1 mark uncached text and number records.
 */
#include "client/wire/caches.h"

#include <gtest/gtest.h>

#include "client/wire/framing.h"
#include "client/wire/values.h"
#include "wire_bytes.h"

namespace {

using plat::Value;
using wire_test::Bytes;
using wire_test::concat;
using wire_test::f64;
using wire_test::written;

// A sending side: caches, the body being built and the outgoing stream.
struct Sender {
  wire::WireCaches caches;
  plat::Buffer body = plat::Buffer(512);
  plat::Buffer stream = plat::Buffer(16384);

  void send_variable(uint8_t id, int family, const std::string& name, const Value& v, double p = 0.01) {
    // The body is reused for each record; without the rewind a frame would also carry the bytes of
    // the previous one.
    body.seek(0);
    caches.XServer_writevariable(body, stream, family, name, v, p);
    wire::send_frame(stream, id, body);
  }
  Bytes take() {
    Bytes out = written(stream);
    // Rewinding here makes the next take return just what was written since. The caches keep their
    // state across takes.
    stream.seek(0);
    return out;
  }
};

TEST(NameCache, UncachedThenDefinedThenOneByte) {
  Sender s;
  s.send_variable(3, 0, "hp", 12.5);
  // 0x1C is twice L = 14: the id, slot byte 1, two bytes of name length, two of name and the eight
  // of the double 12.5.
  EXPECT_EQ(s.take(), (Bytes{0x1C, 0x03, 0x01, 0x02, 0x00, 0x68, 0x70, 0, 0, 0, 0, 0, 0, 0x29, 0x40}));
  s.send_variable(3, 0, "hp", 12.5);
  // The second use defines a slot. Id 0x85 is 133 plus family 0, followed by slot 2, the name and
  // SendType 8. The record behind it needs just id, slot and 0x19 = 25, which is 12.5 at scale 2.
  EXPECT_EQ(s.take(), (Bytes{0x0E, 0x85, 0x02, 0x02, 0x00, 0x68, 0x70, 0x08, 0x06, 0x03, 0x02, 0x19}));
  s.send_variable(3, 0, "hp", 12.5);
  EXPECT_EQ(s.take(), (Bytes{0x06, 0x03, 0x02, 0x19}));
}

TEST(NameCache, KeyIsNameAndSendTypeAndFamiliesAreApart) {
  Sender s;
  // 5.0 and 6.0 travel as SendTypes 197 and 198, so the same name makes two keys.
  s.send_variable(3, 0, "n", 5.0);
  s.send_variable(3, 0, "n", 6.0);  // another SendType: another key, uncached again
  const Bytes uncached = {0x1A, 0x03, 0x01, 0x01, 0x00, 0x6E};
  EXPECT_EQ(s.take(), concat({uncached, f64(5.0), uncached, f64(6.0)}));
  s.send_variable(6, 1, "n", 5.0);  // family 1 has its own cache: uncached
  EXPECT_EQ(s.take()[2], 0x01);
  s.send_variable(3, 0, "n", 5.0);
  // The second sighting of n with SendType 197, so it is defined now. The record ends after its
  // slot byte because this SendType already contains the number.
  EXPECT_EQ(s.take(), (Bytes{0x0C, 0x85, 0x02, 0x01, 0x00, 0x6E, 197, 0x04, 0x03, 0x02}));
}

TEST(NameCache, NameLengthIsCountedInBytes) {
  struct Case {
    std::string name;
    Bytes prefix;
  };
  const Case cases[] = {
      {"\xC3\xA9t\xC3\xA9", {2 * (5 + 5)}},   // 3 characters, 5 bytes
      {std::string(122, 'a'), {0xFE}},        // L = 127
      {std::string(123, 'a'), {0x01, 0x02}},  // L = 128
  };
  for (const Case& c : cases) {
    Sender s;
    s.send_variable(3, 0, c.name, 1.0);
    s.take();
    s.body.seek(0);
    // The send above was the first sighting, so this write returns 1 and puts the definition into
    // the stream. 193 is the SendType of 1.0 (192 + 1); another one would make a new key and go
    // uncached.
    ASSERT_EQ(s.caches.XKiv_cache_variable_write(s.body, s.stream, 0, c.name, 193), 1);
    Bytes def = s.take();
    // The 5 bytes beside the name are id, slot, two bytes of name length and SendType. With 122
    // letters L is 127, the last length that fits a one-byte prefix.
    ASSERT_EQ(def.size(), c.prefix.size() + 5 + c.name.size());
    EXPECT_EQ(Bytes(def.begin(), def.begin() + c.prefix.size()), c.prefix);
  }
}

TEST(NameCache, LeastRecentlyUsedSlotIsTakenOver) {
  Sender s;
  // Gives the slot byte that the write left in the body, or -1 when the key went uncached.
  auto use = [&](const std::string& name) {
    s.body.seek(0);
    int r = s.caches.XKiv_cache_variable_write(s.body, s.stream, 1, name, 8);
    return r == 1 ? s.body.data()[0] : -1;
  };
  // Each name is used twice, once uncached and once defined, so the 254 names fill the slots in
  // order: k0 gets 2 and k253 gets 255.
  for (int i = 0; i < 254; ++i) {
    std::string name = "k" + std::to_string(i);
    ASSERT_EQ(use(name), -1);
    ASSERT_EQ(use(name), 2 + i);
  }
  s.take();
  EXPECT_EQ(use("k0"), 2);  // slot 2 is now the most recent
  EXPECT_TRUE(s.take().empty());
  EXPECT_EQ(use("new"), -1);
  EXPECT_EQ(use("new"), 3);  // k1's slot, the least recent
  Bytes def = s.take();
  // L = 8 is 5 bytes plus the three letters of the name, and 134 is 133 plus family 1.
  EXPECT_EQ(Bytes(def.begin(), def.begin() + 3), (Bytes{2 * 8, 134, 3}));
  // The slots of k0 and new were used since, so k2's slot 4 is now the oldest.
  EXPECT_EQ(use("k1"), 4);  // defined again at once, never uncached again
  EXPECT_EQ(s.take()[2], 4);
  EXPECT_EQ(use("new"), 3);
  EXPECT_TRUE(s.take().empty());
}

TEST(PlayerIdCache, DefinitionPrecedesAndSlotsAreReused) {
  Sender s;
  // A player id has no uncached form, so its first use is already defined. 4294967301 is 2^32 + 5,
  // which shows as 5 in the low word and 1 in the high word.
  s.caches.XKiv_cache_player_write(s.body, s.stream, 4294967301ull);
  EXPECT_EQ(written(s.body), (Bytes{0x02}));
  EXPECT_EQ(s.take(), (Bytes{0x14, 0x8C, 0x02, 0x05, 0, 0, 0, 0x01, 0, 0, 0}));
  s.body.seek(0);
  s.caches.XKiv_cache_player_write(s.body, s.stream, 4294967301ull);
  EXPECT_EQ(written(s.body), (Bytes{0x02}));
  EXPECT_TRUE(s.take().empty());

  // These 253 ids take slots 3 to 255. All 254 slots are then in use and the id in slot 2 is the
  // least recently used.
  for (wire::PlayerId id = 1; id <= 253; ++id) s.caches.XKiv_cache_player_write(s.body, s.stream, id);
  s.take();
  s.body.seek(0);
  s.caches.XKiv_cache_player_write(s.body, s.stream, 999);  // the 255th id
  EXPECT_EQ(written(s.body), (Bytes{0x02}));
  EXPECT_EQ(s.take(), (Bytes{0x14, 0x8C, 0x02, 0xE7, 0x03, 0, 0, 0, 0, 0, 0}));
  s.body.seek(0);
  s.caches.XKiv_cache_player_write(s.body, s.stream, 4294967301ull);  // lost its slot: defined anew
  // Slot 3 belonged to id 1, the oldest once 999 had taken slot 2.
  EXPECT_EQ(written(s.body), (Bytes{0x03}));
}

TEST(ReceiveCaches, DefinitionsFillTheReceiveSide) {
  wire::WireCaches c;
  plat::Buffer def = wire_test::reader({0x07, 0x02, 0x00, 0x68, 0x70, 0x08});
  // The id picks the cache: 133 plus the family for names, so 137 fills family 4, and 140 for
  // player ids.
  ASSERT_TRUE(c.apply_definition(133 + 4, def));
  plat::Buffer rec = wire_test::reader({0x07, 0x19});
  wire::VariableRecord r = c.read_variable(rec, 4);
  EXPECT_EQ(r.name, "hp");
  EXPECT_EQ(r.value, Value(12.5));
  EXPECT_EQ(c.names[0].receive_name[7], "");  // other families untouched

  plat::Buffer pdef = wire_test::reader({0x09, 0x05, 0, 0, 0, 0x01, 0, 0, 0});
  ASSERT_TRUE(c.apply_definition(140, pdef));
  plat::Buffer idx = wire_test::reader({0x09, 0x0A});
  EXPECT_EQ(c.XKiv_cache_player_read(idx), 4294967301ull);
  EXPECT_EQ(c.XKiv_cache_player_read(idx), 0u);  // never defined
}

TEST(ReceiveCaches, UncachedAndUndefinedRecords) {
  struct Case {
    Bytes bytes;
    std::string name;
    Value value;
  };
  const Case cases[] = {
      {{0x00, 0x01, 0x00, 0x61, 0x02, 0x00, 0x68, 0x69}, "a", "hi"},
      {concat({{0x01, 0x01, 0x00, 0x62}, f64(-2.5)}), "b", -2.5},
      {{0x09, 0x2A}, "", 42.0},  // slot never defined: name "", one byte at scale 1
  };
  for (const Case& c : cases) {
    wire::WireCaches caches;
    plat::Buffer b = wire_test::reader(c.bytes);
    wire::VariableRecord r = caches.read_variable(b, 2);
    EXPECT_FALSE(b.failed());
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.value, c.value);
    // A record must be consumed to its last byte, or whatever follows it in a frame would be read
    // from the wrong place.
    EXPECT_EQ(b.tell(), c.bytes.size());
  }
}

TEST(ReceiveCaches, BadDefinitionsAreRefused) {
  const struct {
    uint8_t id;
    Bytes payload;
  } cases[] = {
      {133, {0x00, 0x01, 0x00, 0x78, 0x08}},  // slot 0 is the uncached text form
      {138, {0x01, 0x01, 0x00, 0x78, 0x08}},  // slot 1 the uncached number form
      {133, {0x05, 0x03, 0x00, 0x78, 0x08}},  // name runs past the frame
      {134, {0x05, 0x01, 0x00, 0x78}},        // SendType missing
      {140, {0x05, 0x01, 0x00, 0x00, 0x00}},  // half a PlayerId
      {139, {0x05, 0x01, 0x00, 0x78, 0x08}},  // not a definition
  };
  for (const auto& c : cases) {
    wire::WireCaches caches;
    plat::Buffer b = wire_test::reader(c.payload);
    EXPECT_FALSE(caches.apply_definition(c.id, b)) << int(c.id);
    for (const wire::NameCache& n : caches.names) {
      // Slots 0 and 1 start as SendTypes 125, a text with a u16 count, and 127, an f64. Uncached
      // values are read through them, so a refused definition must leave both alone.
      EXPECT_EQ(n.receive_type[0], 125);
      EXPECT_EQ(n.receive_type[1], 127);
      EXPECT_EQ(n.receive_name[5], "");
    }
    EXPECT_EQ(caches.players.receive[5], 0u);
  }
  // With slot 0 refused, an uncached text record still reads as one.
  wire::WireCaches caches;
  // If this were accepted, slot 0 would become an f64 slot (0x7F is 127) and the text record below
  // would run short.
  plat::Buffer bad = wire_test::reader({0x00, 0x01, 0x00, 0x78, 0x7F});
  caches.apply_definition(133, bad);
  plat::Buffer rec = wire_test::reader({0x00, 0x01, 0x00, 0x61, 0x01, 0x00, 0x7A});
  EXPECT_EQ(caches.read_variable(rec, 0).value, Value("z"));
}

TEST(ReceiveCaches, ShortRecordsFail) {
  const Bytes cases[] = {{}, {0x00}, {0x00, 0x05, 0x00, 0x61}, {0x01, 0x01, 0x00, 0x61, 0x00}, {0x02}};
  for (const Bytes& bytes : cases) {
    wire::WireCaches caches;
    // 42 is 5 * 8 + 2, a u16 at scale 50, so the record {0x02} lacks both of its value bytes.
    caches.names[3].receive_type[2] = 42;  // two bytes follow slot 2
    plat::Buffer b = wire_test::reader(bytes);
    caches.read_variable(b, 3);
    EXPECT_TRUE(b.failed()) << bytes.size();
  }
}

// What one side writes, through frames and definitions, the other side reads back.
TEST(Caches, SenderAndReceiverAgreeThroughEvictions) {
  Sender s;
  wire::WireCaches peer;
  wire::ReceiveBuffers in;
  in.writer = wire::Writer::kClient;
  std::vector<std::pair<std::string, Value>> sent, got;
  std::vector<wire::PlayerId> sent_ids, got_ids;
  for (int round = 0; round < 3; ++round) {
    // The 280 names and 260 player ids both exceed the 254 slots, so slots change their meaning in
    // mid-stream. The numbers are multiples of 0.5 and come back exactly, which allows comparing
    // the lists with ==.
    for (int i = 0; i < 300; ++i) {
      std::string name = "v" + std::to_string(i % 280);
      Value v = (i % 3 == 0) ? Value(name + "!") : Value(i * 1.5 - 100);
      sent.push_back({name, v});
      s.send_variable(61, 5, name, v);
      s.body.seek(0);
      sent_ids.push_back(1000 + i % 260);
      s.caches.XKiv_cache_player_write(s.body, s.stream, sent_ids.back());
      wire::send_frame(s.stream, 22, s.body);
    }
    Bytes bytes = s.take();
    wire::receive_bytes(in, bytes.data(), bytes.size());
    wire::cut_frames(in, [&](plat::Buffer& b, const wire::Frame& f) {
      // Definitions are applied in stream order, since a record means whatever its slot held at
      // that point.
      if (wire::is_definition(f.id)) {
        EXPECT_TRUE(peer.apply_definition(f.id, b));
      } else if (f.id == 61) {
        wire::VariableRecord r = peer.read_variable(b, 5);
        got.push_back({r.name, r.value});
      } else {
        got_ids.push_back(peer.XKiv_cache_player_read(b));
      }
      EXPECT_FALSE(b.failed());
      EXPECT_EQ(b.remaining(), 0u);
    });
  }
  ASSERT_GT(s.caches.names[5].seen.size(), 254u);  // slots were taken over
  EXPECT_EQ(got, sent);
  EXPECT_EQ(got_ids, sent_ids);
}

TEST(Caches, ResetStartsAfresh) {
  Sender s;
  s.send_variable(3, 0, "hp", 12.5);
  s.send_variable(3, 0, "hp", 12.5);
  // Id 7 takes player slot 2 here; after the reset id 8 gets that same slot, as on a new
  // connection.
  s.caches.XKiv_cache_player_write(s.body, s.stream, 7);
  s.caches.reset();
  s.take();
  s.send_variable(3, 0, "hp", 12.5);
  EXPECT_EQ(s.take()[2], 0x01);  // uncached again
  s.body.seek(0);
  s.caches.XKiv_cache_player_write(s.body, s.stream, 8);
  EXPECT_EQ(written(s.body), (Bytes{0x02}));
}

}  // namespace
