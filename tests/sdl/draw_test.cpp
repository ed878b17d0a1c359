// The OpenGL backend draws what it is asked, where it is asked: checked on
// screenshots of real frames.
#include "platform/draw.h"

#include <cmath>

#include "sdl/sdl_fixture.h"

using namespace sdltest;
using plat::Mat4;
using plat::Projection;
using plat::SpriteInfo;

namespace {

// Left half red, right half green: shows mirroring and orientation.
SpriteInfo halves_sprite(const std::string& file, int w = 32, int h = 32) {
  write_png(file, w, h, [w](int x, int) { return x < w / 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255}; });
  SpriteInfo s;
  s.name = "halves";
  s.width = w, s.height = h;
  s.file = file;
  return s;
}

Projection looking_down_minus_z() {
  Projection p;
  p.eye = {0, 0, 100};
  p.target = {0, 0, 0};
  p.up = {0, -1, 0};
  p.fov = 45, p.aspect = 16.0 / 9.0, p.znear = 1, p.zfar = 1000;
  return p;
}

}  // namespace

TEST_F(SdlTest, FrameOf2DShapesTextAndSurfaceLandsWhereDrawn) {
  draw().begin_frame(kBlue);
  draw().rect(10, 10, 60, 60, {kRed, kRed, kRed, kRed}, 1, false);
  draw().rect(100, 10, 200, 60, {kRed, kGreen, kBlue, kWhite}, 1, false);
  draw().roundrect(220, 10, 300, 60, 8, kYellow, 1, false);
  draw().circle(340, 35, 20, kGreen, 1, false);
  draw().line(10, 80, 200, 80, 3, kWhite, 1);
  draw().triangle(220, 100, 260, 100, 240, 140, kRed, 1, false);
  plat::FontInfo font{"", "DejaVu Sans", 24};
  draw().text_line(-1, font, 10, 300, "Hello", 1, 1, 0, kWhite, 1);

  int surf = draw().surface_create(40, 40);
  ASSERT_GE(surf, 0);
  ASSERT_TRUE(draw().surface_set_target(surf));
  draw().clear(0, 0);
  draw().rect(0, 0, 40, 20, {kYellow, kYellow, kYellow, kYellow}, 1, false);  // top half only
  draw().surface_reset_target();
  draw().surface_draw_part(surf, 0, 0, 40, 40, 400, 10, 1, 1, kWhite, 1);
  auto shot = finish();
  ASSERT_TRUE(shot->ok());
  ASSERT_EQ(shot->w(), 640);
  ASSERT_EQ(shot->h(), 360);

  EXPECT_TRUE(near(shot->at(30, 30), kRed));
  EXPECT_TRUE(near(shot->at(30, 330), kBlue)) << "rows are upside down";
  EXPECT_TRUE(near(shot->at(102, 12), kRed, 40)) << "gradient corners";
  EXPECT_TRUE(near(shot->at(198, 58), kBlue, 40));
  EXPECT_TRUE(near(shot->at(260, 35), kYellow));
  EXPECT_TRUE(near(shot->at(220, 10), kBlue)) << "rounded corner left uncovered";
  EXPECT_TRUE(near(shot->at(340, 35), kGreen));
  EXPECT_TRUE(near(shot->at(100, 80), kWhite));
  EXPECT_TRUE(near(shot->at(240, 110), kRed));
  // The surface's top half is yellow; its cleared bottom half lets the background through.
  EXPECT_TRUE(near(shot->at(420, 15), kYellow));
  EXPECT_TRUE(near(shot->at(420, 45), kBlue));
  int bright = 0;
  for (int y = 300; y < 330; ++y)
    for (int x = 10; x < 90; ++x) bright += near(shot->at(x, y), kWhite, 60) ? 1 : 0;
  EXPECT_GT(bright, 40) << "text drawn";
  EXPECT_GE(shot->distinct(), 6u);
  draw().surface_free(surf);
  EXPECT_FALSE(draw().surface_exists(surf));
}

