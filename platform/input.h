#pragma once
// Input: one snapshot per frame built from the backend's events. Key codes
// are the usual virtual key codes (Backspace 8, Tab 9, Enter 13, Shift 16,
// Escape 27, Left 37, Up 38, Right 39, Down 40, Delete 46, letters 65-90).
// Mouse buttons: 1 left, 2 right, 3 middle, -1 any.
#include <array>
#include <string>
#include <vector>

namespace plat {

enum Key {
  vk_nokey = 0,
  vk_anykey = 1,
  vk_backspace = 8,
  vk_tab = 9,
  vk_enter = 13,
  vk_shift = 16,
  vk_control = 17,
  vk_alt = 18,
  vk_escape = 27,
  vk_space = 32,
  vk_pageup = 33,
  vk_pagedown = 34,
  vk_end = 35,
  vk_home = 36,
  vk_left = 37,
  vk_up = 38,
  vk_right = 39,
  vk_down = 40,
  vk_delete = 46,
  vk_f1 = 112,
  vk_f2 = 113,
  vk_f3 = 114,
  vk_f4 = 115
};
enum MouseButton { mb_any = -1, mb_none = 0, mb_left = 1, mb_right = 2, mb_middle = 3 };

// Every field after the kind has a default, so a braced event may leave them
// out without a warning in a build that has -Wmissing-field-initializers on.
struct InputEvent {
  enum Kind { KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, Wheel, Text, Quit, Resize } kind;
  int code = 0;         // key code, mouse button, wheel direction (+1 up, -1 down)
  double x = 0, y = 0;  // mouse position in GUI (window) units; size for Resize
  std::string text{};   // typed characters
};

struct InputBackend {
  virtual ~InputBackend() = default;
  // Appends the events since the last call.
  virtual void poll(std::vector<InputEvent>& out) = 0;
};

class Input {
 public:
  // Builds this frame's snapshot from events.
  void begin_frame(const std::vector<InputEvent>& events);

  bool key_down(int k) const;      // held (physical or virtual key)
  bool key_pressed(int k) const;   // went down this frame
  bool key_released(int k) const;  // went up this frame
  bool key_direct(int k) const;    // physical state of the key alone
  bool no_key() const { return key_down(vk_nokey); }
  void clear_key(int k);  // forget that k is held or pressed until it goes down again
  void press_key(int k) { set_key(k, true, false); }  // raise a key press (virtual keys, tests)
  void release_key(int k) { set_key(k, false, false); }

  bool mouse_down(int b) const;
  bool mouse_pressed(int b) const;
  bool mouse_released(int b) const;
  bool wheel_up() const { return wheel_up_; }
  bool wheel_down() const { return wheel_down_; }
  // Mouse in GUI (window) units; room coordinates come from the engine's view.
  double mouse_x() const { return mx_; }
  double mouse_y() const { return my_; }
  bool quit_requested() const { return quit_; }

  // The typed-text string: characters typed since a reader last emptied it.
  std::string& keyboard_string() { return typed_; }
  int last_key() const { return last_key_; }

  // Virtual keys: a mouse press inside the box presses the key, and it stays
  // held while the button is; ids from 0, -1 none.
  int virtual_key_add(double x, double y, double w, double h, int key);
  void virtual_key_delete(int id);
  int virtual_key_count() const;

 private:
  void set_key(int k, bool down, bool physical);
  struct VirtualKey {
    bool used = false;
    double x = 0, y = 0, w = 0, h = 0;
    int key = 0;
    bool held = false;
  };
  std::array<bool, 256> phys_{}, virt_{}, pressed_{}, released_{};
  std::array<bool, 4> mdown_{}, mpressed_{}, mreleased_{};
  bool wheel_up_ = false, wheel_down_ = false, quit_ = false;
  double mx_ = 0, my_ = 0;
  std::string typed_;
  int last_key_ = 0;
  std::vector<VirtualKey> vkeys_;
};

}  // namespace plat
