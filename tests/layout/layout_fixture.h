#pragma once
// A headless engine in a 640 by 360 room with a layout engine on top.
#include <gtest/gtest.h>

#include <string>

#include "fatal_of.h"
#include "layout/wle.h"
#include "platform/headless/host.h"

struct LayoutTest : ::testing::Test {
  LayoutTest() {
    host.engine.add_room(plat::RoomInfo{"room", 640, 360});
    host.engine.start();
  }

  // Box of an element as {x1, y1, x2, y2}.
  std::vector<double> box(int e) const {
    return {w.num(e, wle::prop::x1), w.num(e, wle::prop::y1), w.num(e, wle::prop::x2),
            w.num(e, wle::prop::y2)};
  }

  plat::HeadlessHost host;
  wle::Wle w{host.engine};
};
