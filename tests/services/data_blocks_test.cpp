// Binary data blocks: typed values at the cursor, the bounds of a block, the
// changed range that close sends, locks, hexadecimal texts and the errors.
#include <cmath>
#include <cstring>

#include "client/client_fixture.h"

namespace kiv::test {
namespace {

constexpr double kBlock = 7;

class BlockTest : public ClientTest {
 protected:
  Calls opened;
  plat::ScriptHandle on_open = -1;

  void SetUp() override {
    set_up();
    on_open = recorder("on_open", opened);
  }

  // Opens a block and lets the service answer with its bytes (none: length -1).
  void open(double block, const Bytes* bytes, bool lock = false, int lock_byte = 1) {
    c.kiv_bdb_open(block, lock, on_open);
    Bytes in;
    if (lock) in = frame(76, u32(static_cast<uint32_t>(block)) + Bytes{static_cast<uint8_t>(lock_byte)});
    in = in + frame(75, u32(static_cast<uint32_t>(block)) +
                            (bytes ? u32(static_cast<uint32_t>(bytes->size())) + *bytes : u32(0xFFFFFFFF)));
    receive(in);
    c.kiv_step();
    flushed();
  }

  static double f64_of(const Bytes& b) {
    double v;
    std::memcpy(&v, b.data(), 8);
    return v;
  }

  const std::vector<uint8_t>& bytes(double block) {
    return c.blocks.blocks.at(static_cast<int32_t>(block)).bytes;
  }
};

TEST_F(BlockTest, EachTypeCodeWritesItsBytesAndReadsBack) {
  struct Case {
    double code;
    plat::Value value;
    Bytes stored;
    plat::Value read;
  };
  const std::vector<Case> cases = {
      {kBdbU8, 200.0, {200}, 200.0},
      {kBdbU8, 300.0, {44}, 44.0},  // the low bits
      {kBdbU16, 0xBEEF, {0xEF, 0xBE}, 0xBEEF},
      {kBdbU32, 4000000000.0, u32(4000000000u), 4000000000.0},
      {kBdbS8, -2.0, {0xFE}, -2.0},
      {kBdbS16, -300.0, {0xD4, 0xFE}, -300.0},
      {kBdbS32, -70000.0, u32(static_cast<uint32_t>(-70000)), -70000.0},
      {kBdbS32, 7.9, u32(7), 7.0},
      {kBdbF32, 1.5, f32(1.5f), 1.5},
      {kBdbF64, 0.1, f64(0.1), 0.1},
      {kBdbText, "hi", {'h', 'i', 0}, "hi"},  // directly: zero-terminated
      {kBdbText, 12.5, {'1', '2', '.', '5', '0', 0}, "12.50"},
  };
  open(kBlock, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value.text() + " as " + plat::number_text(k.code));
    c.kiv_bdb_seek(kBlock, 3);
    c.kiv_bdb_write_real(kBlock, k.code, k.value);
    EXPECT_EQ(c.kiv_bdb_tell(kBlock), 3 + k.stored.size());
    EXPECT_EQ(Bytes(bytes(kBlock).begin() + 3, bytes(kBlock).begin() + 3 + k.stored.size()), k.stored);
    c.kiv_bdb_seek(kBlock, 3);
    EXPECT_EQ(c.kiv_bdb_read_real(kBlock, k.code), k.read);
    EXPECT_EQ(c.kiv_bdb_tell(kBlock), 3 + k.stored.size());
  }

