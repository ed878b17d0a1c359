// Synchronised instances: syncing own instances (kinds, SyncIds, pending
// variables, user event 12), copies made from a peer's sync, the records and
// their messages, and the simple-mode loop.
#include <cmath>
#include <functional>

#include "client/client_fixture.h"

namespace kiv::test {
namespace {

// What the synchronised instances saw.
struct Seen {
  Client* client = nullptr;
  bool destroy_in_create = false;
  std::vector<bool> create_by_sync;  // kiv_instance_created_by_sync in each create event
  // A snapshot taken during user event 12. The variable map has to be stored at that moment, since
  // the client's own map is empty again once the sync is done.
  struct Event {
    bool by_sync;
    VariableMap map;
    plat::Value sync_id, owner;
  };
  std::vector<Event> user12;
};

struct Thing : plat::Instance {
  // Has to be set before the create event runs, because on_create uses it without a check; the
  // factory of the object type does that.
  Seen* seen = nullptr;
  void on_create() override {
    seen->create_by_sync.push_back(seen->client->kiv_instance_created_by_sync());
    // Destroying the instance from inside its own create event plays a game object that removes
    // itself before the client has finished making the copy.
    if (seen->destroy_in_create) engine().destroy(this);
  }
  void on_user(int n) override {
    // Only user event 12, the one the client raises for a sync, is recorded.
    if (n != 12) return;
    seen->user12.push_back({seen->client->kiv_instance_created_by_sync() != 0,
                            seen->client->kiv_instance_variable_map(), get("syncID"), get("owner")});
  }
};

// The constructor registers the Thing type and a second room but does not call set_up(). Each test
// does so itself, because some first start the engine or add another object type.
class InstancesTest : public ClientTest {
 protected:
  Seen seen;
  int thing = -1;

  InstancesTest() {
    seen.client = &c;
    // The factory hands every new Thing its recorder before the engine runs the create event. It
    // captures the fixture, which also owns the recorder, so the pointer holds as long as the
    // engine is used by a test.
    thing = engine.add_object(plat::ObjectType{"objThing", [this] {
                                                 auto t = std::make_unique<Thing>();
                                                 t->seen = &seen;
                                                 return t;
                                               }});
    // The second room has index 1 and is the target of the room change in the simple-mode test.
    engine.add_room(plat::RoomInfo{"second"});
  }

