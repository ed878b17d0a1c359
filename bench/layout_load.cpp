// Loading and laying out a window of 200 elements (ten layouts, as every load
// does). Target: well under 1 ms per load.
#include <benchmark/benchmark.h>

#include <string>

#include "layout/wle.h"
#include "platform/headless/host.h"

namespace {

// A window, a title and 49 rows of a row element with three labels: 200 elements.
std::string document() {
  std::string d =
      "<styles>window:{width:400;height:min;padding:10;background:@c_background1;border-size:1;center:true;}"
      "title:{font:@f_title;width:max;color:@c_text;}row:{width:max;height:20;margin:2;}"
      "cell:{width:max;font:@f_small;color:@c_text;}cell.right:{horizontal-float:true;}</styles>"
      "<layout><container><canvas name[window] style[window] hover[window]>"
      "<label style[title]>@txt_statistics</label><scrollbox property[width=max, height=300]>";
  for (int i = 0; i < 49; ++i)
    d += "<multielement style[row]><label style[cell]>Name " + std::to_string(i) +
         "</label><label style[cell]>value</label><label style[cell, cell.right]>" + std::to_string(i * 7) +
         "</label></multielement>";
  d += "</scrollbox></canvas></container></layout>";
  return d;
}

void BM_LoadDocument(benchmark::State& state) {
  plat::HeadlessHost host;
  host.engine.add_room(plat::RoomInfo{"room", 640, 360});
  host.engine.start();
  wle::Wle w(host.engine);
  const std::string doc = document();
  for (auto _ : state) {
    int root = w.wle_load(doc);
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    w.wle_destroy(root, false);
    state.ResumeTiming();
  }
  state.counters["target_ms"] = 1.0;
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

}  // namespace
