// The update window: loaded when the service reports an update, just before
// the game stops, since this package cannot run an update.
#include "windows/windows.h"

namespace win {

void Windows::kiv_show_update() {
  // -1 before the service's answer, which counts as no update.
  if (!plat::truth(client_.kiv_update_check())) return;
  ensure_loaded(wt_update);
  client_.kiv_update_start();
}

}  // namespace win