  // Message 2 with the value 1 completes the login in the next step. What the client sent by then
  // is dropped, so that tests see only their own frames.
  void log_in() {
    receive(frame(2, {1}));
    c.kiv_step();
    net.sent.clear();
  }
  plat::Instance* make(double x = 100, double y = 100) { return engine.create(thing, x, y); }
  // A peer (PlayerIndex 2, PlayerId 77) syncs a Thing at (0, 0) with message id.
  Bytes peer_sync(uint8_t id, uint16_t offset, const Bytes& block = {}) {
    Bytes body = {2};
    // One-time syncs, messages 26 and 27, carry no SyncId, so the offset argument is ignored for
    // them. The other messages send it as 16 bits, low byte first.
    if (id != 26 && id != 27)
      body = body + Bytes{static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8)};
    return frame(id, body + (block.empty() ? Bytes{0xC0, static_cast<uint8_t>(thing), 0x08} : block));
  }
  // Message 140 ties PlayerIndex 2 to PlayerId 77. It has to arrive before a peer's sync, which
  // names its sender by index only, so that the record gets 77 as owner.
  Bytes peer_id() { return frame(140, Bytes{2} + u64(77)); }
  std::vector<SentFrame> frames_of(int id) {
    std::vector<SentFrame> out;
    for (SentFrame& f : sent_frames())
      if (f.id == id) out.push_back(std::move(f));
    return out;
  }
};

// Follows one own sync from the call to the wire: variables added beforehand and names given in
// the call are joined in one map, user event 12 sees that map, and afterwards nothing is left
// pending for the next sync.
TEST_F(InstancesTest, FullSyncSendsRecordsAndShowsTheVariableMap) {
  set_up();
  log_in();
  plat::Instance* i = make();
  c.kiv_instance_sync_var_add("hp", 5.0);
  // "hp" goes with the value added before, while "image_xscale" is given by name only and its
  // value, 1, is read from the instance.
  c.kiv_instance_sync(i->id, 7, {"image_xscale"});
  ASSERT_EQ(seen.user12.size(), 1u);
  const Seen::Event& e = seen.user12[0];
  EXPECT_FALSE(e.by_sync);
  EXPECT_EQ(e.map, (VariableMap{{"hp", 5.0}, {"image_xscale", 1.0}}));
  // A SyncId is 1000000 plus the offset used on the wire. With no range granted yet, the first
  // offset is 1. The owner is 0 because no PlayerId has been received.
  EXPECT_EQ(e.sync_id, plat::Value(1000001.0));
  EXPECT_EQ(e.owner, plat::Value(0.0));
  EXPECT_TRUE(c.kiv_instance_variable_map().empty());
  EXPECT_TRUE(c.inst.variable_map.empty());
  EXPECT_EQ(i->get("__iself_last_x"), plat::Value(100.0));

  c.XServer_flush();
  std::vector<SentFrame> syncs = frames_of(29);
  ASSERT_EQ(syncs.size(), 1u);
  // The frame starts with offset 1 as two bytes. The instance stands at (100, 100), and as x and y
  // are equal, the coordinate 0x64 is written only once.
  const Bytes head(syncs[0].payload.begin(), syncs[0].payload.begin() + 7);
  EXPECT_EQ(head, (Bytes{1, 0, 0xD2, static_cast<uint8_t>(thing), 0x64, 0x00, 0x08}));
  EXPECT_EQ(variable_of(syncs[0], 4, 7).name, "hp");

  // Found by SyncId and by local id; the variables go out again as message 61.
  EXPECT_EQ(c.XServer_instance_find(1000001), c.XServer_instance_find(i->id));
  EXPECT_EQ(c.kiv_instance_get(i->id, "hp"), plat::Value(5.0));
  net.sent.clear();
  // The next step sends each variable as a message 61 of its own, in the order in which they were
  // added.
  c.kiv_step();
  const std::vector<SentFrame> vars = frames_of(61);
  ASSERT_EQ(vars.size(), 2u);
  EXPECT_EQ(variable_of(vars[0], 5, 2).name, "hp");
  EXPECT_EQ(variable_of(vars[1], 5, 2).name, "image_xscale");
  net.sent.clear();
  c.kiv_step();  // sent once
  EXPECT_TRUE(frames_of(61).empty());
}

// The kinds 1, 3 and 7 are one-time, extended and full. Adding 8 selects the second message of
// each pair: 1 gives 26 and 9 gives 27, 3 gives 8 and 11 gives 28, 7 gives 29 and 15 gives 30. The
// values 2 and 4 alone are refused, since a higher kind has to include the lower bits.
TEST_F(InstancesTest, KindsAndTheirMessageIds) {
  struct Case {
    double kind;
    int id;  // 0: refused
  };
  const std::vector<Case> cases = {{1, 26},  {9, 27}, {3, 8}, {11, 28}, {7, 29},
                                   {15, 30}, {0, 0},  {2, 0}, {4, 0}};
  set_up();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    // Frames and messages are both emptied per row, because a row expects either exactly one frame
    // or exactly one message.
    net.sent.clear();
    engine.log().clear();
    c.kiv_instance_sync(make()->id, k.kind);
    c.XServer_flush();
    const std::vector<SentFrame> frames = sent_frames();
    if (k.id) {
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0].id, k.id);
      EXPECT_TRUE(messages().empty());
    } else {
      EXPECT_TRUE(frames.empty());
      EXPECT_EQ(messages(),
                std::vector<std::string>{"kiv_instance_sync: Invalid second argument. The argument "
                                         "should be is_onetime, is_extended, or is_full"});
    }
  }
  // Wrong types leave the pending variables; a missing instance drops them.
  c.inst.instance_var_c = 0;
  c.kiv_instance_sync_var_add("a", 1.0);
  engine.log().clear();
  c.kiv_instance_sync("x", 7);
  c.kiv_instance_sync(make()->id, "7");
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "kiv_instance_sync: Got a string as instance (argument 0), but it should be a real.",
                "kiv_instance_sync: Expected the second argument to be a real, but got a string."}));
  // After a call with a wrong argument type the pending variable is still there, so a corrected
  // call would send it. With an instance that does not exist it is dropped, or it would end up in
  // the sync of some other instance.
  EXPECT_EQ(c.inst.variable_map.size(), 1u);
  c.kiv_instance_sync(999999, 7);
  EXPECT_TRUE(c.inst.variable_map.empty());
  EXPECT_EQ(c.inst.instance_varcount, 0);
}