TEST_F(SdlTest, SurfacePartsAndViewsMapTheRightRegion) {
  int surf = draw().surface_create(20, 20);
  ASSERT_GE(surf, 0);
  draw().begin_frame(kBlack);
  ASSERT_TRUE(draw().surface_set_target(surf));
  draw().rect(0, 0, 20, 10, {kRed, kRed, kRed, kRed}, 1, false);
  draw().rect(0, 10, 20, 20, {kGreen, kGreen, kGreen, kGreen}, 1, false);
  draw().surface_reset_target();
  // Only the lower (green) half, scaled up four times.
  draw().surface_draw_part(surf, 0, 10, 20, 10, 100, 100, 4, 4, kWhite, 1);
  // A view of half the room's size doubles everything drawn in it.
  draw().set_view(0, 0, 320, 180);
  draw().rect(10, 10, 20, 20, {kYellow, kYellow, kYellow, kYellow}, 1, false);
  auto shot = finish();
  EXPECT_TRUE(near(shot->at(140, 110), kGreen));
  EXPECT_TRUE(near(shot->at(140, 137), kGreen));
  EXPECT_TRUE(near(shot->at(140, 143), kBlack)) << "part is 40 high";
  EXPECT_TRUE(near(shot->at(30, 30), kYellow));
  EXPECT_TRUE(near(shot->at(38, 38), kYellow)) << "view not scaled";
  EXPECT_TRUE(near(shot->at(45, 45), kBlack));
}

TEST_F(SdlTest, BadSurfaceRequestsAreRefused) {
  EXPECT_EQ(draw().surface_create(0, 10), -1);
  EXPECT_EQ(draw().surface_create(10, -1), -1);
  EXPECT_EQ(draw().surface_create(100000, 10), -1);
  EXPECT_FALSE(draw().surface_set_target(12345));
  draw().surface_free(12345);  // no effect
  EXPECT_EQ(draw().surface_width(12345), 0);
}

TEST_F(SdlTest, SpritesKeepOrientationScaleRotationAndTint) {
  SpriteInfo s = halves_sprite(temp_path("halves.png"));
  SpriteInfo box;
  box.width = 10, box.height = 10;  // no file: a flat box in the blend colour
  draw().begin_frame(kBlack);
  draw().sprite(1, s, 0, 0, 0, 32, 32, 0, 0, 10, 10, 1, 1, 0, kWhite, 1);
  draw().sprite(1, s, 0, 0, 0, 32, 32, 16, 16, 100, 100, 2, 2, 180, kWhite, 1);  // turned half round
  draw().sprite(2, box, 0, 0, 0, 10, 10, 0, 0, 200, 10, 1, 1, 0, kYellow, 1);
  auto shot = finish();
  EXPECT_TRUE(near(shot->at(14, 20), kRed));
  EXPECT_TRUE(near(shot->at(38, 20), kGreen));
  // Scaled to 64 about its middle at (100, 100), then turned: green now on the left.
  EXPECT_TRUE(near(shot->at(75, 100), kGreen));
  EXPECT_TRUE(near(shot->at(125, 100), kRed));
  EXPECT_TRUE(near(shot->at(205, 15), kYellow));
}

TEST_F(SdlTest, SpriteImageReloadsOnlyWhenItsVersionChanges) {
  std::string file = temp_path("swap.png");
  write_png(file, 8, 8, [](int, int) { return Rgba{255, 0, 0, 255}; });
  SpriteInfo s;
  s.width = s.height = 8;
  s.file = file;
  auto colour_drawn = [&](const std::string& name) {
    draw().begin_frame(kBlack);
    draw().sprite(7, s, 0, 0, 0, 8, 8, 0, 0, 0, 0, 4, 4, 0, kWhite, 1);
    return finish(name)->at(16, 16);
  };
  EXPECT_TRUE(near(colour_drawn("a.png"), kRed));
  write_png(file, 8, 8, [](int, int) { return Rgba{0, 255, 0, 255}; });
  EXPECT_TRUE(near(colour_drawn("b.png"), kRed)) << "same version: the loaded image stays";
  ++s.version;
  EXPECT_TRUE(near(colour_drawn("c.png"), kGreen));
}

