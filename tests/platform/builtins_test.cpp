// Built-in variables by name, the event being run, instance ids below the
// synchronised ids, and creation from inside a create event.
#include "platform/builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/headless/host.h"

using namespace plat;

namespace {

// Records which event the engine reports while a handler runs, and can create another instance
// from its own create event.
struct Probe : Instance {
  // Not owned; the vector has to outlive the events that are recorded into it.
  std::vector<EventInfo>* seen = nullptr;
  // -1 creates nothing, which is also what ends the chain: a spawned probe keeps the default.
  int spawn = -1;  // a type to create from the create event
  void on_create() override {
    if (seen) seen->push_back(engine().event());
    if (spawn >= 0) {
      Instance* child = engine().create(spawn, x + 1, y);
      if (child) child->set("parent", static_cast<double>(id));
    }
  }
  void on_user(int) override {
    if (seen) seen->push_back(engine().event());
  }
};

// Members are initialised in this order, and the type is registered through e, so host and e must
// stay above a.
struct BuiltinsTest : ::testing::Test {
  HeadlessHost host;
  Engine& e = host.engine;
  int a = e.add_object<Probe>("objA");
};

TEST_F(BuiltinsTest, TheTableNamesEachVariableOnce) {
  EXPECT_EQ(kBuiltinVars.size(), 95u);
  std::set<std::string_view> writable;
  for (const BuiltinName& b : kBuiltinVars) {
    // Comparing addresses, not just names, proves that there are no duplicates: a second entry of
    // the same name would find the first one instead of itself.
    ASSERT_EQ(builtin_var_find(b.name), &b) << b.name;
    if (b.writable) writable.insert(b.name);
  }
  EXPECT_EQ(writable, (std::set<std::string_view>{"timeline_index", "timeline_position", "timeline_speed",
                                                  "visible", "sprite_index", "image_index", "image_speed",
                                                  "depth", "image_xscale", "image_yscale", "image_angle",
                                                  "image_alpha", "image_blend", "x", "y"}));
  EXPECT_EQ(builtin_var_find("speed"), nullptr);  // motion travels apart
  EXPECT_EQ(builtin_var_find("hp"), nullptr);
  EXPECT_EQ(builtin_var_find(""), nullptr);
}

TEST_F(BuiltinsTest, ReadAndWrite) {
  // A sprite of 20 by 10 with 4 frames and its origin at 5, 2. At x 100 and scale 2 the left edge
  // is 100 - 5 * 2 = 90, the width is 40, and the right edge is the last covered unit, 90 + 40 - 1
  // = 129.
  const int spr = e.resources().sprite_add(SpriteInfo{"sprBox", 20, 10, 4, 5, 2});
  e.add_room(RoomInfo{"first", 800, 600});
  e.start();
  e.game.score = 42;
  Instance* i = e.create(a, 100, 50);
  i->sprite_index = spr;
  i->image_xscale = 2;
  auto get = [&](std::string_view n) { return builtin_var_get(e, *i, builtin_var_find(n)->var); };
  EXPECT_EQ(get("x"), Value(100.0));
  EXPECT_EQ(get("sprite_width"), Value(40.0));
  EXPECT_EQ(get("image_number"), Value(4.0));
  EXPECT_EQ(get("bbox_left"), Value(90.0));
  EXPECT_EQ(get("bbox_right"), Value(129.0));
  EXPECT_EQ(get("room_width"), Value(800.0));
  EXPECT_EQ(get("room_caption"), Value("first"));
  EXPECT_EQ(get("score"), Value(42.0));
  EXPECT_EQ(get("timeline_index"), Value(-1.0));

  struct Case {
    const char* name;
    Value v;
    bool written;
  };
  // Being writable is not enough: a sprite index has to name an existing sprite or be -1, so 9 is
  // refused, and so is timeline 3. The variables xstart and room are read-only.
  const std::vector<Case> cases = {
      {"x", 7.0, true},
      {"image_alpha", 0.5, true},
      {"visible", 0.0, true},
      {"sprite_index", 9.0, false},
      {"sprite_index", -1.0, true},
      {"timeline_index", 3.0, false},
      {"xstart", 1.0, false},
      {"room", 0.0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Read first, so that a refused write can be shown to leave the old value in place.
    const Value before = get(k.name);
    EXPECT_EQ(builtin_var_set(e, *i, builtin_var_find(k.name)->var, k.v), k.written);
    EXPECT_EQ(get(k.name), k.written ? k.v : before);
  }
}

TEST_F(BuiltinsTest, EventBeingRunNestsAndCreationIsReentrant) {
  std::vector<EventInfo> seen;
  e.add_room(RoomInfo{});
  e.start();
  Probe* outer = static_cast<Probe*>(e.create(a, 0, 0));
  // Set after creation, so the probe's own create event is not recorded and the user event is the
  // single entry.
  outer->seen = &seen;
  e.event_user(outer, 12);
  // Once the event has returned, no event is being run, which reads as type -1.
  EXPECT_EQ(e.event().type, -1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, kEvOther);
  EXPECT_EQ(seen[0].number, kEvOtherUser0 + 12);
  EXPECT_EQ(seen[0].object, a);

  // A create event that creates: the child's create event runs at once.
  const int b = e.add_object(ObjectType{"objB", [a = a] {
                                          // The factory sets spawn before the engine runs the
                                          // create event, so on_create already sees it.
                                          auto p = std::make_unique<Probe>();
                                          p->spawn = a;
                                          return p;
                                        }});
  const int before = e.count(a);
  Instance* made = e.create(b, 10, 0);
  EXPECT_EQ(e.count(a), before + 1);
  // The parent's id and position are in place before its create event runs; otherwise the child
  // could not hold the id or stand at 10 + 1 = 11.
  EXPECT_EQ(e.instances(a).back()->get("parent"), Value(static_cast<double>(made->id)));
  EXPECT_EQ(e.instances(a).back()->x, 11);
}

TEST_F(BuiltinsTest, InstanceIdsStayBelowTheSyncIds) {
  e.add_room(RoomInfo{});
  e.start();
  Instance* keep = e.create(a, 0, 0);
  ASSERT_EQ(keep->id, Engine::kFirstInstanceId);
  // The first id is taken by keep, and the loop uses up the ids after it as far as the limit minus
  // 2, which leaves exactly one id before the wrap.
  for (int n = 0; n < Engine::kInstanceIdLimit - Engine::kFirstInstanceId - 2; ++n) {
    e.destroy(e.create(a, 0, 0));
    // Without a frame now and then, the destroyed instances would pile up in memory for the whole
    // loop.
    if (n % 50000 == 0) host.step();  // the frame's end frees the destroyed
  }
  Instance* last = e.create(a, 0, 0);
  EXPECT_EQ(last->id, Engine::kInstanceIdLimit - 1);
  Instance* wrapped = e.create(a, 0, 0);
  EXPECT_EQ(wrapped->id, Engine::kFirstInstanceId + 1);  // the first is still alive
  EXPECT_TRUE(e.exists(keep->id));
  EXPECT_FALSE(e.exists(1000000));
}

}  // namespace