TEST_F(InstancesTest, SyncIdsComeFromTheGrantedRange) {
  set_up();
  receive(frame(25, Bytes{0xB8, 0x0B, 0xE8, 0x03}));  // start 3000
  c.kiv_step();
  plat::Instance* first = make();
  c.kiv_instance_sync(first->id, 3);
  // The position is advanced before it is used, so the first SyncId of a range that starts at 3000
  // is 1000000 + 3001.
  EXPECT_EQ(first->get("syncID"), plat::Value(1003001.0));
  // From position 998 the next is 999, which gives 3999. Then the search wraps to position 0 and
  // gives 3000, and after that it passes over 3001, which the first sync still holds.
  c.inst.sync_pos = 998;
  EXPECT_EQ(c.XServer_gainSyncID(), 3999);
  EXPECT_EQ(c.XServer_gainSyncID(), 3000);  // wraps to position 0
  EXPECT_EQ(c.XServer_gainSyncID(), 3002);  // 3001 is in use

  // No offset above the u16 of the wire.
  c.inst.sync_pos_start = 65000;
  // Position 535 gives 65535, the highest offset that 16 bits can hold. Position 536 would need a
  // 17th bit, so the search returns to the start of the range although it has not used 1000
  // positions.
  c.inst.sync_pos = 534;
  EXPECT_EQ(c.XServer_gainSyncID(), 65535);
  EXPECT_EQ(c.XServer_gainSyncID(), 65000);

  // Every position in use: the sync is refused, nothing goes out.
  c.inst.sync_pos_start = 3000;
  // Records for offsets 3000 to 3999 fill the whole range. Offset 3001 already had one, which is
  // replaced and not counted twice, so the total checked at the end is 1000.
  for (int p = 0; p < 1000; ++p) c.XServer_new_instance(1003000 + p, 0, 0, 0, 0, 0, false, 0, 0);
  net.sent.clear();
  engine.log().clear();
  plat::Instance* late = make();
  c.kiv_instance_sync(late->id, 7);
  c.XServer_flush();
  EXPECT_EQ(c.XServer_gainSyncID(), -1);
  EXPECT_EQ(messages(),
            std::vector<std::string>{
                "This client is syncing more than 1000 instances at the same time. There's a limit on the "
                "number of instances a client can sync. If you need more, you should destroy others."});
  EXPECT_TRUE(frames_of(29).empty());
  // A refused sync leaves no trace on the instance: it gets no "syncID" variable and no user event
  // 12.
  EXPECT_FALSE(late->exists("syncID"));
  EXPECT_EQ(seen.user12.size(), 1u);  // only the first sync's
  EXPECT_EQ(c.XServer_instanceN(), 1000);
}

TEST_F(InstancesTest, FourteenPendingVariables) {
  set_up();
  // The names v0 to v13 make fourteen variables and are accepted without a message. The one added
  // after them is the first to be refused.
  for (int v = 0; v < 14; ++v) c.kiv_instance_sync_var_add("v" + std::to_string(v), v);
  EXPECT_TRUE(messages().empty());
  c.kiv_instance_sync_var_add("v14", 14);
  EXPECT_EQ(messages(), std::vector<std::string>{"You cannot sync more than 13 variables!"});
  c.kiv_instance_sync_var_add(3.0, 1);
  EXPECT_EQ(
      messages().back(),
      "kiv_instance_sync_var_add: Expected argument 1 to be a string. Please note variable names should be "
      "written with quotes.");
  // At (0, 0) the frame holds no coordinates, so the type is followed directly by 0x08. With this
  // many variables a count byte, 14, comes before the first of them.
  plat::Instance* i = make(0, 0);
  c.kiv_instance_sync(i->id, 7);
  c.XServer_flush();
  const std::vector<SentFrame> syncs = frames_of(29);
  ASSERT_EQ(syncs.size(), 1u);
  EXPECT_EQ(Bytes(syncs[0].payload.begin(), syncs[0].payload.begin() + 6),
            (Bytes{1, 0, 0xC3, static_cast<uint8_t>(thing), 0x08, 14}));
  EXPECT_EQ(c.XServer_instance_varN(1000001), 14);
  EXPECT_EQ(c.XServer_instance_get_varname(1000001, 13), "v13");
}