TEST_F(SdlTest, AlphaTestDropsPixelsBelowTheReference) {
  std::string file = temp_path("faint.png");
  write_png(file, 8, 8, [](int, int) { return Rgba{255, 0, 0, 150}; });
  SpriteInfo s;
  s.width = s.height = 8;
  s.file = file;
  struct Case {
    bool on;
    double ref;
    bool drawn;
  };
  for (Case c :
       {Case{false, 0, true}, Case{true, 200, false}, Case{true, 100, true}, Case{true, 150, true}}) {
    draw().begin_frame(kBlue);
    draw().set_alpha_test(c.on, c.ref);
    draw().sprite(3, s, 0, 0, 0, 8, 8, 0, 0, 0, 0, 4, 4, 0, kWhite, 1);
    draw().set_alpha_test(false, 0);
    Colour got = finish()->at(16, 16);
    EXPECT_EQ(!near(got, kBlue, 8), c.drawn) << "alpha test " << c.on << " ref " << c.ref;
  }
}

TEST_F(SdlTest, TexturedBlockFacesTheCameraUnmirroredWithCullingAndDepth) {
  SpriteInfo s = halves_sprite(temp_path("block.png"));
  draw().begin_frame(kBlack);
  draw().set_3d(true);
  draw().set_projection(looking_down_minus_z());
  draw().set_hidden(true);
  draw().set_culling(true);
  // A grey block in front, drawn first: depth must keep it over the textured one behind.
  draw().block(-5, -5, 30, 5, 5, 40, -1, nullptr, 0, 1, 1, 0x808080, 1);
  draw().block(-20, -20, -20, 20, 20, 20, 1, &s, 0, 1, 1, kWhite, 1);
  draw().set_3d(false);
  auto shot = finish();
  // Looking along -z with y down: +x is to the right, so red (u = 0) is on the left.
  EXPECT_TRUE(near(shot->at(250, 180), kRed)) << "face culled the wrong way or texture mirrored";
  EXPECT_TRUE(near(shot->at(390, 180), kGreen));
  EXPECT_TRUE(near(shot->at(320, 20), kBlack));
  EXPECT_TRUE(near(shot->at(320, 180), 0x808080)) << "depth test";
}

TEST_F(SdlTest, BillboardSpriteAndTransformIn3D) {
  SpriteInfo s = halves_sprite(temp_path("board.png"), 20, 20);
  draw().begin_frame(kBlack);
  draw().set_3d(true);
  draw().set_projection(looking_down_minus_z());
  // Moved 30 to the right: the transform applies to sprites in 3D.
  Mat4 t{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 30, 0, 0, 1};
  draw().set_transform(t);
  draw().sprite(1, s, 0, 0, 0, 20, 20, 10, 10, 0, 0, 1, 1, 0, kWhite, 1);
  draw().set_transform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  draw().set_3d(false);
  auto shot = finish();
  double k = 180 / std::tan(22.5 * 3.14159265358979 / 180) / 100;  // pixels per unit at depth 100
  int cx = static_cast<int>(320 + 30 * k);
  EXPECT_TRUE(near(shot->at(cx - 3, 180), kRed));
  EXPECT_TRUE(near(shot->at(cx + 3, 180), kGreen));
  EXPECT_TRUE(near(shot->at(320, 180), kBlack));
}

