// The update window: loaded when the service reports an update, just before
// the game stops, since this package cannot run an update.
#include "windows/windows.h"

namespace win {

void Windows::kiv_show_update() {
  // -1 until the service has answered, then 1 for an update.
  const double check = client_.remote.received_update ? client_.remote.update_avaiable : -1;
  if (!plat::truth(check)) return;
  ensure_loaded(wt_update);
  engine_.log().fatal("kiv_update_start is not supported in the Networking API version of Kivelo Server :(");
}

}  // namespace win
