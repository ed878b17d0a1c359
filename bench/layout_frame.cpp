// One frame of an open window of 100 elements, headless: the input step
// (hover over a row, a focused text box, a resting scroll box repainting its
// rows) and the draw. Target: 0.1 ms per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "layout/wle.h"
#include "platform/headless/host.h"

namespace {

// A window, a title, a text box, a scroll box and 24 rows of three labels: 100 elements.
std::string document() {
  std::string d =
      "<styles>window:{width:400;height:min;padding:10;background:@c_background1;border-size:1;center:true;"
      "drop-shadow:3;drop-shadow-spread:10;background-alpha:1;}"
      "title:{font:@f_title;width:max;color:@c_text;}row:{width:max;height:20;margin:2;}"
      "cell:{width:max;font:@f_small;color:@c_text;}cell.right:{horizontal-float:true;}"
      "lit:{background-alpha:1;tween-type:2;}</styles>"
      "<layout><canvas name[window] style[window]>"
      "<label style[title]>@txt_statistics</label><textbox name[box] property[width=max, height=24]></textbox>"
      "<scrollbox property[width=max, height=250]>";
  for (int i = 0; i < 24; ++i)
    d += "<multielement style[row] hover[lit]><label style[cell]>Name " + std::to_string(i) +
         "</label><label style[cell]>value</label><label style[cell, cell.right]>" + std::to_string(i * 7) +
         "</label></multielement>";
  d += "</scrollbox></canvas></layout>";
  return d;
}

void BM_WindowFrame(benchmark::State& state) {
  plat::HeadlessHost host;
  host.engine.add_room(plat::RoomInfo{"room", 640, 360});
  host.engine.start();
  host.input.mouse_move(320, 200);
  host.step();
  wle::Wle w(host.engine);
  const int root = w.wle_load(document());
  w.wle_focus(w.wle_find(root, "box"));
  for (int i = 0; i < 60; ++i) w.wle_tick(root, 0, 0, 640, 360);  // settle hover tweens
  for (auto _ : state) {
    w.wle_tick(root, 0, 0, 640, 360);
    w.wle_draw(root, 1, true);
    while (!w.wle_event_empty()) w.wle_event_dequeue();
    host.draw.clear_calls();
  }
  state.counters["target_ms"] = 0.1;
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond);

}  // namespace
