#pragma once
// The resource registry: every kind of resource a game has (sounds, object
// types, rooms, scripts, sprites) looked up by kind and index, with its name
// and, for sprites, its metrics.
#include <optional>
#include <string>

#include "platform/engine.h"

namespace plat {

enum class ResourceKind { kSound = 0, kObject = 1, kRoom = 2, kScript = 3, kSprite = 4 };

struct SpriteMetrics {
  int width = 0, height = 0;
  int xorigin = 0, yorigin = 0;
  int bbox_top = 0, bbox_left = 0, bbox_right = 0, bbox_bottom = 0;
};

// The name of the resource of that kind at that index; none when no resource is there.
std::optional<std::string> resource_name(Engine& engine, ResourceKind kind, int index);

// A sprite's metrics; none for an index that names no sprite.
std::optional<SpriteMetrics> sprite_metrics(Resources& res, int index);

}  // namespace plat
