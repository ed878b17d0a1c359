#include "platform/input.h"

namespace plat {

static bool valid(int k) { return k >= 0 && k < 256; }

void Input::set_key(int k, bool down, bool physical) {
  if (!valid(k)) return;
  bool was = phys_[k] || virt_[k];
  (physical ? phys_ : virt_)[k] = down;
  bool now = phys_[k] || virt_[k];
  if (!was && now) {
    pressed_[k] = true;
    last_key_ = k;
  }
  if (was && !now) released_[k] = true;
}

void Input::begin_frame(const std::vector<InputEvent>& events) {
  pressed_.fill(false);
  released_.fill(false);
  mpressed_.fill(false);
  mreleased_.fill(false);
  wheel_up_ = wheel_down_ = false;
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEvent::KeyDown:
        set_key(e.code, true, true);
        break;
      case InputEvent::KeyUp:
        set_key(e.code, false, true);
        break;
      case InputEvent::MouseMove:
        mx_ = e.x;
        my_ = e.y;
        break;
      case InputEvent::MouseDown:
      case InputEvent::MouseUp: {
        mx_ = e.x;
        my_ = e.y;
        if (e.code < 1 || e.code > 3) break;
        bool down = e.kind == InputEvent::MouseDown;
        if (mdown_[e.code] != down) (down ? mpressed_ : mreleased_)[e.code] = true;
        mdown_[e.code] = down;
        if (e.code != mb_left) break;
        for (VirtualKey& v : vkeys_) {
          if (!v.used) continue;
          bool inside = e.x >= v.x && e.x < v.x + v.w && e.y >= v.y && e.y < v.y + v.h;
          if (down && inside && !v.held) {
            v.held = true;
            set_key(v.key, true, false);
          } else if (!down && v.held) {
            v.held = false;
            set_key(v.key, false, false);
          }
        }
        break;
      }
      case InputEvent::Wheel:
        (e.code > 0 ? wheel_up_ : wheel_down_) = true;
        break;
      case InputEvent::Text:
        typed_ += e.text;
        break;
      case InputEvent::Quit:
        quit_ = true;
        break;
      case InputEvent::Resize:
        break;
    }
  }
}

bool Input::key_down(int k) const {
  if (k == vk_nokey || k == vk_anykey) {
    bool any = false;
    for (int i = 2; i < 256; ++i) any = any || phys_[i] || virt_[i];
    return k == vk_anykey ? any : !any;
  }
  return valid(k) && (phys_[k] || virt_[k]);
}

bool Input::key_pressed(int k) const {
  if (k == vk_anykey) {
    for (int i = 2; i < 256; ++i)
      if (pressed_[i]) return true;
    return false;
  }
  return valid(k) && pressed_[k];
}

bool Input::key_released(int k) const {
  if (k == vk_anykey) {
    for (int i = 2; i < 256; ++i)
      if (released_[i]) return true;
    return false;
  }
  return valid(k) && released_[k];
}

bool Input::key_direct(int k) const { return valid(k) && phys_[k]; }

void Input::clear_key(int k) {
  if (!valid(k)) return;
  phys_[k] = virt_[k] = pressed_[k] = released_[k] = false;
}

bool Input::mouse_down(int b) const {
  if (b == mb_any) return mdown_[1] || mdown_[2] || mdown_[3];
  if (b == mb_none) return !(mdown_[1] || mdown_[2] || mdown_[3]);
  return b >= 1 && b <= 3 && mdown_[b];
}
bool Input::mouse_pressed(int b) const {
  if (b == mb_any) return mpressed_[1] || mpressed_[2] || mpressed_[3];
  return b >= 1 && b <= 3 && mpressed_[b];
}
bool Input::mouse_released(int b) const {
  if (b == mb_any) return mreleased_[1] || mreleased_[2] || mreleased_[3];
  return b >= 1 && b <= 3 && mreleased_[b];
}

int Input::virtual_key_add(double x, double y, double w, double h, int key) {
  for (size_t i = 0; i < vkeys_.size(); ++i)
    if (!vkeys_[i].used) {
      vkeys_[i] = {true, x, y, w, h, key, false};
      return static_cast<int>(i);
    }
  vkeys_.push_back({true, x, y, w, h, key, false});
  return static_cast<int>(vkeys_.size()) - 1;
}

void Input::virtual_key_delete(int id) {
  if (id < 0 || id >= static_cast<int>(vkeys_.size()) || !vkeys_[id].used) return;
  if (vkeys_[id].held) set_key(vkeys_[id].key, false, false);
  vkeys_[id] = VirtualKey{};
}

int Input::virtual_key_count() const {
  int n = 0;
  for (const VirtualKey& v : vkeys_) n += v.used ? 1 : 0;
  return n;
}

}  // namespace plat
