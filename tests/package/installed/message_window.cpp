// Opens the message window on a headless engine without a service: the
// window's document comes embedded in the installed kiv::windows and is parsed
// by kiv::layout.
#include <cstdio>

#include "client/client.h"
#include "platform/headless/host.h"
#include "windows/windows.h"

int main() {
  plat::HeadlessBackends backends;
  plat::RealClock clock;
  plat::Engine engine(backends.backends(), clock);
  const int controller = engine.add_object<plat::Instance>("objController", true);
  engine.add_room(plat::RoomInfo{.name = "room"});
  engine.start();
  kiv::Client client(engine);
  win::Windows windows(engine, client);
  client.kiv_init(controller);  // no kiv_settings: nothing connects
  windows.kiv_show_message("Hello");
  for (int i = 0; i < 3; ++i) {
    client.kiv_step();  // the windows' tick runs before the set-up too
    engine.frame();
  }
  if (!windows.kiv_show_isopen(win::wt_message)) {
    std::fputs("installed: the message window did not open\n", stderr);
    return 1;
  }
  return 0;
}
