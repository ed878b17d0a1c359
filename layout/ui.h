#pragma once
// Engine-wide state of the input step, the UI event queue and the tweens: one
// value each for all windows.
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace wle {

// One entry of the event queue: the element and the event's name.
struct UiEvent {
  int element = -1;
  std::string name;
};
using UiEventQueue = std::deque<UiEvent>;  // oldest first

// A colour property as a 24-bit BGR colour; bad numbers give black.
inline uint32_t colour_value(double v) {
  if (!std::isfinite(v) || v < 0 || v > 16777215) return 0;
  return static_cast<uint32_t>(v);
}

// The "ease" timing curve sampled at x = (i + 1) / 3000.
inline constexpr int kEaseSize = 3000;
using EaseTable = std::array<double, kEaseSize>;
EaseTable make_ease_table();

struct InputState {
  int focused = -1;       // the focused text box, -1 none
  bool tab_held = false;  // Tab was seen held by a focused text box
  // The box the Enter chain focused, and the frame: later in the same walk
  // that box must not take the same Enter press as its own.
  int entered = -1;
  long long entered_frame = -1;
  bool simulated_backspace = false;     // set by the on-screen keyboard's backspace key
  bool keyboard_on_focus = false;       // focusing a text box opens the on-screen keyboard
  bool keyboard_open = false;           // the on-screen keyboard window is shown
  double focus_scroll = 0;              // how far a focused box above the room pulls the windows down
  int filter = -1;                      // event filter script, -1 none
  double sprite_frame = 0;              // animation frame of background sprites
  std::function<void()> show_keyboard;  // opens the on-screen keyboard window
};

}  // namespace wle
