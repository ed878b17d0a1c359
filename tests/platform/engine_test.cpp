/*
 * Checks the engine core on a headless host: the order of events in a frame, instance variables by
 * name, instance and room lifetimes, views, scripts, input and the check of its backends.
 * Instances log their events to a trace owned by the fixture, and a test advances one frame at a
 * time and compares that trace. A room has to be added and the engine started before instances are
 * made. Room changes, restarts and the end of the game are requests that a later frame step
 * carries out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "fatal_of.h"
#include "platform/headless/host.h"

using namespace plat;

namespace {
// Writes every event it gets into a shared trace.
struct Tracer : Instance {
  // Null until the fixture's make sets it, so events that run during creation leave no entry. The
  // fixture owns the vector.
  std::vector<std::string>* trace = nullptr;
  // The prefix is the type index, not the instance id, so two instances of one type look alike in
  // the trace.
  std::string tag() const { return std::to_string(object_index); }
  void log(const std::string& e) {
    if (trace) trace->push_back(tag() + ":" + e);
  }
  void on_step() override { log("step"); }
  void on_alarm(int n) override { log("alarm" + std::to_string(n)); }
  void on_user(int n) override { log("user" + std::to_string(n)); }
  void on_destroy() override { log("destroy"); }
  void on_room_start() override { log("room_start"); }
  void on_room_end() override { log("room_end"); }
  void on_game_start() override { log("game_start"); }
  void on_game_end() override { log("game_end"); }
  void on_draw() override { log("draw"); }
  void on_draw_gui() override { log("gui"); }
};

// Types are numbered in the order they are registered: objA is 0 and objP, the persistent one, is
// 1. The traces spell out these prefixes, so a type registered before them would change the
// expected strings.
struct EngineFixture : ::testing::Test {
  HeadlessHost host;
  Engine& e = host.engine;
  std::vector<std::string> trace;
  int a = e.add_object<Tracer>("objA");
  int p = e.add_object<Tracer>("objP", true);
  Tracer* make(int type, double x = 0, double y = 0) {
    auto* t = e.create_as<Tracer>(type, x, y);
    t->trace = &trace;
    return t;
  }
};
}  // namespace

TEST_F(EngineFixture, FrameOrderAlarmsAndMotion) {
  e.add_room({"r0"});
  e.start();
  Tracer* t = make(a, 10, 10);
  // Counts down once per frame: 2 becomes 1 in the first frame, and in the second the alarm fires
  // ahead of the step event and rests at -1.
  t->alarm[2] = 2;
  t->speed = 2;
  t->direction = 90;  // up: y decreases
  host.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"0:step", "0:draw", "0:gui"}));
  trace.clear();
  host.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"0:alarm2", "0:step", "0:draw", "0:gui"}));
  EXPECT_NEAR(t->x, 10, 1e-9);
  // Two frames at speed 2 take y from 10 through 8 to 6; yprevious holds the value from before the
  // last move.
  EXPECT_NEAR(t->y, 6, 1e-9);
  EXPECT_NEAR(t->yprevious, 8, 1e-9);
  EXPECT_EQ(t->alarm[2], -1);
}

TEST_F(EngineFixture, ByNameVariablesCoverBuiltinsAndDynamic) {
  e.add_room({"r0"});
  e.start();
  Tracer* t = make(a, 3, 4);
  EXPECT_EQ(t->get("x").number(), 3);
  t->set("direction", Value(45));
  EXPECT_EQ(t->direction, 45);
  // A variable that was never set does not exist, yet reading it gives 0 instead of an error.
  EXPECT_FALSE(t->exists("name"));
  EXPECT_EQ(t->get("name").number(), 0);
  t->set("name", Value("Ann"));
  EXPECT_EQ(t->get("name").text(), "Ann");
  t->set("id", Value(5));  // read-only
  EXPECT_GE(t->id, 100001);
}

// Every built-in name reaches its own field, and names that only look alike
// are dynamic variables.
TEST_F(EngineFixture, BuiltinNamesReachTheirFields) {
  e.add_room({"r0"});
  e.start();
  Tracer* t = make(a);
  struct Case {
    const char* name;
    double Instance::*field;
  };
  const Case numbers[] = {
      {"x", &Instance::x},
      {"y", &Instance::y},
      {"xprevious", &Instance::xprevious},
      {"yprevious", &Instance::yprevious},
      {"xstart", &Instance::xstart},
      {"ystart", &Instance::ystart},
      {"speed", &Instance::speed},
      {"direction", &Instance::direction},
      {"image_index", &Instance::image_index},
      {"image_speed", &Instance::image_speed},
      {"image_xscale", &Instance::image_xscale},
      {"image_yscale", &Instance::image_yscale},
      {"image_angle", &Instance::image_angle},
      {"image_alpha", &Instance::image_alpha},
      {"depth", &Instance::depth},
  };
  // Raised before each write, so every field gets a number of its own, 11 for x up to 25 for
  // depth. A name wired to the wrong field would then show up.
  double v = 10;
  for (const Case& k : numbers) {
    SCOPED_TRACE(k.name);
    t->set(k.name, Value(++v));
    EXPECT_EQ(t->*k.field, v);
    EXPECT_EQ(t->get(k.name), Value(v));
    EXPECT_TRUE(Instance::is_builtin(k.name));
  }
  // Values are converted to the type of the field: an index drops its fraction, so 3.7 becomes 3,
  // and a flag is not simply "non-zero", since 0.4 reads as false and 0.6 as true.
  t->set("sprite_index", Value(3.7));
  t->set("image_blend", Value(255));
  t->set("visible", Value(0.4));
  t->set("persistent", Value(0.6));
  EXPECT_EQ(t->sprite_index, 3);
  EXPECT_EQ(t->image_blend, 255);
  EXPECT_FALSE(t->visible);
  EXPECT_TRUE(t->persistent);
  t->set("sprite_index", Value(1e300));  // no int: the field stays
  EXPECT_EQ(t->sprite_index, 3);
  EXPECT_EQ(t->get("object_index"), Value(static_cast<double>(a)));
  // None of the names above was taken for a dynamic variable.
  EXPECT_TRUE(t->vars.empty());

  // Near misses in case, length, spacing and last letters, and the empty name. They must land in
  // vars and leave the built-in fields alone.
  for (const char* name : {"X", "xx", "x ", "ids", "visibl", "image_blend_", "image_xscalf", "depht", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Instance::is_builtin(name));
    t->set(name, Value(1.5));
    EXPECT_EQ(t->vars.at(name), Value(1.5));
  }
  // Still the value from the first loop, although "X", "xx" and "x " were written since.
  EXPECT_EQ(t->x, 11);
}

TEST_F(EngineFixture, CreateDestroyCountAndUserEvents) {
  e.add_room({"r0"});
  e.start();
  Tracer* t1 = make(a);
  make(a);
  make(p);
  EXPECT_EQ(e.count(a), 2);
  // -1 counts instances of every type; exists takes a type index or an instance id.
  EXPECT_EQ(e.count(-1), 3);
  EXPECT_TRUE(e.exists(a));
  EXPECT_TRUE(e.exists(t1->id));
  e.event_user(t1, 12);
  // Copied now because the instance is freed at the end of the next frame, after which t1 must not
  // be read.
  int id = t1->id;
  e.destroy(t1);
  EXPECT_FALSE(e.exists(id));
  EXPECT_EQ(e.count(a), 1);
  // Destroying takes effect at once for exists and count, while the memory stays until the purge.
  EXPECT_EQ(trace, (std::vector<std::string>{"0:user12", "0:destroy"}));
  e.destroy(t1);  // twice is harmless before the purge
  host.step();
  EXPECT_EQ(e.find(id), nullptr);
}

TEST_F(EngineFixture, RoomOrderPersistenceAndRestart) {
  int placed = 0;
  // The callback runs each time the room is set up, so placed counts the set-ups. It attaches the
  // trace before the start events are sent, which is why they are logged.
  e.add_room({"first", 640, 360, false, {}, 0, [&](Engine&) { make(a)->trace = &trace, ++placed; }});
  e.add_room({"second"});
  e.start();
  EXPECT_EQ(trace, (std::vector<std::string>{"0:game_start", "0:room_start"}));
  Tracer* keep = make(p);
  trace.clear();
  e.room_goto_next();
  EXPECT_EQ(e.room(), 0);  // takes effect at the end of the frame
  host.step();
  EXPECT_EQ(e.room(), 1);
  EXPECT_EQ(e.count(a), 0);
  ASSERT_EQ(e.count(p), 1);
  // The same object is carried over to the next room, not a copy of it.
  EXPECT_EQ(e.first(p), keep);
  EXPECT_EQ(trace.back(), "1:room_start");
  e.room_goto_next();  // no next room: nothing happens
  host.step();
  EXPECT_EQ(e.room(), 1);
  e.room_goto_previous();
  host.step();
  EXPECT_EQ(e.room(), 0);
  // Once at the start and once on coming back: a room that is entered again is built anew.
  EXPECT_EQ(placed, 2);
  e.room_restart();
  host.step();
  EXPECT_EQ(placed, 3);
  // The restart removed the old instance before placing the new one, so there are not two.
  EXPECT_EQ(e.count(a), 1);
  trace.clear();
  e.game_restart();
  host.step();
  // The persistent instance hears the end of the game before the restart removes it.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "1:game_end"), trace.end());
  EXPECT_EQ(e.count(p), 0);  // a restart removes persistent instances too
  EXPECT_EQ(placed, 4);
  e.game_end();
  host.step();
  EXPECT_FALSE(e.running());
}

TEST_F(EngineFixture, ViewsDrawOncePerVisibleView) {
  RoomInfo r{"views"};
  r.views_enabled = true;
  r.views[0] = {true, 0, 0, 320, 180};
  r.views[3] = {true, 100, 0, 320, 180};
  e.add_room(r);
  e.start();
  make(a);
  host.step();
  // One draw event for each of the two visible views, 0 and 3. The instance at 0, 0 lies outside
  // view 3, which starts at x 100, and still gets its event there. The GUI event does not depend
  // on views.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "0:draw"), 2);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "0:gui"), 1);
}

TEST_F(EngineFixture, ScriptsAndMessages) {
  ScriptHandle h = e.add_script("twice", [](Instance*, const std::vector<Value>& args) {
    return Value(args.empty() ? 0 : args[0].number() * 2);
  });
  EXPECT_EQ(e.script_execute(h, {Value(21)}).number(), 42);
  // The "no script" handle is a valid argument: nothing runs and the result is 0.
  EXPECT_EQ(e.script_execute(kNoScript).number(), 0);
  EXPECT_EQ(e.script_find("twice"), h);
  EXPECT_EQ(e.script_name(h), "twice");
  e.log().message("note");
  EXPECT_EQ(e.log().messages().back(), "note");
  // With no handler set, a fatal error throws. Once on_fatal has installed one, the handler gets
  // the text and the call returns, so code after fatal can run.
  EXPECT_THROW(e.log().fatal("boom"), FatalError);
  std::string seen;
  e.log().on_fatal([&](const std::string& t) { seen = t; });
  e.log().fatal("again");
  EXPECT_EQ(seen, "again");
}

TEST_F(EngineFixture, KeysVirtualKeysAndTypedText) {
  e.add_room({"r0"});
  e.start();
  Input& in = e.input();
  // A screen area from 0, 0 to 50, 50 that acts as the left arrow key; the click at 10, 10 falls
  // inside it.
  int vk = in.virtual_key_add(0, 0, 50, 50, vk_left);
  host.input.click(10, 10);
  host.input.type("ab");
  host.step();
  EXPECT_TRUE(in.key_pressed(vk_left));
  EXPECT_TRUE(in.key_down(vk_left));
  // Tells a real key from a virtual one: the click counts as pressed and down but not as direct,
  // while the tapped enter key below is direct.
  EXPECT_FALSE(in.key_direct(vk_left));
  EXPECT_FALSE(in.no_key());
  EXPECT_EQ(in.keyboard_string(), "ab");
  host.step();
  // The click lasts one frame. In the frame of its release the key already counts as up, so no_key
  // holds as well.
  EXPECT_TRUE(in.key_released(vk_left));
  EXPECT_TRUE(in.no_key());
  in.virtual_key_delete(vk);
  EXPECT_EQ(in.virtual_key_count(), 0);
  host.input.tap(vk_enter);
  host.step();
  EXPECT_TRUE(in.key_pressed(vk_enter));
  EXPECT_TRUE(in.key_direct(vk_enter));
}

// A backend left out stops the engine where it is made, with the names of the
// missing ones, instead of a crash in some later frame or sound.
TEST(EngineBackends, AMissingBackendIsNamedAtConstruction) {
  HeadlessBackends set;
  const Backends all = set.backends();
  // Each case removes one backend from a copy of the full set. The lambdas capture nothing, which
  // is what lets them convert to plain function pointers.
  const std::pair<const char*, void (*)(Backends&)> cases[] = {
      {"draw", [](Backends& b) { b.draw = nullptr; }},
      {"input", [](Backends& b) { b.input = nullptr; }},
      {"audio", [](Backends& b) { b.audio = nullptr; }},
      {"dialogs", [](Backends& b) { b.dialogs = nullptr; }},
      {"adverts", [](Backends& b) { b.adverts = nullptr; }},
  };
  ManualClock clock;
  for (const auto& [name, drop] : cases) {
    Backends b = all;
    drop(b);
    const std::string fatal = fatal_of([&] { Engine e(b, clock); });
    EXPECT_EQ(fatal, std::string("Engine: missing backends: ") + name) << name;
  }
  // Missing backends are gathered into one message in a fixed order, not reported one at a time.
  EXPECT_EQ(fatal_of([&] { Engine e(Backends{}, clock); }),
            "Engine: missing backends: draw, input, audio, dialogs, adverts");
  // The counter-check: with the full set the constructor raises nothing, so the errors above come
  // from the removed backends.
  EXPECT_EQ(fatal_of([&] { Engine e(all, clock); }), "");
}
