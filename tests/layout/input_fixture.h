#pragma once
// A window in the headless room, ticked frame by frame like the window
// controller does, with the UI events of each frame collected.
#include <string>
#include <utility>
#include <vector>

#include "layout_fixture.h"

struct UiTest : LayoutTest {
  using Events = std::vector<std::pair<std::string, std::string>>;  // element name, event

  // The mouse starts in the room's bottom-right corner, away from the elements.
  UiTest() { host.input.mouse_move(639, 359); }
  // Loads a window and runs one frame, whose events (the window's own hover)
  // are dropped.
  void load(const std::string& doc) {
    root = w.wle_load(doc);
    frame();
  }
  int el(const char* name) const { return w.wle_find(root, name); }

  // One frame: the engine polls the scripted input, then the window is ticked
  // and the queue drained.
  Events frame() {
    host.step();
    w.wle_tick(root, area[0], area[1], area[2], area[3]);
    Events out;
    for (; !w.wle_event_empty(); w.wle_event_dequeue()) {
      int e = w.wle_event_element();
      out.emplace_back(w.live(e) ? w.get(e, wle::prop::name).text() : "?", w.wle_event_name());
    }
    return out;
  }
  Events frames(int n) {
    Events all;
    for (int i = 0; i < n; ++i)
      for (auto& ev : frame()) all.push_back(ev);
    return all;
  }
  std::string text(int e) const { return w.get(e, wle::prop::text).text(); }

  int root = -1;
  double area[4] = {0, 0, 640, 360};  // the box the window is ticked in
};
