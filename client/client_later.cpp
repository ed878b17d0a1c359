// Entry points of the per-frame driver whose work belongs to the feature
// services (own-player copy, instance and other-player mirroring, instance
// creation from a sync, resource reports, the login message). They are called
// at their place in the frame already; until a service fills one in it does
// nothing.
#include "client/client.h"

namespace kiv {

void Client::simple_sync_instances(double /*room*/) {}
void Client::action_instance_created(const ActionRecord& /*a*/) {}

}  // namespace kiv
