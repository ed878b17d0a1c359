#pragma once
// Dialogs drawn inside the game window. Requests wait in a queue and are
// shown one at a time as a modal panel over the frame: a text input (typed
// text, Backspace, Enter or OK confirms, Escape or Cancel cancels) or a
// message (Enter, Escape or a click confirms). While one is open it takes the
// key presses, typed text and clicks; releases still reach the game, so
// nothing it saw go down stays held.
#include <deque>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/input.h"
#include "platform/services.h"

namespace plat::sdl {

class SdlDialogs : public DialogBackend {
 public:
  int get_string(const std::string& prompt, const std::string& initial) override;
  int show_message(const std::string& text) override;
  void poll(std::vector<DialogResult>& out) override;
  // A message panel whose dismissal reports nothing (for log messages).
  void notice(const std::string& text);

  bool open() const { return !queue_.empty(); }
  // Drops every waiting dialog without results (before a fatal message).
  void clear() { queue_.clear(); }
  // The event filter of the input: true when the open dialog takes e.
  bool handle(const InputEvent& e);
  // Draws the front dialog over a picture of gui_w by gui_h in `font`.
  void draw(Draw& d, int font, double gui_w, double gui_h, int64_t millis);

  // Longest text line the input accepts, in bytes.
  static constexpr size_t kMaxInput = 1000;

 private:
  struct Dialog {
    int id = -1;
    bool input = false;  // a text input, else a message
    bool report = true;  // delivers a result through poll()
    std::string text;    // prompt or message
    std::string line;    // the text being edited
  };
  struct Box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool contains(double x, double y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
  };
  void finish(bool status);
  int add(Dialog d);

  std::deque<Dialog> queue_;
  std::vector<DialogResult> ready_;
  int next_ = 1;
  Box ok_, cancel_;  // buttons of the last drawn text input
};

}  // namespace plat::sdl
