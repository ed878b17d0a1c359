// The service windows, headless: one frame (tick and draw) of the login window
// with the on-screen keyboard over it, target 0.2 ms; loading the keyboard's
// document, target 2 ms.
#include <benchmark/benchmark.h>

#include "client/client.h"
#include "platform/headless/host.h"
#include "windows/documents.h"
#include "windows/windows.h"

namespace {

struct Setup {
  Setup() {
    host.engine.add_room(plat::RoomInfo{"room", 640, 360});
    host.engine.start();
    host.input.mouse_move(320, 100);  // over the login window's text boxes
    host.step();
    windows.start();
  }
  plat::HeadlessHost host;
  kiv::Client client{host.engine, kiv::ServiceSettings{}};
  win::Windows windows{host.engine, client};
};

void BM_LoginWithKeyboardFrame(benchmark::State& state) {
  Setup s;
  s.windows.kiv_show_login(-1);
  s.windows.kiv_show_keyboard();
  for (int i = 0; i < 60; ++i) s.windows.XWindow_totalstep();  // the slides end
  for (auto _ : state) {
    s.windows.XWindow_totalstep();
    s.windows.XWindow_totaldraw();
    s.host.draw.clear_calls();
  }
  state.counters["target_ms"] = 0.2;
}
BENCHMARK(BM_LoginWithKeyboardFrame)->Unit(benchmark::kMillisecond);

void BM_LoadKeyboardDocument(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    s.windows.kiv_show_replace(win::wt_keyboard, win::documents::keyboard);
  }
  state.counters["target_ms"] = 2;
}
BENCHMARK(BM_LoadKeyboardDocument)->Unit(benchmark::kMillisecond);

}  // namespace