// Five syncs arrive at once and three make a copy: a one-time one with variables, an extended one
// with offset 4 and a full one with offset 5. The controller type and type 99, which does not
// exist, make none.
TEST_F(InstancesTest, CopiesOfAPeersSyncs) {
  set_up();
  log_in();
  engine.debug_mode = true;
  const Bytes vars = Bytes{0xC3, static_cast<uint8_t>(thing), 0x08, 3} + Bytes{1} +
                     wire_string("sprite_index") + f64(99) + Bytes{1} + wire_string("image_alpha") +
                     f64(0.5) + Bytes{1} + wire_string("hp") + f64(3);
  receive(peer_id() + peer_sync(26, 0, vars) + peer_sync(8, 4) + peer_sync(29, 5) +
          peer_sync(26, 0, {0xC0, static_cast<uint8_t>(controller), 0x08}) +
          peer_sync(26, 0, {0xC0, 99, 0x08}));
  c.kiv_step();
  // During the create event all three copies report that a sync made them, so game code can tell
  // them from instances it created itself.
  EXPECT_EQ(seen.create_by_sync, (std::vector<bool>{true, true, true}));
  ASSERT_EQ(seen.user12.size(), 3u);
  EXPECT_FALSE(seen.user12[0].by_sync);  // a one-time copy's user event runs after the creation
  EXPECT_TRUE(seen.user12[1].by_sync);
  EXPECT_TRUE(seen.user12[2].by_sync);
  EXPECT_EQ(seen.user12[0].map, (VariableMap{{"sprite_index", 99.0}, {"image_alpha", 0.5}, {"hp", 3.0}}));
  EXPECT_EQ(seen.user12[2].sync_id, plat::Value(1000005.0));
  EXPECT_EQ(seen.user12[2].owner, plat::Value(77.0));
  EXPECT_EQ(c.kiv_instance_created_by_sync(), 0);

  // The one-time copy: a missing sprite is not applied, the alpha is; no record.
  const std::vector<plat::Instance*> things = engine.instances(thing);
  // The copies are listed in creation order: index 0 is the one-time copy, 1 the extended one and
  // 2 the full one.
  ASSERT_EQ(things.size(), 3u);
  EXPECT_EQ(things[0]->sprite_index, -1);
  EXPECT_EQ(things[0]->image_alpha, 0.5);
  // A one-time copy takes over only fields it already has. Another variable such as "hp" is
  // visible in the variable map during user event 12 but is not stored on the instance.
  EXPECT_FALSE(things[0]->exists("hp"));
  // The controller type and a missing type make no copy; only one controller.
  EXPECT_EQ(engine.count(controller), 1);
  // Two records for three copies: the one-time sync leaves none, so position 1 belongs to the full
  // copy.
  EXPECT_EQ(c.XServer_instanceN(), 2);
  EXPECT_EQ(c.XServer_instanceID(1), things[2]->id);
  EXPECT_EQ(c.XServer_instance_isfull(1), 1);
  EXPECT_EQ(c.kiv_instance_get_owner(things[2]->id), 77);
  EXPECT_EQ(c.kiv_instance_is_owner(things[2]->id), 0);
  EXPECT_TRUE(engine.log().has_debug_line("Received instance to sync: is_full " + std::to_string(thing) +
                                          " / objThing"));

  // Handover asks; message 63 moves the owner.
  net.sent.clear();
  // Asking for the handover sends offset 5 and changes nothing here. The record gets its new owner
  // only when the service confirms it with message 63.
  c.kiv_instance_handover(1000005);
  c.XServer_flush();
  const std::vector<SentFrame> asks = frames_of(63);
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].payload, (Bytes{5, 0}));
  EXPECT_EQ(c.kiv_instance_is_owner(1000005), 0);
  // Index 3 is tied to PlayerId 0, which is this client's own id as long as no message 24 has
  // brought another. The confirmed handover therefore makes this client the owner.
  receive(frame(140, Bytes{3} + u64(0)) + frame(63, Bytes{5, 0, 3}));
  c.kiv_step();
  EXPECT_EQ(c.kiv_instance_is_owner(1000005), 1);

  // Message 9 destroys the copy.
  receive(frame(9, Bytes{4, 0}));
  c.kiv_step();
  // Offset 4 is the extended copy, index 1 of the list, and its record goes with it, which leaves
  // one.
  EXPECT_TRUE(things[1]->destroyed());
  EXPECT_EQ(c.XServer_instanceN(), 1);
}

// When a copy is gone right after its create event, the sync is given up: no record stays, no user
// event runs, and for the full copy a destroy goes out so that the others drop it as well.
TEST_F(InstancesTest, ACopyThatDestroysItselfIsDestroyedEverywhere) {
  set_up();
  log_in();
  seen.destroy_in_create = true;
  receive(peer_id() + peer_sync(29, 6) + peer_sync(26, 0));
  c.kiv_step();
  EXPECT_TRUE(engine.log().has_debug_line("failed to create is_full synced instance"));
  EXPECT_EQ(c.XServer_instanceN(), 0);
  EXPECT_TRUE(seen.user12.empty());
  c.XServer_flush();
  const std::vector<SentFrame> destroys = frames_of(9);
  // Only the full sync causes message 9. The one-time copy destroyed itself too, but it has no
  // SyncId that a destroy could name.
  ASSERT_EQ(destroys.size(), 1u);
  EXPECT_EQ(destroys[0].payload, (Bytes{6, 0}));
  // The flag has to be reset on the failing path as well, or instances that the game creates later
  // would seem to come from a sync.
  EXPECT_EQ(c.kiv_instance_created_by_sync(), 0);
}

TEST_F(InstancesTest, SyncIdReceivedTwiceReplacesItsRecord) {
  set_up();
  receive(peer_id() + peer_sync(29, 7));
  c.kiv_step();
  const double first = c.XServer_instanceID(0);
  // The same offset comes again, this time with a coordinate of 10, so the old and the new record
  // can be told apart.
  receive(peer_sync(29, 7, {0xD0, static_cast<uint8_t>(thing), 0x0A, 0x00, 0x08}));
  c.kiv_step();
  EXPECT_EQ(c.inst.instance_idmap, std::vector<double>{1000007});
  EXPECT_NE(c.XServer_instanceID(0), first);
  // The local id of the first copy has to leave the map, or a lookup by it would still lead to the
  // record of the second.
  EXPECT_EQ(c.inst.instance_map.count(first), 0u);
  EXPECT_EQ(c.inst.instance.at(1000007).x, 10);
  // The silent destroy removes the record from all three containers, which have to agree at any
  // time.
  c.kiv_instance_sync_destroy_silent(1000007);
  EXPECT_TRUE(c.inst.instance.empty() && c.inst.instance_map.empty() && c.inst.instance_idmap.empty());
}

