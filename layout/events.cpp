// The UI event queue, its filter, and the focus of text boxes.
#include <algorithm>

#include "layout/wle.h"
#include "platform/utf8.h"

namespace wle {

// The filter script, if there is one, runs before queuing, and a false result drops the event.
void Wle::wle_register_event(int e, std::string_view name) {
  if (!live(e) || num(e, prop::disable_events) != 0) return;
  if (engine_.script_exists(input_.filter) &&
      !engine_.script_execute(input_.filter, {Value(e), Value(std::string(name))}).truth())
    return;
  events_.push_back({e, std::string(name)});
}

// Leaves neither the focus nor a queued event pointing at e.
void Wle::drop_ui_state(int e) {
  if (input_.focused == e) input_.focused = -1;
  std::erase_if(events_, [e](const UiEvent& ev) { return ev.element == e; });
}

void Wle::wle_focus(int e) {
  input_.focused = e;
  if (input_.keyboard_on_focus && input_.show_keyboard) input_.show_keyboard();
}

// Selection ends are 1-based: "abc" gets 1 and 4, an empty text 1 and 1, which is a bare caret.
void Wle::wle_textbox_select_all(int e) {
  if (e == -1 || !live(e)) return;
  wle_focus(e);
  set(e, prop::select1, 1);
  set(e, prop::select2, static_cast<double>(plat::utf8_length(get(e, prop::text).text())) + 1);
}

}  // namespace wle
