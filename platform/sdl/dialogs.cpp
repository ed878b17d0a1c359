/*
 * Runs a queue of modal dialogs of which only the front one is drawn and takes input. Requests
 * return a number at once; the answer comes later, when handle closes the dialog through finish
 * and poll collects the result. draw also stores where the buttons are, and handle tests clicks
 * against those boxes, so event positions must be in the same coordinates as gui_w and gui_h.
 */
#include "platform/sdl/dialogs.h"

#include <algorithm>

#include "platform/utf8.h"

namespace plat::sdl {

namespace {
constexpr double kPanelW = 420, kPad = 14, kButtonW = 90, kButtonH = 28, kGap = 10;
constexpr Colour kPanel = 0xF0F0F0, kEdge = 0x404040, kField = c_white, kButton = 0xD8D8D8;
}  // namespace

int SdlDialogs::add(Dialog d) {
  d.id = next_++;
  queue_.push_back(std::move(d));
  return queue_.back().id;
}

int SdlDialogs::get_string(const std::string& prompt, const std::string& initial) {
  Dialog d;
  d.input = true;
  d.text = prompt;
  size_t end = 0;  // the initial text, cut at a whole character within the limit
  for (size_t i = 0; i < initial.size();) {
    utf8_next(initial, i);
    // The limit counts bytes and i is already past the character, so one that would straddle the
    // limit is left out whole.
    if (i > kMaxInput) break;
    end = i;
  }
  d.line = initial.substr(0, end);
  return add(std::move(d));
}

int SdlDialogs::show_message(const std::string& text) {
  Dialog d;
  d.text = text;
  return add(std::move(d));
}

void SdlDialogs::notice(const std::string& text) {
  Dialog d;
  d.text = text;
  // A notice queues like other dialogs but leaves no result for poll.
  d.report = false;
  add(std::move(d));
}

void SdlDialogs::poll(std::vector<DialogResult>& out) {
  out.insert(out.end(), ready_.begin(), ready_.end());
  ready_.clear();
}

void SdlDialogs::finish(bool status) {
  Dialog& d = queue_.front();
  // The result is stored before the pop, since d refers to the entry being removed. A cancelled
  // input reports an empty string.
  if (d.report) ready_.push_back({d.id, status, d.input && status ? d.line : std::string()});
  queue_.pop_front();
  // These boxes belong to the closed dialog; draw sets them again for the next one.
  ok_ = cancel_ = Box{};
}

bool SdlDialogs::handle(const InputEvent& e) {
  if (queue_.empty()) return false;
  Dialog& d = queue_.front();
  switch (e.kind) {
    case InputEvent::KeyDown:
      if (e.code == vk_enter) {
        finish(true);
      } else if (e.code == vk_escape) {
        // Escape cancels a text input, but on a plain message it counts as confirming.
        finish(!d.input);
      } else if (e.code == vk_backspace && d.input && !d.line.empty()) {
        size_t n = utf8_length(d.line);
        // Cuts at the start of the last character, not the last byte: "aé" becomes "a".
        d.line.resize(utf8_offset(d.line, n - 1));
      }
      // Keys without a use here are swallowed too, so the game does not react behind the dialog.
      return true;
    case InputEvent::Text:
      if (d.input) {
        for (size_t i = 0; i < e.text.size();) {  // whole characters, up to the limit
          size_t start = i;
          char32_t cp = utf8_next(e.text, i);
          // Control characters are skipped and the rest of the text is still taken; reaching the
          // limit drops the remainder.
          if (cp < 32 || cp == 127) continue;
          if (d.line.size() + (i - start) > kMaxInput) break;
          d.line.append(e.text, start, i - start);
        }
      }
      return true;
    case InputEvent::MouseDown:
      if (!d.input) {
        finish(true);
      } else if (ok_.contains(e.x, e.y)) {
        finish(true);
      } else if (cancel_.contains(e.x, e.y)) {
        finish(false);
      }
      return true;
    case InputEvent::Wheel:
      return true;
    default:
      return false;  // releases, moves, quit and resizes go on to the game
  }
}

void SdlDialogs::draw(Draw& d, int font, double gui_w, double gui_h, int64_t millis) {
  if (queue_.empty()) return;
  const Dialog& dlg = queue_.front();
  d.set_font(font);
  d.set_halign(fa_left);
  d.set_valign(fa_top);
  double lh = d.line_height();
  double inner = kPanelW - 2 * kPad;
  std::vector<std::string> lines = d.layout_lines(dlg.text, inner);
  double field_h = dlg.input ? lh + 10 + kGap : 0;
  double fixed = 2 * kPad + field_h + kGap + kButtonH;
  // Lines that fit with a 20 pixel margin, at least one. For a message with gui_h 480 and line
  // height 20, fixed is 66, so 394 / 20 gives 19 lines; further lines are not drawn.
  size_t fit = static_cast<size_t>(std::max(1.0, (gui_h - 20 - fixed) / std::max(1.0, lh)));
  if (lines.size() > fit) lines.resize(fit);
  double h = fixed + lh * static_cast<double>(lines.size());
  double x1 = (gui_w - kPanelW) / 2, y1 = (gui_h - h) / 2, x2 = x1 + kPanelW, y2 = y1 + h;

  d.set_alpha(0.45);
  d.set_colour(c_black);
  d.rectangle(0, 0, gui_w, gui_h, false);
  d.set_alpha(1);
  d.set_colour(kPanel);
  d.roundrect(x1, y1, x2, y2, false, 8);
  d.set_colour(kEdge);
  d.roundrect(x1, y1, x2, y2, true, 8);

  d.set_colour(c_black);
  double y = y1 + kPad;
  for (const std::string& l : lines) {
    d.text(x1 + kPad, y, escape_hashes(l));
    y += lh;
  }
  if (dlg.input) {
    y += kGap;
    double fx1 = x1 + kPad, fx2 = x2 - kPad, fy2 = y + lh + 10;
    d.set_colour(kField);
    d.rectangle(fx1, y, fx2, fy2, false);
    d.set_colour(kEdge);
    d.rectangle(fx1, y, fx2, fy2, true);
    // Show the end of a line too long for the field.
    std::string shown = dlg.line;
    // Measured with the cursor included even while it is hidden, so the text does not shift as it
    // blinks.
    while (!shown.empty() && d.line_width(shown + "|") > fx2 - fx1 - 10)
      shown.erase(0, utf8_offset(shown, 1));
    // The cursor shows for the first half of each second.
    if (millis % 1000 < 500) shown += '|';
    d.set_colour(c_black);
    d.text(fx1 + 5, y + 5, escape_hashes(shown));
    y = fy2;
  }
  // Buttons, right-aligned: OK (and Cancel for a text input).
  double by1 = y2 - kPad - kButtonH, by2 = y2 - kPad;
  auto button = [&](double bx2, const char* label) {
    Box b{bx2 - kButtonW, by1, bx2, by2};
    d.set_colour(kButton);
    d.roundrect(b.x1, b.y1, b.x2, b.y2, false, 4);
    d.set_colour(kEdge);
    d.roundrect(b.x1, b.y1, b.x2, b.y2, true, 4);
    d.set_colour(c_black);
    d.set_halign(fa_center);
    d.set_valign(fa_middle);
    d.text((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2, label);
    d.set_halign(fa_left);
    d.set_valign(fa_top);
    return b;
  };
  if (dlg.input) {
    // Cancel is placed first because OK is positioned from its left edge. With gui_w 640, Cancel
    // spans 426 to 516 and OK 326 to 416.
    cancel_ = button(x2 - kPad, "Cancel");
    ok_ = button(cancel_.x1 - kGap, "OK");
  } else {
    ok_ = button(x2 - kPad, "OK");
  }
}

}  // namespace plat::sdl
