// The message window: one notice at a time for five seconds; notices that
// come meanwhile wait in a queue and follow one after the other.
#include "windows/windows.h"

namespace win {

void Windows::kiv_show_message(const plat::Value& value) {
  if (ensure_loaded(wt_message) < 0) return;
  const std::string text = value.text();
  if (messages_.empty() && (waittime_ <= 0 || !slots_[wt_message].open)) {
    show_notice(text);
    return;
  }
  messages_.push_back(text);
  // A busy service cannot grow the queue without end: the newest are kept.
  while (messages_.size() > kMessageQueueLimit) messages_.pop_front();
}

void Windows::show_notice(const std::string& text) {
  const int title = find(wt_message, "message.title");
  if (title == -1) {
    engine_.log().fatal("Message screen needs a 'message.title'-element to function properly");
    return;
  }
  set_text(title, text);  // the bar takes the new text's width
  waittime_ = 5 * engine_.room_speed;
  wle_.wle_show(slots_[wt_message].root);
  set_open(wt_message, true);
}

void Windows::message_timer() {
  if (waittime_ <= 0) return;
  waittime_ -= 1;
  if (waittime_ <= 0) wle_.wle_close(slots_[wt_message].root);
}

}  // namespace win