// Game code reads a record's variables by position: a name given twice is
// listed twice, on the syncing side and on the receiving one.
TEST_F(InstancesTest, RepeatedVariableNamesAreListedEachTime) {
  set_up();
  c.kiv_instance_sync_var_add("hp", 1.0);
  c.kiv_instance_sync_var_add("hp", 2.0);
  c.kiv_instance_sync(make()->id, 7);
  // The map of values can hold "hp" only once, so the list of names is what keeps both entries and
  // their positions.
  EXPECT_EQ(c.inst.instance.at(1000001).variable_names, (std::vector<std::string>{"hp", "hp"}));
  const Bytes hp = Bytes{1} + wire_string("hp") + f64(3);
  // The first byte 0xC2 stands for two variables without a count byte, unlike 0xC3, which is
  // followed by one.
  step(peer_id() + peer_sync(29, 9, Bytes{0xC2, static_cast<uint8_t>(thing), 0x08} + hp + hp));
  EXPECT_EQ(c.XServer_instance_varN(1000009), 2);
  EXPECT_EQ(c.XServer_instance_get_varname(1000009, 1), "hp");
}

// The own PlayerId comes with the login: an instance synced before it stays
// the own one, and in simple mode it keeps its own position.
TEST_F(InstancesTest, ASyncBeforeTheLoginStaysOwnAfterIt) {
  engine.start();
  set_up();
  // Synced while the own PlayerId is still 0. If the record kept that 0 as its owner after the
  // login, the client would treat its own instance as a peer's.
  plat::Instance* mine = make(30, 40);
  c.kiv_instance_sync_var_add("direction", 45.0);
  c.kiv_instance_sync(mine->id, 7);
  // Message 24 brings the PlayerId in two 32-bit halves, the low one first, so the own id becomes
  // 55.
  step(frame(24, u32(55) + u32(0)) + frame(2, {1}));
  // The instance now differs from its record, which still says (30, 40) and direction 45. A
  // foreign copy would be moved to the record, while an own one has to keep its values and pass
  // them on to the record.
  mine->x = 90;
  mine->direction = 10;
  c.kiv_step();
  EXPECT_EQ(c.kiv_instance_is_owner(mine->id), 1);
  EXPECT_EQ(c.kiv_instance_get_owner(mine->id), 55);
  EXPECT_EQ(mine->x, 90);
  EXPECT_EQ(mine->direction, 10);
  EXPECT_EQ(c.inst.instance.at(1000001).x, 90);

  // A peer's record keeps its owner.
  step(peer_id() + peer_sync(29, 8) + frame(24, u32(56) + u32(0)));
  // Another message 24 changes the own id to 56. The owner of the own record follows, and the
  // peer's record, owned by 77, is left alone.
  EXPECT_EQ(c.kiv_instance_get_owner(1000008), 77);
  EXPECT_EQ(c.kiv_instance_get_owner(mine->id), 56);
}

// A SyncId that comes again while its record lives: one record, one copy.
TEST_F(InstancesTest, ASyncIdReceivedAgainLeavesOneCopy) {
  struct Case {
    const char* name;
    // 0 stands for the mixed case: the first sync is then message 29 and the second message 8.
    uint8_t id;
    bool same_step;
  };
  const std::vector<Case> cases = {
      {"full, a step later", 29, false},
      {"extended, a step later", 8, false},
      {"full, in one step", 29, true},
      {"extended after full", 0, false},
  };
  set_up();
  log_in();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The second sync has a coordinate of 10 where the first has 0, which shows below that the
    // copy which remains is the newer one.
    const Bytes second = peer_sync(k.id ? k.id : 8, 7, {0xD0, static_cast<uint8_t>(thing), 0x0A, 0x00, 0x08});
    if (k.same_step) {
      // This branch uses the id as it is, so a row with same_step has to name a real message and
      // not 0.
      step(peer_id() + peer_sync(k.id, 7) + second);
    } else {
      step(peer_id() + peer_sync(k.id ? k.id : 29, 7));
      step(second);
    }
    const std::vector<plat::Instance*> copies = engine.instances(thing);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->x, 10);
    EXPECT_EQ(c.XServer_instanceN(), 1);
    EXPECT_EQ(c.XServer_instanceID(0), copies[0]->id);
    // Exactly one local id leads to the SyncId. An entry of the replaced copy would show up here
    // as a second pair.
    EXPECT_EQ(c.inst.instance_map, (std::unordered_map<double, double>{{copies[0]->id, 1000007}}));
    // The copy and its record are both removed, since every row expects to find exactly one of
    // each.
    engine.destroy(copies[0]);
    c.kiv_instance_sync_destroy_silent(1000007);
  }
}

