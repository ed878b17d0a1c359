// What the service asks of or tells the client outside the game's own data:
// the update answer, the features this edition does not have, the two
// optimisation requests and the resource reports. The room and sound
// commands themselves are carried out by the action dispatch.
#include "client/client.h"
#include "client/wire/values.h"
#include "platform/registry.h"

namespace kiv {

namespace {

// A resource report lists indices below this only.
constexpr int kReportedIndices = 1000;

}  // namespace

double Client::kiv_update_check() const {
  if (!remote.received_update) return -1;
  return remote.update_avaiable ? 1 : 0;
}

void Client::kiv_update_apply() {
  if (!remote.update_canapply) return;
  remote.update_canapply = 0;
  XServer_update_finish();
  engine_.game_end();
}

// The last thing before the game ends for an update: what the game queued leaves.
void Client::XServer_update_finish() { XServer_flush(); }

void Client::kiv_update_start() {
  engine_.log().fatal("kiv_update_start is not supported in the Networking API version of Kivelo Server :(");
}

void Client::kiv_update_progress() {
  engine_.log().fatal(
      "kiv_update_progress is not supported in the Networking API version of Kivelo Server :(");
}

void Client::kiv_update_isfinished() {
  engine_.log().fatal(
      "kiv_update_isfinished is not supported in the Networking API version of Kivelo Server :(");
}

void Client::kiv_request_resource(const plat::Value&, const plat::Value&, const plat::Value&,
                                  const plat::Value&) {
  XServer_request_file();
}

void Client::XServer_request_file() {
  engine_.log().fatal("File downloading is not supported in the Networking API version of Kivelo Server :(");
}

void Client::kiv_optimize_set_sending_policy(double a, double b) {
  XServer_preparesend();
  conn.b.write_s32(s32_field(a));
  conn.b.write_u8(static_cast<uint32_t>(s32_field(b)) & 0xFF);
  XServer_send(143);
}

double Client::kiv_optimize_request_data_update(double a, double b, const plat::Value& c) {
  const double id = static_cast<double>(engine_.random().irandom_range(1, 2147483647));
  XServer_preparesend();
  conn.b.write_s32(static_cast<int32_t>(id));
  conn.b.write_s32(s32_field(a));
  conn.b.write_s32(s32_field(b));
  wire::XServer_writestring(conn.b, c.text());
  XServer_send(144);
  return id;
}

void Client::XServer_set_resource(int kind, int index, const std::string& name) {
  XServer_preparesend();
  conn.b.write_u8(static_cast<uint32_t>(kind));
  conn.b.write_s32(index);
  wire::XServer_writestring(conn.b, name);
  XServer_send(20);
}

void Client::XServer_set_resource_sprite(int index, int width, int height, int xorigin, int yorigin, int top,
                                         int left, int right, int bottom) {
  XServer_preparesend();
  conn.b.write_s32(index);
  wire::XServer_writestring(conn.b, remote.sprite_resource.text());
  for (int v : {width, height, xorigin, yorigin, top, left, right, bottom}) conn.b.write_s32(v);
  XServer_send(31);
}

// Action 6: one message per resource of the kind asked for.
void Client::action_resource_report(const ActionRecord& a) {
  const int kind = plat::to_int(a.from);
  if (kind < 0 || kind > 4) return;
  const auto k = static_cast<plat::ResourceKind>(kind);
  for (int i = 0; i < kReportedIndices; ++i) {
    const std::optional<std::string> name = plat::resource_name(engine_, k, i);
    if (!name) continue;
    if (k != plat::ResourceKind::kSprite) {
      XServer_set_resource(kind, i, *name);
      continue;
    }
    const plat::SpriteMetrics m = *plat::sprite_metrics(engine_.resources(), i);
    XServer_set_resource_spritename(*name);
    XServer_set_resource_sprite(i, m.width, m.height, m.xorigin, m.yorigin, m.bbox_top, m.bbox_left,
                                m.bbox_right, m.bbox_bottom);
  }
}

}  // namespace kiv
