#include "platform/instance.h"

#include <array>
#include <cmath>

#include "platform/engine.h"
#include "platform/name_index.h"

namespace plat {

namespace {
constexpr double kPi = 3.14159265358979323846;

struct Builtin {
  std::string_view name;
  double (*get)(const Instance&);
  void (*set)(Instance&, double);
};

#define NUM(field)                                                                                        \
  Builtin {                                                                                               \
#field, [](const Instance& i) { return static_cast<double>(i.field); }, [](Instance & i,              \
                                                                               double v) { i.field = v; } \
  }
#define INT(field)                                                                                          \
  Builtin {                                                                                                 \
#field, [](const Instance&                                                                              \
                   i) { return static_cast<double>(i.field); },                                             \
                                                             [](Instance & i,                               \
                                                                double v) { i.field = to_int(v, i.field); } \
  }
#define BOOL(field)                                                                                    \
  Builtin {                                                                                            \
#field, [](const Instance& i) { return i.field ? 1.0 : 0.0; }, [](Instance & i,                    \
                                                                      double v) { i.field = v > 0.5; } \
  }

constexpr std::array<Builtin, 21> kBuiltins = {
    NUM(x),
    NUM(y),
    NUM(xprevious),
    NUM(yprevious),
    NUM(xstart),
    NUM(ystart),
    NUM(speed),
    NUM(direction),
    INT(sprite_index),
    NUM(image_index),
    NUM(image_speed),
    NUM(image_xscale),
    NUM(image_yscale),
    NUM(image_angle),
    INT(image_blend),
    NUM(image_alpha),
    BOOL(visible),
    NUM(depth),
    BOOL(persistent),
    Builtin{"id", [](const Instance& i) { return static_cast<double>(i.id); }, [](Instance&, double) {}},
    Builtin{"object_index", [](const Instance& i) { return static_cast<double>(i.object_index); },
            [](Instance&, double) {}},
};
#undef NUM
#undef INT
#undef BOOL

constexpr std::string_view name_of(const Builtin& b) { return b.name; }
constexpr NameIndex<64> kIndex(kBuiltins, name_of);

const Builtin* find_builtin(std::string_view name) {
  const int i = kIndex.find(kBuiltins, name_of, name);
  return i < 0 ? nullptr : &kBuiltins[static_cast<size_t>(i)];
}
}  // namespace

bool Instance::is_builtin(std::string_view name) { return find_builtin(name) != nullptr; }

Value Instance::get(std::string_view name) const {
  if (const Builtin* b = find_builtin(name)) return b->get(*this);
  auto it = vars.find(std::string(name));
  return it == vars.end() ? Value(0.0) : it->second;
}

void Instance::set(std::string_view name, const Value& v) {
  if (const Builtin* b = find_builtin(name)) {
    b->set(*this, v.number());
    return;
  }
  vars[std::string(name)] = v;
}

bool Instance::exists(std::string_view name) const {
  return find_builtin(name) != nullptr || vars.count(std::string(name)) != 0;
}

double Instance::hspeed() const { return speed * std::cos(direction * kPi / 180); }
double Instance::vspeed() const { return -speed * std::sin(direction * kPi / 180); }

void Instance::on_draw() {
  if (sprite_index >= 0)
    engine().draw().sprite_ext(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle,
                               static_cast<Colour>(image_blend), image_alpha);
}

}  // namespace plat