// A peer's sync under a SyncId of this client's own range is not taken: the
// own instance keeps its record and nothing is copied.
TEST_F(InstancesTest, APeersSyncOfAnOwnSyncIdIsRefused) {
  set_up();
  log_in();
  engine.debug_mode = true;
  plat::Instance* mine = make(30, 40);
  c.kiv_instance_sync(mine->id, 7);
  // The first own sync was given offset 1, so both syncs from the peer meet a SyncId that this
  // client already uses.
  step(peer_id() + peer_sync(29, 1) + peer_sync(8, 1));
  EXPECT_EQ(engine.instances(thing), std::vector<plat::Instance*>{mine});
  EXPECT_EQ(c.XServer_instance_find(mine->id), c.XServer_instance_find(1000001));
  EXPECT_EQ(c.kiv_instance_is_owner(1000001), 1);
  // The peer's block has no coordinates and would put the record at 0; it still holds the own 30.
  EXPECT_EQ(c.inst.instance.at(1000001).x, 30);
  EXPECT_TRUE(engine.log().has_debug_line("Refused a peer's sync of own syncID 1000001"));
}

// Every record once, by its SyncId: also one whose copy was never made and
// two that sync one instance.
TEST_F(InstancesTest, HandoverOfAllAsksOncePerRecord) {
  set_up();
  log_in();
  plat::Instance* mine = make();
  c.kiv_instance_sync(mine->id, 7);  // 1000001
  // Two records now share one instance, while the map from local id holds only one SyncId for it.
  // The requests therefore have to be built from the SyncIds, or one of the two would be left out.
  c.kiv_instance_sync(mine->id, 3);  // 1000002, the same instance
  step(peer_id() + peer_sync(29, 40, {0xC0, 99, 0x08}) + peer_sync(8, 41));
  ASSERT_EQ(c.XServer_instanceN(), 4);
  // The record of the unknown type remains with local id 0, and it is still asked for below by its
  // offset 40.
  EXPECT_EQ(c.XServer_instanceID(2), 0);  // no such type here: no copy
  net.sent.clear();
  c.kiv_instance_handover_all();
  c.XServer_flush();
  std::vector<Bytes> asks;
  for (const SentFrame& f : frames_of(63)) asks.push_back(f.payload);
  EXPECT_EQ(asks, (std::vector<Bytes>{{1, 0}, {2, 0}, {40, 0}, {41, 0}}));
}

// A peer cannot make this game's controller or its own player: in simple mode
// the own position is read from every PlayerObject instance.
TEST_F(InstancesTest, APeersSyncMakesNoControllerAndNoPlayer) {
  const int player = engine.add_object<plat::Instance>("objPlayer");
  set_up();
  // Tells the client which type is the player object. It has to be known before the syncs arrive,
  // because copies of that type are refused.
  c.kiv_settings(1, 1, player, other);
  log_in();
  engine.debug_mode = true;
  plat::Instance* me = engine.create(player, 50, 60);
  c.kiv_step();
  // Six syncs, one per message and type. Adding the type to the message id gives each its own
  // offset, so no record replaces another.
  for (uint8_t id : {26, 8, 29})
    for (int type : {player, controller})
      receive(peer_id() + peer_sync(id, static_cast<uint16_t>(id + type),
                                    {0xD0, static_cast<uint8_t>(type), 0x64, 0x00, 0x08}));
  c.kiv_step();
  c.kiv_step();
  EXPECT_EQ(engine.instances(player), std::vector<plat::Instance*>{me});
  EXPECT_EQ(engine.count(controller), 1);
  // The syncs carry the coordinate 100, so a copy of the player type that took part in reading the
  // own position would move it away from (50, 60).
  EXPECT_EQ(c.own.position.x, 50);
  EXPECT_EQ(c.own.position.y, 60);
  EXPECT_TRUE(engine.log().has_debug_line("Refused a peer's copy of objPlayer"));
  EXPECT_TRUE(engine.log().has_debug_line("Refused a peer's copy of objController"));
  // Messages 8 and 29 each leave a record for both types, which makes four. The one-time message
  // 26 leaves none.
  EXPECT_EQ(c.XServer_instanceN(), 4);  // the records stay, without a copy
}

// A position or motion that is not a finite number never reaches an
// instance's own fields; any other variable keeps what came.
TEST_F(InstancesTest, NonFinitePositionsFromAPeerAreIgnored) {
  engine.start();
  set_up();
  log_in();
  c.others.smoothing.mode = 4;  // the shown position is left as it is
  const double bad[] = {NAN, INFINITY, -INFINITY};
  for (double v : bad) {
    SCOPED_TRACE(v);
    auto var = [&](const std::string& name) { return Bytes{1} + wire_string(name) + f64(v); };
    // The block itself has the valid coordinate 20. Only the variables that follow try to replace
    // the position and motion with the bad value, and "hp" shows what happens to an ordinary one.
    const Bytes block = Bytes{0xD3, static_cast<uint8_t>(thing), 0x14, 0x00, 0x08, 5} + var("x") + var("y") +
                        var("speed") + var("direction") + var("hp");
    step(peer_id() + peer_sync(26, 0, block) + peer_sync(8, 5, block) + peer_sync(29, 6, block));
    // The same values are sent once more as updates in message 61, which reach the existing full
    // record by another way than a new sync.
    step(frame(61, Bytes{6, 0} + var("x")) + frame(61, Bytes{6, 0} + var("direction")) +
         frame(61, Bytes{6, 0} + var("hp")));
    const std::vector<plat::Instance*> copies = engine.instances(thing);
    ASSERT_EQ(copies.size(), 3u);
    for (plat::Instance* i : copies) {
      EXPECT_EQ(i->x, 20);
      EXPECT_EQ(i->y, 20);
      EXPECT_EQ(i->speed, 0);
      EXPECT_EQ(i->direction, 0);
    }
    // The one-time copy has no record, so only the extended one, 1000005, and the full one,
    // 1000006, can be asked.
    for (double sid : {1000005.0, 1000006.0}) {
      for (const char* name : {"x", "y", "speed", "direction"})
        EXPECT_TRUE(std::isfinite(c.kiv_instance_get_real(sid, name))) << name;
    }
    EXPECT_TRUE(std::isnan(c.kiv_instance_get_real(1000006, "hp")) ||
                std::isinf(c.kiv_instance_get_real(1000006, "hp")));
    EXPECT_EQ(seen.user12.front().map.count("x"), 1u);  // the variables as they came
    for (plat::Instance* i : copies) engine.destroy(i);
    // The three bad values use the same SyncIds, so copies, records and recorded events are all
    // cleared before the next one.
    c.XServer_clear_instances();
    seen.user12.clear();
  }
}

