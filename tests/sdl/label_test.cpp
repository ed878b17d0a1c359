// Another player's name label in the world, drawn by the real backend: its
// letters are whole and sharp, and its quad hides nothing of the scenery
// behind it, whether that scenery is drawn before the label or after it.
#include <memory>
#include <string>

#include "game/game.h"
#include "game/objects.h"
#include "sdl/sdl_fixture.h"

using namespace sdltest;

namespace {

constexpr Colour kWall = 0x30A030;  // a green wall behind the avatar

class SdlLabelTest : public SdlTest {
 protected:
  void SetUp() override {
    SdlTest::SetUp();
    if (!host) return;
    engine = std::make_unique<plat::Engine>(host->backends(), clock);
    game::GameOptions o;
    o.ad_key = "00112233445566778899aabbccddeeff0011223344556677";
    std::string error;
    g = game::build_game(*engine, o, &error);
    ASSERT_TRUE(g) << error;
  }
  void TearDown() override {
    g.reset();
    engine.reset();
  }
  // Another player's avatar 110 units in front of the camera, named `name`,
  // with a wall 40 units behind it drawn before or after it.
  std::unique_ptr<Shot> scene(const std::string& name, bool wall_after, const std::string& file) {
    plat::Draw& d = engine->draw();
    draw().begin_frame(kBlack);
    d.set_3d(true);
    d.set_hidden(true);
    d.set_culling(true);
    d.set_projection({{0, -15, 100}, {0, -15, 0}, {0, -1, 0}, 45, 16.0 / 9.0, 1, 6000});
    auto wall = [&] {
      d.set_colour(kWall);
      d.block(-300, -200, -50, 300, 10, -50, -1, 1, 1);
      d.set_colour(plat::c_white);
    };
    if (!wall_after) wall();
    const double rot = game::view_rotation({0, 100, 0, -10}, 0, -10);
    game::draw_avatar(*engine, game::spr::FirstWalk, 0, 0, -10, rot, name, true);
    if (wall_after) wall();
    d.set_3d(false);
    return finish(file);
  }

  plat::ManualClock clock;
  std::unique_ptr<plat::Engine> engine;
  std::unique_ptr<game::Game> g;
};

bool yellowish(Colour c) {
  const int r = c & 255, gr = (c >> 8) & 255, b = (c >> 16) & 255;
  return r > 160 && gr > 160 && b < 100;
}

TEST_F(SdlLabelTest, ALabelHidesNothingBehindItsQuadInEitherDrawingOrder) {
  // "Lab" draws a yellow label; "Guest_" the same avatar without one.
  size_t letters[2] = {0, 0};
  for (bool wall_after : {false, true}) {
    SCOPED_TRACE(wall_after ? "wall drawn after the label" : "wall drawn before the label");
    auto with = scene("Lab", wall_after, wall_after ? "label_wall_after.png" : "label_wall_before.png");
    auto without = scene("Guest_", wall_after, "label_without.png");
    ASSERT_TRUE(with->ok() && without->ok());
    // Wherever the picture without the label shows the wall, the label may
    // add its letters but must not put anything dark in the wall's place.
    size_t hidden = 0, yellow = 0;
    for (int y = 0; y < with->h(); ++y)
      for (int x = 0; x < with->w(); ++x) {
        const Colour w = with->at(x, y), wo = without->at(x, y);
        if (yellowish(w)) ++yellow;
        if (near(wo, kWall, 40) && !near(w, kWall, 40) && !yellowish(w) && near(w, kBlack, 90)) ++hidden;
      }
    EXPECT_EQ(hidden, 0u) << "pixels of the wall hidden behind the label's quad";
    EXPECT_GT(yellow, 60u) << "the label is drawn";
    letters[wall_after ? 1 : 0] = yellow;
  }
  // The letters are as whole in one order as in the other.
  EXPECT_NEAR(static_cast<double>(letters[1]), static_cast<double>(letters[0]), letters[0] * 0.15);
}

}  // namespace
