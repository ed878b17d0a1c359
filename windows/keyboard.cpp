// The on-screen keyboard: its keys type through the engine's typed-text
// string into the focused text box of any window.
#include "windows/windows.h"

namespace win {

namespace {

std::string with_case(std::string text, bool upper) {
  for (char& c : text) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

void Windows::kiv_show_keyboard() {
  const int root = ensure_loaded(wt_keyboard);
  if (root < 0) return;
  wle_.wle_show(root);
  set_open(wt_keyboard, true);
}

// A "mouse-press" on an element of the keyboard; false when the name is no key's.
bool Windows::keyboard_press(const std::string& name, int e) {
  const int root = slots_[wt_keyboard].root;
  std::string& typed = engine_.input().keyboard_string();
  if (name == "keyboard.key") {
    typed += with_case(text_of(e), shift_);
    if (shift_) {
      shift_ = false;
      wle_.wle_perform(find(wt_keyboard, "keyboard.shiftkey"), wle::prop::on_unspecial, false);
    }
  } else if (name == "keyboard.shiftkey") {
    shift_ = !shift_;
    wle_.wle_perform(e, shift_ ? wle::prop::on_special : wle::prop::on_unspecial, false);
  } else if (name == "keyboard.backspacekey") {
    wle_.input_state().simulated_backspace = true;
  } else if (name == "keyboard.closekey") {
    wle_.wle_close(root);
    wle_.input_state().focused = -1;
  } else if (name == "keyboard.numkey") {
    wle_.wle_perform(root, wle::prop::on_extrawindow, true);
    wle_.wle_perform(root, wle::prop::on_unspecial, true);
    show_shift_look();
  } else if (name == "keyboard.normalkey") {
    wle_.wle_perform(root, wle::prop::on_unextrawindow, true);
    show_shift_look();
  } else if (name == "keyboard.extrakey") {
    wle_.wle_perform(root, wle::prop::on_special, true);
    show_shift_look();
  } else {
    return false;
  }
  return true;
}

// A page change performs over the whole tree, the shift key included; its
// look goes back to what the shift flag says.
void Windows::show_shift_look() {
  wle_.wle_perform(find(wt_keyboard, "keyboard.shiftkey"),
                   shift_ ? wle::prop::on_special : wle::prop::on_unspecial, false);
}

}  // namespace win