// Quads of the 3D pass share draw calls where they can; where they overlap,
// the later one still lands on top, and each keeps its own alpha test.
TEST_F(SdlTest, QuadsIn3DKeepTheirOrderWhereTheyOverlap) {
  auto plain = [](const std::string& name, Rgba c) {
    SpriteInfo s;
    s.width = s.height = 20;
    s.file = temp_path(name);
    write_png(s.file, 20, 20, [c](int, int) { return c; });
    return s;
  };
  const SpriteInfo red = plain("red.png", {255, 0, 0, 255}), green = plain("green.png", {0, 255, 0, 255});
  const SpriteInfo faint = plain("faint_red.png", {255, 0, 0, 150});
  // Loaded in a frame before: loading draws what waits.
  draw().begin_frame(kBlack);
  for (const SpriteInfo* s : {&red, &green, &faint})
    draw().sprite(s == &red ? 1 : s == &green ? 2 : 3, *s, 0, 0, 0, 20, 20, 0, 0, 0, 0, 1, 1, 0, kWhite, 1);
  draw().end_frame();
  draw().begin_frame(kBlack);
  draw().set_3d(true);
  draw().set_projection(looking_down_minus_z());
  draw().set_hidden(true);
  struct Quad {
    int id;
    const SpriteInfo* s;
    double x, y;
    bool alpha_test;
  };
  // All in the plane z = 0, each 20 units square about (x, y).
  const Quad quads[] = {
      {1, &red, -40, 0, false},    // A
      {2, &green, -30, 0, false},  // B over A's right half
      {1, &red, -20, 0, false},    // C, A's texture, over B's right half
      {1, &red, 40, 0, false},     // D, A's texture, apart from everything
      {3, &faint, 0, 30, true},    // below the reference: dropped
      {3, &faint, 0, -30, false},  // without the test: drawn
  };
  for (const Quad& q : quads) {
    draw().set_alpha_test(q.alpha_test, 200);
    draw().set_transform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, q.x, q.y, 0, 1});
    draw().sprite(q.id, *q.s, 0, 0, 0, 20, 20, 10, 10, 0, 0, 1, 1, 0, kWhite, 1);
  }
  draw().set_alpha_test(false, 0);
  draw().set_transform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  draw().set_3d(false);
  auto shot = finish();
  const double k = 180 / std::tan(22.5 * 3.14159265358979 / 180) / 100;  // pixels per unit at depth 100
  auto at = [&](double x, double y) {
    return shot->at(static_cast<int>(320 + x * k), static_cast<int>(180 + y * k));
  };
  EXPECT_TRUE(near(at(-47, 0), kRed));
  EXPECT_TRUE(near(at(-33, 0), kGreen)) << "B under A";
  EXPECT_TRUE(near(at(-23, 0), kRed)) << "C under B";
  EXPECT_TRUE(near(at(40, 0), kRed));
  EXPECT_TRUE(near(at(0, 30), kBlack)) << "the alpha test went missing";
  EXPECT_FALSE(near(at(0, -30), kBlack)) << "an alpha test that was off";
}

TEST_F(SdlTest, EndOfFrameOverlayKeepsTheGames3DState) {
  host->adverts().show(3);  // drawn over the frame in 2D
  draw().begin_frame(kBlack);
  draw().set_3d(true);
  draw().set_projection(looking_down_minus_z());
  draw().end_frame();
  // Next frame: no 3D calls, the game expects them to still hold.
  draw().begin_frame(kBlack);
  draw().block(-20, -20, -20, 20, 20, 20, -1, nullptr, 0, 1, 1, kYellow, 1);
  draw().set_3d(false);
  auto shot = finish();
  EXPECT_TRUE(near(shot->at(320, 180), kYellow));
  EXPECT_TRUE(near(shot->at(20, 20), kBlack)) << "a 2D block would fill the top left";
}

TEST_F(SdlTest, DegenerateCameraKeepsTheLastOne) {
  Projection bad;  // eye on target
  draw().begin_frame(kBlack);
  draw().set_3d(true);
  draw().set_projection(looking_down_minus_z());
  draw().set_projection(bad);
  draw().block(-20, -20, -20, 20, 20, 20, -1, nullptr, 0, 1, 1, kYellow, 1);
  draw().set_3d(false);
  EXPECT_TRUE(near(finish()->at(320, 180), kYellow));
}

TEST_F(SdlTest, BlendModesCombineWithWhatIsBelow) {
  struct Case {
    plat::BlendMode mode;
    Colour below, drawn, expect;
  };
  for (Case c : {Case{plat::BlendMode::Normal, kBlue, kRed, kRed},
                 {plat::BlendMode::Add, kBlue, kRed, 0xFF00FF},
                 {plat::BlendMode::Subtract, kWhite, kRed, 0xFFFF00}}) {
    draw().begin_frame(c.below);
    draw().set_blend(c.mode);
    draw().rect(0, 0, 100, 100, {c.drawn, c.drawn, c.drawn, c.drawn}, 1, false);
    draw().set_blend(plat::BlendMode::Normal);
    Colour got = finish()->at(50, 50);
    EXPECT_TRUE(near(got, c.expect)) << "mode " << int(c.mode) << " got " << std::hex << got;
  }
}
