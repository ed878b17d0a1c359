// The chat box: its edges from the binding, its keys and typing line, the
// open and highlight animations, and the drawing of the history from the
// newest line upwards. Also `kiv_draw`, the controller's draw entry.
#include "client/services/chat_box.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "client/client.h"
#include "platform/draw.h"

namespace kiv {

namespace {

double clamp01(double v) { return v > 1 ? 1 : v >= 0 ? v : 0; }  // NaN gives 0

bool pressed(const plat::Input& in, double key) {
  return key >= 0 && key < 256 && in.key_pressed(static_cast<int>(key));
}

}  // namespace

void Client::kiv_draw() {
  const double bind = chat.bind;
  if (options.draw_enabled && (bind < 2 || engine_.view_current() == bind - 2)) kiv_chat_draw();
  call_hook(windows.draw);
  plat::Draw& d = engine_.draw();
  d.set_font(-1);
  d.set_alpha(1);
  d.set_colour(plat::c_black);
}

void Client::kiv_chat_draw() {
  XServer_verify();
  if (!plat::truth(chat.chat)) return;
  plat::Draw& d = engine_.draw();

  // Edges: recomputed from the room or view for bindings 1 to 9.
  const bool top = chat.pos == 0;
  if (chat.bind == 1) {
    chat.x1 = 0;
    chat.x2 = engine_.room_width();
    chat.y1 = top ? 0 : engine_.room_height() - chat.height;
    chat.y2 = top ? chat.height : engine_.room_height();
  } else if (chat.bind >= 2 && chat.bind <= 9) {
    const plat::RoomInfo* room = engine_.room_info(engine_.room());
    const plat::View v = room ? room->views[static_cast<size_t>(chat.bind - 2)] : plat::View{};
    chat.x1 = v.x;
    chat.x2 = v.x + v.w;
    chat.y1 = top ? v.y : v.y + v.h - chat.height;
    chat.y2 = top ? v.y + chat.height : v.y + v.h;
  }
  const double x1 = chat.x1, y1 = chat.y1, x2 = chat.x2, y2 = chat.y2, w = x2 - x1;
  const plat::Colour bg = chatbox::colour(chat.bgcol);
  d.set_colour(bg);
  d.set_alpha(chat.bgalpha);
  d.set_font(plat::to_int(chat.font));

  // Keys and animation once per frame: the game draws the box in the world
  // pass and again in the GUI pass, and a second reading of the same press
  // would open and at once close the typing line (or send and reopen it).
  if (chat.input_frame != engine_.frame_count()) {
    chat.input_frame = engine_.frame_count();
    plat::Input& in = engine_.input();
    std::string& typed = in.keyboard_string();
    if (chat.typing != 0 && pressed(in, chat.submitkey)) {
      const std::string line = typed;
      if (!line.empty()) {
        kiv_chat(plat::Value(line), chat.textcol);
        chat.directclose = 1;
        chat.highl = 1;
      }
      in.keyboard_string().clear();
      chat.typing = 0;
    } else if (pressed(in, chat.togglekey)) {
      typed.clear();
      chat.typing = chat.typing != 0 ? 0 : 1;
      chat.directclose = 0;
    } else if (chat.typing != 0 && pressed(in, chat.teamkey)) {
      kiv_chat_team_only_set(plat::truth(chat.teamonly) ? 0.0 : 1.0);
    }
    const double rate = engine_.room_speed > 0 ? engine_.room_speed : 60;
    chat.openani =
        chat.typing != 0 ? std::min(1.0, chat.openani + 5 / rate) : std::max(0.0, chat.openani - 5 / rate);
    chat.highl = std::max(0.0, chat.highl - 3 / rate);
  }

  double y = y2;
  d.rectangle(x1, y1, x2, y2, false);
  d.rectangle(x1, y1, x2, y2, true);
  d.set_alpha(1);
  d.set_colour(chatbox::colour(chat.textcol));
  d.set_halign(plat::fa_left);
  d.set_valign(plat::fa_top);

  // The typing line.
  const double ani = chat.openani;
  if (ani > 0 && chat.directclose == 0) {
    const std::string& typed = engine_.input().keyboard_string();
    const std::string shown = plat::escape_hashes(typed);
    // With team-only chat on the drawn line carries the label too, as the
    // measured one does, so the player sees where the line goes.
    const std::string head =
        accounts.name + (plat::truth(chat.teamonly) ? " " + chat.language_team + ": " : std::string(": "));
    y -= ani * d.string_height_ext(accounts.name + " " +
                                       (plat::truth(chat.teamonly) ? chat.language_team : "") + ": " + shown,
                                   -1, w - 10);
    const std::string caret = engine_.millis() % 1200 < 600 ? "|" : "";
    if (script_ok(act.callbacks.chat_colorscript)) {
      run_script(act.callbacks.chat_colorscript,
                 {x1 + 5, y, accounts.name, static_cast<double>(accounts.player_id), typed + caret, w - 10,
                  ani, chat.textcol});
    } else {
      d.text_ext_transformed(x1 + 5, y, head + shown + caret, -1, w - 10, 1, ani, 0);
    }
    d.set_colour(bg);
    d.set_alpha(chat.bgalpha / (ani + 1));
    d.rectangle(x1, y2, x2, y, false);
  } else if (ani == 0) {
    chat.directclose = 0;
  }

  // The history, newest at the bottom, until the top edge is reached.
  const double text_alpha = 1 / (1 + ani);
  d.set_alpha(text_alpha);
  const long newest = static_cast<long>(chat.history.size()) - 1;
  for (long i = newest; i >= 0 && y > y1; --i) {
    // A copy: the drawchat script may add lines to the history.
    const ChatLine l = chat.history[static_cast<size_t>(i)];
    d.set_colour(chatbox::colour(l.colour));
    const std::string prefix = l.sender_name.empty() ? std::string() : l.sender_name + ": ";
    const std::string t = plat::escape_hashes(l.text);
    y -= d.string_height_ext(prefix + t, -1, w);
    double s = 1;
    if (y < y1 + 5) {
      // The top line shrinks into the edge; the scale stays within 0 to 1 so
      // it is never drawn flipped or taller than itself.
      const double th = d.string_height_ext(t, -1, w);
      s = th > 0 ? clamp01(1 - (y1 - y) / th) : 0;
      y += d.string_height_ext(t + "xXgYg", -1, w) * (1 - s);
    }
    const double ty = std::max(y, y1);
    if (script_ok(act.callbacks.chat_colorscript)) {
      run_script(act.callbacks.chat_colorscript, {x1 + 5, ty, l.sender_name, l.sender, t, w, s, l.colour});
    } else {
      d.text_ext_transformed(x1 + 5, ty, prefix + t, -1, w, 1, s, 0);
    }
    if (i == newest && chat.highl > 0) {
      d.set_colour(plat::c_white);
      d.set_alpha(chat.bgalpha / 2 * chat.highl);
      d.rectangle(x1, y2, x2, y, false);
      // The older lines keep the text opacity.
      d.set_alpha(text_alpha);
    }
  }
}

}  // namespace kiv
