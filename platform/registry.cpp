/*
 * Answers lookups by index, asking the engine about objects, rooms and scripts and the resource
 * tables about sounds and sprites. An index is checked before anything is read through it, and
 * names and metrics are returned as copies, so they stay usable when the tables change.
 */
#include "platform/registry.h"

namespace plat {

std::optional<std::string> resource_name(Engine& engine, ResourceKind kind, int index) {
  Resources& res = engine.resources();
  switch (kind) {
    case ResourceKind::kSound:
      if (const SoundInfo* s = res.sound(index)) return s->name;
      break;
    case ResourceKind::kObject:
      if (const ObjectType* t = engine.object(index)) return t->name;
      break;
    case ResourceKind::kRoom:
      if (const RoomInfo* r = engine.room_info(index)) return r->name;
      break;
    case ResourceKind::kScript:
      if (engine.script_exists(index)) return engine.script_name(index);
      break;
    case ResourceKind::kSprite:
      if (const SpriteInfo* s = res.sprite(index)) return s->name;
      break;
  }
  return std::nullopt;
}

std::optional<SpriteMetrics> sprite_metrics(Resources& res, int index) {
  const SpriteInfo* s = res.sprite(index);
  if (!s) return std::nullopt;
  SpriteMetrics m;
  m.width = s->width;
  m.height = s->height;
  m.xorigin = s->xorigin;
  m.yorigin = s->yorigin;
  m.bbox_left = s->bbox_left;
  m.bbox_top = s->bbox_top;
  // A negative edge becomes the frame's last pixel: width 32 with bbox_right -1 gives 31.
  m.bbox_right = s->bbox_right < 0 ? s->width - 1 : s->bbox_right;
  m.bbox_bottom = s->bbox_bottom < 0 ? s->height - 1 : s->bbox_bottom;
  return m;
}

}  // namespace plat