  // Through kiv_bdb_write and kiv_bdb_read a text is a WireString; numbers go as above.
  c.kiv_bdb_seek(kBlock, 0);
  c.kiv_bdb_write(kBlock, kBdbText, "héllo");
  c.kiv_bdb_write(kBlock, kBdbU16, 513.0);
  EXPECT_EQ(Bytes(bytes(kBlock).begin(), bytes(kBlock).begin() + 10), wire_string("héllo") + (Bytes{1, 2}));
  c.kiv_bdb_seek(kBlock, 0);
  EXPECT_EQ(c.kiv_bdb_read(kBlock, kBdbText), plat::Value("héllo"));
  EXPECT_EQ(c.kiv_bdb_read(kBlock, kBdbU16), plat::Value(513.0));
  EXPECT_TRUE(messages().empty());
}

TEST_F(BlockTest, AnUnknownTypeCodeStopsTheGame) {
  open(kBlock, nullptr);
  for (double code : {300.0, 310.0, 301.5, -301.0}) {
    SCOPED_TRACE(code);
    engine.log().clear();
    EXPECT_THROW(c.kiv_bdb_write_real(kBlock, code, 1.0), plat::FatalError);
    EXPECT_THROW(c.kiv_bdb_read(kBlock, code), plat::FatalError);
    EXPECT_EQ(engine.log().fatals(),
              std::vector<std::string>(
                  2, "kiv_bdb_*: Unknown value type. The value type must be one of the bdb_* constants"));
  }
  EXPECT_EQ(c.kiv_bdb_tell(kBlock), 0);
}

// A block of L bytes holds L + 1; a value must end before the last byte.
TEST_F(BlockTest, ReadsStopBeforeTheLastByteAndNeverPassTheEnd) {
  struct Case {
    const char* name;
    Bytes loaded;
    double at, code;
    plat::Value read;
    double tell;
  };
  const Bytes four = {1, 0, 0, 0};
  const std::vector<Case> cases = {
      {"u32 ending at L", four, 0, kBdbU32, 1.0, 4},
      {"u32 ending at L + 1", four, 1, kBdbU32, 0.0, 1},
      {"u8 at L", four, 4, kBdbU8, 0.0, 4},
      {"past the end after a seek", four, 40, kBdbU16, 0.0, 40},
      {"text ending before the last byte", {'a', 'b', 0, 9}, 0, kBdbText, "ab", 3},
      {"text ending at the last byte", {'a', 'b'}, 0, kBdbText, 0.0, 0},
      {"wire string within", {2, 0, 'o', 'k'}, 0, -1, "ok", 4},
      {"wire string count past the end", {9, 0, 'o', 'k'}, 0, -1, "", 0},
      {"wire string count cut", {5}, 0, -1, "", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c.blocks.blocks.clear();
    open(kBlock, &k.loaded);
    EXPECT_EQ(c.kiv_bdb_size(kBlock), k.loaded.size() + 1);
    c.kiv_bdb_seek(kBlock, k.at);
    const plat::Value got =
        k.code < 0 ? plat::Value(c.kiv_bdb_read_string(kBlock)) : c.kiv_bdb_read_real(kBlock, k.code);
    EXPECT_EQ(got, k.read);
    EXPECT_EQ(c.kiv_bdb_tell(kBlock), k.tell);
  }
}

TEST_F(BlockTest, SeeksAndWritesStayWithinWhatOneMessageCarries) {
  open(kBlock, nullptr);
  EXPECT_EQ(c.kiv_bdb_size(kBlock), 32);  // a new record with no bytes from the service

  c.kiv_bdb_seek(kBlock, 5);
  c.kiv_bdb_seek(kBlock, -1);
  c.kiv_bdb_seek(kBlock, NAN);
  EXPECT_EQ(c.kiv_bdb_tell(kBlock), 5);
  EXPECT_EQ(messages(), std::vector<std::string>(2, "kiv_bdb_seek: the position must not be negative"));

  // A write past the end grows the block, with zeros in between.
  c.kiv_bdb_seek(kBlock, 40);
  c.kiv_bdb_write_real(kBlock, kBdbU8, 9.0);
  EXPECT_EQ(c.kiv_bdb_size(kBlock), 41);
  EXPECT_EQ(bytes(kBlock)[39], 0);

  engine.log().clear();
  const std::string too_big =
      ": a data block holds at most " + plat::number_text(static_cast<double>(kMaxBlockBytes)) + " bytes";
  c.kiv_bdb_seek(kBlock, 1e12);
  EXPECT_EQ(c.kiv_bdb_tell(kBlock), 41);
  c.kiv_bdb_seek(kBlock, static_cast<double>(kMaxBlockBytes) - 2);
  c.kiv_bdb_write_real(kBlock, kBdbU32, 1.0);
  c.kiv_bdb_write_string(kBlock, "xy");
  EXPECT_EQ(c.kiv_bdb_size(kBlock), 41);
  EXPECT_EQ(messages(), (std::vector<std::string>{"kiv_bdb_seek" + too_big, "kiv_bdb_write" + too_big,
                                                  "kiv_bdb_write_string" + too_big}));
  EXPECT_EQ(c.kiv_bdb_tell(kBlock), static_cast<double>(kMaxBlockBytes) - 2);
}

// Close sends the bytes from the first changed byte to the end of the last
// change, or a bare release of a lock, or nothing.
TEST_F(BlockTest, CloseSendsTheChangedRangeOrTheRelease) {
  struct Case {
    const char* name;
    bool lock;
    int lock_byte;
    std::function<void(Client&)> writes;
    Bytes sent;
  };
  const Bytes loaded(120, 5);
  Bytes span(loaded.begin() + 4, loaded.begin() + 104);
  span[0] = 1;
  std::memcpy(&span[96], u32(0x04030201).data(), 4);
  const std::vector<Case> cases = {
      {"two writes far apart", false, 0,
       [](Client& c) {
         c.kiv_bdb_seek(kBlock, 4);
         c.kiv_bdb_write_real(kBlock, kBdbU8, 1.0);
         c.kiv_bdb_seek(kBlock, 100);
         c.kiv_bdb_write_real(kBlock, kBdbU32, 0x04030201);
       },
       client_frame(77, u32(7) + u32(4) + u32(100) + span)},
      {"a write of the stored value",
       false,
       0,
       [](Client& c) {
         c.kiv_bdb_seek(kBlock, 10);
         c.kiv_bdb_write_real(kBlock, kBdbU16, 0x0505);
       },
       {}},
      {"a lock and no change", true, 1, [](Client&) {}, client_frame(77, u32(7) + u32(0xFFFFFFFF))},
      {"a refused lock and no change", true, 0, [](Client&) {}, {}},
      {"a lock and a change", true, 1,
       [](Client& c) {
         c.kiv_bdb_seek(kBlock, 119);
         c.kiv_bdb_write_real(kBlock, kBdbS16, -1.0);
       },
       client_frame(77, u32(7) + u32(119) + u32(2) + Bytes{0xFF, 0xFF})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c.blocks.blocks.clear();
    open(kBlock, &loaded, k.lock, k.lock_byte);
    k.writes(c);
    c.kiv_bdb_close(kBlock);
    EXPECT_EQ(flushed(), k.sent);
    EXPECT_FALSE(c.blocks.blocks[7].open);
    EXPECT_TRUE(messages().empty());

    // A second close finds the block closed and has nothing left to send.
    c.kiv_bdb_close(kBlock);
    EXPECT_EQ(messages(), std::vector<std::string>{"Binary Data Block: Trying to access a closed block."});
    EXPECT_TRUE(flushed().empty());
    engine.log().clear();

    // Nor does a later unlocked open: the lock was given back.
    open(kBlock, &loaded);
    c.kiv_bdb_close(kBlock);
    EXPECT_TRUE(flushed().empty());
  }
}

TEST_F(BlockTest, CloseDebugLinesAndALargeRange) {
  open(kBlock, nullptr);
  const std::string text(600, 'q');
  c.kiv_bdb_write_string(kBlock, text);
  c.kiv_bdb_close(kBlock);
  const auto& log = engine.log();
  EXPECT_TRUE(log.has_debug_line("Resizing send buffer to fit 602 more bytes"));
  EXPECT_TRUE(log.has_debug_line("Sending bytes: 614"));
  EXPECT_TRUE(log.has_debug_line("Closing BDB 7"));
  EXPECT_EQ(flushed(), client_frame(77, u32(7) + u32(0) + u32(602) + wire_string(text)));
}

TEST_F(BlockTest, OpenSendsItsRequestAndRunsTheScriptOnArrival) {
  c.kiv_bdb_open(3, 0.0, on_open);
  c.kiv_bdb_open(-2, 1.0, on_open);
  EXPECT_EQ(flushed(), client_frame(75, u32(3)) + client_frame(76, u32(0xFFFFFFFE)));
  EXPECT_TRUE(opened.empty());
  receive(frame(75, u32(3) + u32(2) + Bytes{8, 9}));
  c.kiv_step();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0][0].number(), 3);
  EXPECT_EQ(bytes(3), (Bytes{8, 9, 0}));

  // A reopened block keeps its old bytes until the service sends new ones.
  c.kiv_bdb_close(3);
  c.kiv_bdb_open(3, 0.0, on_open);
  EXPECT_EQ(bytes(3), (Bytes{8, 9, 0}));

  EXPECT_THROW(c.kiv_bdb_open(4, 0.0, 999.0), plat::FatalError);
  EXPECT_THROW(c.kiv_bdb_open(4, 0.0, "on_open"), plat::FatalError);
  receive(frame(75, u32(3) + u32(0)));
  c.kiv_step();
  EXPECT_THROW(c.kiv_bdb_open(3, 0.0, on_open), plat::FatalError);
  EXPECT_EQ(engine.log().fatals(),
            (std::vector<std::string>{"kiv_bdb_open: third argument must be a valid script",
                                      "kiv_bdb_open: third argument must be a valid script",
                                      "kiv_bdb_open: Binary Data Block already opened"}));
  EXPECT_EQ(c.blocks.blocks.count(4), 0u);
}

TEST_F(BlockTest, BlocksNeverOpenedOnlyShowTheClosedBlockMessage) {
  const std::string closed = "Binary Data Block: Trying to access a closed block.";
  c.kiv_debug_hide_errors();  // the message shows all the same
  c.kiv_bdb_close(5);
  c.kiv_bdb_seek(5, 3);
  EXPECT_EQ(c.kiv_bdb_tell(5), 0);
  EXPECT_EQ(c.kiv_bdb_size(5), 0);
  EXPECT_EQ(c.kiv_bdb_read(5, kBdbU8), plat::Value(0.0));
  EXPECT_EQ(c.kiv_bdb_read(5, kBdbText), plat::Value(""));
  c.kiv_bdb_write(5, kBdbU32, 1.0);
  c.kiv_bdb_write(5, kBdbText, "x");
  EXPECT_EQ(c.kiv_bdb_read_hex(5, 2), "0000");  // once per byte
  c.kiv_bdb_write_hex(5, "ff");
  EXPECT_EQ(messages(), std::vector<std::string>(11, closed));
  EXPECT_TRUE(c.blocks.blocks.empty());
  EXPECT_TRUE(flushed().empty());

  // A closed block still works on its record, with the message each time.
  open(5, nullptr);
  c.kiv_bdb_close(5);
  engine.log().clear();
  c.kiv_bdb_write(5, kBdbU8, 6.0);
  EXPECT_EQ(bytes(5)[0], 6);
  EXPECT_EQ(messages(), std::vector<std::string>{closed});
}

TEST_F(BlockTest, HexTextsReadAndWriteTwoDigitsPerByte) {
  struct Case {
    std::string text;
    Bytes written;
  };
  const std::vector<Case> cases = {
      {"0fa8", {0x0F, 0xA8}},
      {"0FA8", {0x0F, 0xA8}},
      {"abc", {0xAB, 0xC0}},  // an odd length ends in a low digit 0
      {"g1", {0x01}},         // a non-digit counts as 0 in either place
      {"1g", {0x10}},
      {"-z", {0x00}},
      {"", {}},
  };
  open(kBlock, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    std::fill(c.blocks.blocks[7].bytes.begin(), c.blocks.blocks[7].bytes.end(), 0x77);
    c.kiv_bdb_seek(kBlock, 0);
    c.kiv_bdb_write_hex(kBlock, k.text);
    EXPECT_EQ(c.kiv_bdb_tell(kBlock), k.written.size());
    EXPECT_EQ(Bytes(bytes(kBlock).begin(), bytes(kBlock).begin() + k.written.size()), k.written);
  }

  const Bytes loaded = {15, 168, 0, 255};
  c.kiv_bdb_close(kBlock);
  open(kBlock, &loaded);
  EXPECT_EQ(c.kiv_bdb_read_hex(kBlock, 2), "0FA8");
  EXPECT_EQ(c.kiv_bdb_read_hex(kBlock, 3), "00FF00");  // past the end: 00
  EXPECT_EQ(c.kiv_bdb_read_hex(kBlock, 0), "");
  EXPECT_EQ(c.kiv_bdb_tell(kBlock), 4);
}

// Writes made before the block's bytes arrive (on a new record's zeros, or on
// the old bytes of a reopened block) leave a changed range that the arriving
// block may be shorter than: close sends only what lies inside the block.
TEST_F(BlockTest, ArrivingBytesBringTheChangedRangeInsideTheBlock) {
  struct Case {
    const char* name;
    bool reopened;
    int32_t length;  // of message 75; -1 keeps the bytes
    Bytes sent;      // the bytes of the close, after id, offset and length
  };
  const Bytes loaded = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
  const Bytes written = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};  // a u64 at 2
  auto first = [&](int32_t n) { return Bytes(loaded.begin() + 2, loaded.begin() + 2 + n); };
  const std::vector<Case> cases = {
      {"shorter, cutting the range", false, 4, first(2) + Bytes{0}},
      {"shorter than the range's start", false, 1, {}},
      {"empty", false, 0, {}},
      {"ending where the range ends", false, 9, first(7) + Bytes{0}},
      {"longer", false, 20, first(8)},
      {"no bytes", false, -1, written},
      {"reopened, shorter", true, 4, first(2) + Bytes{0}},
      {"reopened, longer", true, 20, first(8)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c.blocks.blocks.clear();
    if (k.reopened) {
      const Bytes old(40, 1);
      open(kBlock, &old);
      c.kiv_bdb_close(kBlock);
    }
    c.kiv_bdb_open(kBlock, 0.0, on_open);
    flushed();
    c.kiv_bdb_seek(kBlock, 2);  // before the bytes arrive: the closed-block message
    c.kiv_bdb_write_real(kBlock, kBdbF64, f64_of(written));
    engine.log().clear();
    const Bytes body = k.length < 0 ? Bytes{} : Bytes(loaded.begin(), loaded.begin() + k.length);
    step(frame(75, u32(7) + u32(static_cast<uint32_t>(k.length)) + body));
    const DataBlock& d = c.blocks.blocks.at(7);
    EXPECT_EQ(d.cursor, k.length < 0 ? 10u : 0u);
    EXPECT_LE(d.change_max, static_cast<int64_t>(d.bytes.size()));
    c.kiv_bdb_close(kBlock);
    const Bytes expected =
        k.sent.empty()
            ? Bytes{}
            : client_frame(77, u32(7) + u32(2) + u32(static_cast<uint32_t>(k.sent.size())) + k.sent);
    EXPECT_EQ(flushed(), expected);
    EXPECT_TRUE(messages().empty());
  }
}

// A lost connection takes every open and every lock with it; the records and
// their bytes stay, and the block opens again on the next connection.
TEST_F(BlockTest, ALostConnectionClosesEveryBlock) {
  const Bytes loaded = {1, 2, 3};
  open(kBlock, &loaded, true, 1);
  open(8, &loaded);
  ASSERT_TRUE(c.blocks.blocks.at(7).open && c.blocks.blocks.at(7).locked);
  c.kiv_network(plat::NetEvent{plat::network_type_disconnect, c.conn.socket, nullptr, 0});
  for (int32_t id : {7, 8}) {
    EXPECT_FALSE(c.blocks.blocks.at(id).open);
    EXPECT_EQ(c.blocks.blocks.at(id).locked, 0);
    EXPECT_EQ(c.blocks.blocks.at(id).bytes, loaded + Bytes{0});
  }
  c.kiv_connect();
  step(frame(1));
  flushed();
  c.kiv_bdb_open(kBlock, 0.0, on_open);
  EXPECT_EQ(flushed(), client_frame(75, u32(7)));
  step(frame(75, u32(7) + u32(3) + loaded));
  c.kiv_bdb_close(kBlock);  // no lock on this connection: nothing to release
  EXPECT_TRUE(flushed().empty());
  EXPECT_TRUE(engine.log().fatals().empty());
}

TEST_F(BlockTest, ABlockLongerThanItsFrameIsRefused) {
  c.kiv_bdb_open(kBlock, 0.0, on_open);
  Bytes lying = frame(75, u32(7) + u32(50) + Bytes{1, 2, 3});
  receive(lying + frame(75, u32(7) + u32(0x80000000)));
  c.kiv_step();
  EXPECT_TRUE(engine.log().has_debug_line("Skipped data block longer than its frame: 7, 50 bytes"));
  // The second frame, with a negative length, opens it with the bytes it had.
  EXPECT_EQ(bytes(kBlock), Bytes(32, 0));
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace kiv::test