TEST_F(InstancesTest, RecordValues) {
  set_up();
  plat::Instance* i = make(5, 6);
  c.kiv_instance_sync(i->id, 3);
  const double sid = 1000001;
  // The reference leads into the container of records and is valid only while this record exists,
  // so it is not used after the destroy below.
  InstanceRecord& r = c.inst.instance.at(sid);
  // Writing the value that x already has succeeds with 1 but is no move. The write of 8 further
  // down, through the local id, is one.
  EXPECT_EQ(c.kiv_instance_set_real(sid, "x", 5), 1);
  EXPECT_FALSE(r.has_moved);
  EXPECT_EQ(c.kiv_instance_set_real(i->id, "x", 8), 1);
  EXPECT_TRUE(r.has_moved);
  EXPECT_EQ(c.kiv_instance_get_real(sid, "x"), 5);  // the shown position stays
  // The first write is a change, the second repeats the same text and is none, and the third turns
  // the text into a number. That makes two entries for changes but only one for the name.
  c.kiv_instance_set(sid, "hp", "full");
  c.kiv_instance_set(sid, "hp", "full");
  c.kiv_instance_set(sid, "hp", 3.0);  // another kind: a change
  EXPECT_EQ(r.variable_changed, (std::vector<std::string>{"hp", "hp"}));
  EXPECT_EQ(r.variable_names, std::vector<std::string>{"hp"});
  EXPECT_EQ(c.kiv_instance_isreal(sid, "hp"), 1);
  // A missing variable of a known record is reported as no real, whereas an instance without any
  // record gives 1.
  EXPECT_EQ(c.kiv_instance_isreal(sid, "missing"), 0);
  EXPECT_EQ(c.kiv_instance_isreal(5, "missing"), 1);
  EXPECT_EQ(c.kiv_instance_get(sid, "missing"), plat::Value(""));
  EXPECT_EQ(c.kiv_instance_set_real(5, "x", 1), 0);
  EXPECT_TRUE(engine.log().has_debug_line("kiv_instance_set_*: Unknown instance 5"));
  EXPECT_EQ(c.kiv_instance_sync_destroy(5), 0);
  net.sent.clear();
  EXPECT_EQ(c.kiv_instance_sync_destroy(i->id), 1);
  c.XServer_flush();
  EXPECT_EQ(frames_of(9).size(), 1u);
  EXPECT_FALSE(i->destroyed());  // the own instance stays
  EXPECT_EQ(c.XServer_instanceN(), 0);
}

// Offset 50 belongs to no record. Destroy, variable, movement and owner messages for it have to
// pass without touching the one instance that is synchronised.
TEST_F(InstancesTest, UnknownSyncIdsChangeNothing) {
  set_up();
  engine.debug_mode = true;
  plat::Instance* i = make();
  c.kiv_instance_sync(i->id, 7);
  receive(frame(9, Bytes{50, 0}) + frame(61, Bytes{50, 0, 1}) +
          frame(62, Bytes{50, 0} + u32(1) + u32(2) + Bytes{0, 0, 0}) + frame(63, Bytes{50, 0, 2}));
  c.kiv_step();
  // The destroy is logged before the record is looked up, so this line appears for an unknown
  // SyncId too. The "IID: " line does not, as there is no local instance to name.
  EXPECT_TRUE(engine.log().has_debug_line("Destroy 1000050"));
  EXPECT_FALSE(engine.log().has_debug_prefix("IID: "));
  EXPECT_TRUE(engine.log().has_debug_line("Server sent unknown syncID"));
  EXPECT_TRUE(engine.log().has_debug_line("Received takeover-request for instance that does not exist."));
  EXPECT_FALSE(i->destroyed());
  EXPECT_EQ(c.XServer_instanceN(), 1);

  // Handing over every record asks once per linked record.
  net.sent.clear();
  c.kiv_instance_handover_all();
  c.XServer_flush();
  const std::vector<SentFrame> asks = frames_of(63);
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].payload, (Bytes{1, 0}));
}

