/*
 * Draws the whole world from two fixed tables and runs the advert timers. Each draw goes through
 * the plain coloured blocks first and then the textured panels, with alpha testing on for the
 * panels alone. Nothing here collides with the player; ObjPlayer limits its own position.
 */
#include "game/objects.h"

namespace game {

namespace {
// Red sits in the lowest byte and blue in the third: rgb(58, 57, 72) gives 58 + 57 * 256 + 72 *
// 65536 = 4733242.
constexpr plat::Colour rgb(int r, int g, int b) { return static_cast<plat::Colour>(r | g << 8 | b << 16); }

// Used as an index into fills in on_draw, so both must keep the same order.
enum Fill { Grey, Black, DarkGrey, BlueGrey, Brown, LightBrown };
// Two opposite corners; up is negative y, so a wall from 0 to -101 stands on the floor.
struct Block {
  Fill fill;
  double x1, y1, z1, x2, y2, z2;
};
// Floors, the start room's box, the hall and three buildings.
constexpr Block kBlocks[] = {
    {Grey, 0, 0, 30, 100, 10, -130},
    {Grey, 0, 0, -25, 499, 10, -75},
    {Black, 500, 100, 240, 500, -100, -340},
    {Black, 500, 100, 240, -150, -100, 240},
    {Black, 500, 100, -340, -150, -100, -340},
    {Black, 500, 100, 240, -150, 100, -340},
    {Black, 500, -100, 240, -150, -100, -340},
    {Black, -150, 100, 240, -150, -100, -340},
    {DarkGrey, 501, 100, 240, 501, -100, -340},
    {BlueGrey, 502, 0, 500, 1000, 10, -1000},
    {BlueGrey, 502, 0, -1200, 1000, 10, -4000},
    {Brown, 502, 0, -1000, 1000, 10, -1200},
    {Brown, 502, 0, -1401, 502, -101, -1712},
    {Brown, 900, 0, -1401, 900, -101, -1712},
    {Brown, 502, 0, -1401, 900, -101, -1401},
    {Brown, 502, 0, -1712, 900, -101, -1712},
    {Brown, 502, -101, -1401, 900, -101, -1712},
    {Brown, 602, 0, -2534, 602, -167, -2934},
    {Brown, 800, 0, -2534, 800, -167, -2934},
    {Brown, 602, 0, -2535, 800, -167, -2535},
    {Brown, 602, 0, -2934, 800, -167, -2934},
    {Brown, 602, -167, -2534, 800, -167, -2934},
    {Brown, 612, 0, -3500, 612, -78, -4000},
    {Brown, 766, 0, -3500, 766, -78, -4000},
    {Brown, 612, 0, -3500, 766, -78, -3500},
    {Brown, 612, 0, -4000, 766, -78, -4000},
    {Brown, 612, -78, -3500, 766, -78, -4000},
    {LightBrown, 502, -1, -1401, 900, -1, -1712},
    {LightBrown, 602, -1, -2534, 800, -1, -2934},
    {LightBrown, 612, -1, -3500, 766, -1, -4000},
};

// Textured panels; a repeated entry draws for i from `count - 1` down to 0,
// moved by (dx, dz) per step of i.
struct Panel {
  int sprite;
  double x1, y1, z1, x2, y2, z2;
  int count = 1;
  double dx = 0, dz = 0;
};
// Panels stand slightly off the surface behind them, such as x 499 before the wall at x 500,
// because at equal depth the two would flicker. In the row with count 16 and dx 32, i = 15 covers
// x 982 to 1014 and i = 0 covers x 502 to 534.
constexpr Panel kPanels[] = {
    {43, 25, -1, 0, 75, -1, -100},
    {44, 499, 0, -5, 499, -65, -95},
    {45, 502, 0, -5, 502, -65, -95},
    {46, 502, 0, 1, 534, -100, 1, 16, 32, 0},
    {47, 552, 0, -1282, 850, -45, -1282},
    {48, 552, 0, -1283, 850, -45, -1283},
    {49, 502, 0, -1400, 900, -141, -1400},
    {50, 602, 0, -2534, 800, -167, -2534},
    {51, 602, 0, -3499, 800, -167, -3499},
    {52, 502, 0, 30, 1155, -175, 30},
    {52, 502, 0, -4001, 1155, -175, -4001},
    {53, 1000, 0, 30, 1000, -175, -623, 7, 0, -653},
    {54, 501, 0, -339, 501, -175, -992, 6, 0, -653},
    {55, 767, 0, -2114, 827, -81, -2114},
    {56, 889, 0, -326, 943, -60, -326},
    {56, 641, 0, -491, 695, -60, -491},
    {56, 655, 0, -843, 709, -60, -843},
    {56, 874, 0, -3683, 928, -60, -3683},
    {58, 839, 0, -563, 859, -30, -563},
    {57, 852, 0, -89, 910, -40, -89},
    {59, 641, 0, -2719, 683, -47, -2719},
    {59, 757, 0, -2719, 799, -47, -2719},
    {60, 0, 0, -4000, 19, -48, -4000},
    {61, 702, 0, -2830, 726, -50, -2830},
    {62, 828, 0, -3852, 902, -60, -3852},
    {63, 648, 0, -2452, 682, -46, -2452},
    {64, 552, 0, -2155, 582, -42, -2155},
    {65, 557, 0, -2295, 577, -35, -2295},
    {67, 816, 0, -2245, 839, -43, -2245},
    {68, 809, 0, -2195, 846, -37, -2195},
    {66, 562, 0, -3204, 600, -84, -3204},
};
// Counted in frames: 7 minutes at 60 frames a second.
constexpr int kAdvertPeriod = 25200;
}  // namespace

void ObjLevel0::on_create() {
  GreyFloorColor = rgb(58, 57, 72);
  BlueGreyFloorColor = rgb(133, 163, 216);
  DarkGreyWallColor = rgb(19, 28, 39);
  BrownFloorColor = rgb(219, 148, 68);
  LightBrownFloorColor = rgb(249, 210, 97);
  alarm[0] = 600;
  alarm[1] = kAdvertPeriod;
}

// Alarm 0 fires once, 600 frames after the room's object is created. Alarms 1 and 2 then take
// turns, each setting the other, so the adverts switch every 25200 frames for as long as the
// object lives.
void ObjLevel0::on_alarm(int n) {
  plat::AdvertBackend& ads = engine().adverts();
  if (n == 0) ads.show(3);
  if (n == 1) {
    alarm[2] = kAdvertPeriod;
    ads.show(256);
    ads.hide(4);
  }
  if (n == 2) {
    alarm[1] = kAdvertPeriod;
    ads.show(3);
    ads.show(16);
  }
}

void ObjLevel0::on_draw() {
  plat::Draw& d = engine().draw();
  // Built on each draw because the colours are members, set in on_create.
  const plat::Colour fills[] = {GreyFloorColor,     plat::c_black,   DarkGreyWallColor,
                                BlueGreyFloorColor, BrownFloorColor, LightBrownFloorColor};
  for (const Block& b : kBlocks) {
    d.set_colour(fills[b.fill]);
    // The -1 stands where panels pass their sprite: blocks have no texture, only the current
    // colour.
    d.block(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, -1, 1, 1);
  }
  // White leaves the textures untinted; otherwise the last block's light brown could carry over.
  d.set_colour(plat::c_white);
  // Drops the panels' see-through pixels, so they do not fill the depth buffer and hide what is
  // behind them.
  d.set_alpha_test(true, 200);
  for (const Panel& p : kPanels)
    for (int i = p.count - 1; i >= 0; --i)
      d.block(p.x1 + p.dx * i, p.y1, p.z1 + p.dz * i, p.x2 + p.dx * i, p.y2, p.z2 + p.dz * i, p.sprite, 1, 1);
  // Switched off again so that later drawing is not tested too.
  d.set_alpha_test(false, 200);
}

}  // namespace game