TEST_F(InstancesTest, SimpleModeLoopAfterARoomChange) {
  engine.start();
  set_up();
  log_in();
  // Three copies of peers take positions 0 to 2 with offsets 10, 11 and 12. The own instance
  // synced after them is at position 3.
  receive(peer_id() + peer_sync(29, 10) + peer_sync(8, 11) + peer_sync(8, 12));
  c.kiv_step();
  plat::Instance* own_ext = make();
  c.kiv_instance_sync(own_ext->id, 3);  // 1000001
  ASSERT_EQ(c.XServer_instanceN(), 4);
  // The game destroys one copy in its room: gone for everyone.
  engine.destroy(c.XServer_instanceID(2));
  net.sent.clear();
  // The step finds that the instance of a record has gone while the room is still the same, and it
  // sends the destroy for offset 12, which was at position 2.
  c.kiv_step();
  c.XServer_flush();
  std::vector<SentFrame> destroys = frames_of(9);
  ASSERT_EQ(destroys.size(), 1u);
  EXPECT_EQ(destroys[0].payload, (Bytes{12, 0}));

  // Leaving the room: the copies are only forgotten, the own instance is destroyed everywhere.
  engine.room_goto(1);
  // The room change is carried out by the engine's next frame, so the client step that follows
  // already sees the new room.
  engine.frame();
  net.sent.clear();
  c.kiv_step();  // the record that moves into a removed one's place waits for the next step
  c.kiv_step();
  c.XServer_flush();
  destroys = frames_of(9);
  ASSERT_EQ(destroys.size(), 1u);
  // The only destroy sent is that of the own instance, offset 1. The peers' copies with offsets 10
  // and 11 still exist for their owners, so their records go without a message.
  EXPECT_EQ(destroys[0].payload, (Bytes{1, 0}));
  EXPECT_EQ(c.XServer_instanceN(), 0);
}

TEST_F(InstancesTest, ForeignFullCopyFollowsItsRecord) {
  engine.start();
  set_up();
  log_in();
  c.others.smoothing.mode = 2;  // the shown position is the target
  receive(peer_id() + peer_sync(29, 3));
  c.kiv_step();
  plat::Instance* copy = engine.first(thing);
  ASSERT_NE(copy, nullptr);
  // Message 62 moves the record to x 40 and y 30, message 61 sets "hp". Both are stored in the
  // record first, and the loop of the same step then puts the position on the copy.
  receive(frame(62, Bytes{3, 0} + u32(40) + u32(30) + Bytes{0, 0, 0}) +
          frame(61, Bytes{3, 0, 1} + wire_string("hp") + f64(9)));
  c.kiv_step();
  EXPECT_EQ(copy->x, 40);
  EXPECT_EQ(copy->y, 30);
  EXPECT_EQ(c.kiv_instance_get_real(3 + kSyncIdBase, "hp"), 9);
  EXPECT_EQ(c.XServer_instance_varN(3 + kSyncIdBase), 0);  // message 61 does not add names
}

TEST_F(InstancesTest, ShortInstanceFramesChangeNothing) {
  set_up();
  // A complete sync with offset 3 goes first, so that the cut frames below for 9, 61, 62 and 63
  // aim at a record that exists and could be damaged.
  receive(peer_id() + peer_sync(29, 3));
  c.kiv_step();
  // Each frame ends before its last field. A reader that applied fields as it went would, for
  // example, create the copy of message 29 with half a coordinate, or set an owner for message 63
  // that was never sent.
  const std::vector<Bytes> shorts = {
      frame(29, Bytes{2, 4, 0, 0xD0, static_cast<uint8_t>(thing), 0x64}),
      frame(8, Bytes{2, 4}),
      frame(26, Bytes{2, 0xC3, static_cast<uint8_t>(thing), 0x08, 2, 1, 1, 0}),
      frame(9, Bytes{3}),
      frame(61, Bytes{3, 0, 1, 2, 0}),
      frame(62, Bytes{3, 0, 1, 0, 0, 0}),
      frame(63, Bytes{3, 0}),
      frame(25, Bytes{1, 0, 0}),
  };
  for (const Bytes& f : shorts) {
    // Emptied for each frame, so that the line about a skipped frame has to come from this one.
    engine.log().clear();
    receive(f);
    c.kiv_step();
    EXPECT_TRUE(engine.log().has_debug_prefix("Skipped short frame")) << int(f[1]);
    EXPECT_EQ(c.XServer_instanceN(), 1);
    EXPECT_EQ(engine.count(thing), 1);
    // The range message is cut inside its second number. Its first number, 1, was complete, and it
    // still must not become the start of the range.
    EXPECT_EQ(c.inst.sync_pos_start, 0);
    EXPECT_EQ(c.kiv_instance_get_owner(3 + kSyncIdBase), 77);
  }
}

}  // namespace
}  // namespace kiv::test
