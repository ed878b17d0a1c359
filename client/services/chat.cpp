// Chat lines: sending through the filter, local lines, the history accessors,
// the team-only switch and the chat-box settings. Received lines enter the
// history in the action dispatch (action type 3).
#include <algorithm>

#include "client/client.h"
#include "client/services/chat_box.h"
#include "client/wire/values.h"

namespace kiv {

namespace {

// The history line at a script's index, or null outside 0 .. size - 1.
const ChatLine* line_at(const ChatState& chat, const plat::Value& index) {
  const double i = index.number();
  // The negated comparison refuses NaN as well. Fractions are cut: with three lines, 2.9 gives the
  // line at 2, while 3 gives null.
  if (!(i >= 0) || i >= static_cast<double>(chat.history.size())) return nullptr;
  return &chat.history[static_cast<size_t>(i)];
}

// The setters below call this before they touch any field, so a call with one wrong argument
// leaves the previous settings whole.
bool all_numbers(std::initializer_list<const plat::Value*> values) {
  return std::all_of(values.begin(), values.end(), [](const plat::Value* v) { return v->is_number(); });
}

}  // namespace

// Puts the colour word before the text and checks nothing; the empty-line test and the filter are
// in kiv_chat.
void Client::XServer_chat_send_message(const std::string& text, double colour) {
  XServer_preparesend();
  conn.b.write_u32(chatbox::colour_word(colour));
  wire::XServer_writestring(conn.b, text);
  XServer_send(10);
}

void Client::XServer_chat_set_mode(bool team_only) {
  XServer_preparesend();
  conn.b.write_u8(team_only ? 1 : 0);
  XServer_send(11);
}

// Checks the types, cuts the line, asks the filter, sends, and then adds the line to the own
// history directly, without waiting for an answer from the service.
void Client::kiv_chat(const plat::Value& text, const plat::Value& colour) {
  XServer_verify();
  if (!text.is_text() || !colour.is_number()) {
    XServer_error("kiv_chat: Expected the first argument to be a string, and the second one to be a real");
    return;
  }
  // Copies: the filter may change what the arguments refer to. The history
  // keeps the line as it goes on the wire (a WireString holds 65535 bytes).
  const std::string line(wire::utf8_cut(text.raw_text(), wire::kMaxWireStringBytes));
  const double col = colour.raw_number();
  // Tested after the cut and before the filter, so the script never sees an empty line.
  if (line.empty()) return;
  if (script_ok(act.callbacks.chat_verify)) {
    // The script receives the cut line. Its result only decides whether the line goes out; the
    // text sent is still the copy taken above.
    const plat::Value pass = engine_.script_execute(act.callbacks.chat_verify, {plat::Value(line)});
    if (!pass.is_number()) {
      XServer_error(
          "The script set by kiv_script_set_chat_verify returns a string instead of true or false.");
      return;
    }
    // A refusal is silent: nothing is sent, and the history gets no entry.
    if (!pass.truth()) return;
  }
  XServer_chat_send_message(line, col);
  // The history keeps the colour number as given, whereas the wire carries its colour_word form;
  // kiv_chat_draw converts the stored number when it draws.
  chat.add(ChatLine{static_cast<double>(engine_.millis()), line, col, static_cast<double>(accounts.player_id),
                    accounts.name});
}

void Client::kiv_chat_local(const plat::Value& text, const plat::Value& colour) {
  XServer_verify();
  if (!text.is_text() || !colour.is_number()) {
    XServer_error("server_chat_local: One or more arguments are not of the right type (string, real)");
    return;
  }
  if (text.raw_text().empty()) return;
  // The empty sender name makes kiv_chat_draw leave out the "name: " prefix.
  chat.add(ChatLine{static_cast<double>(engine_.millis()), text.raw_text(), colour.raw_number(), kLocalSender,
                    ""});
  // Starts the highlight of the newest line at full strength. Drawing lowers it by 3 / room_speed
  // per frame, so at a room speed of 30 it fades by 0.1 a frame and lasts about ten frames.
  chat.highl = 1;
}

double Client::kiv_chat_num() {
  XServer_verify();
  return static_cast<double>(chat.history.size());
}

// Outside the history the accessors give "" and 0.
std::string Client::kiv_chat_get_text(const plat::Value& index) {
  XServer_verify();
  const ChatLine* l = line_at(chat, index);
  return l ? l->text : std::string();
}

double Client::kiv_chat_get_color(const plat::Value& index) {
  XServer_verify();
  const ChatLine* l = line_at(chat, index);
  // A 0 may also be a line's real colour, so a script has to compare its index with kiv_chat_num
  // to tell the two apart.
  return l ? l->colour : 0;
}

double Client::kiv_chat_get_sender(const plat::Value& index) {
  XServer_verify();
  const ChatLine* l = line_at(chat, index);
  return l ? l->sender : 0;
}

std::string Client::kiv_chat_get_sendername(const plat::Value& index) {
  XServer_verify();
  const ChatLine* l = line_at(chat, index);
  // Lines from kiv_chat_local also give "" here, as they are stored without a name.
  return l ? l->sender_name : std::string();
}

double Client::kiv_chat_get_time(const plat::Value& index) {
  XServer_verify();
  const ChatLine* l = line_at(chat, index);
  return l ? l->time : 0;
}

void Client::kiv_chat_toggle(const plat::Value& flag) {
  XServer_verify();
  // At 0 kiv_chat_draw returns before it reads the keys, so the box is hidden and cannot be typed
  // in, but lines still enter the history.
  chat.chat = flag.truth() ? 1 : 0;
}

double Client::kiv_chat_team_only_get() {
  XServer_verify();
  return chat.teamonly;
}

void Client::kiv_chat_team_only_set(const plat::Value& flag) {
  XServer_verify();
  // Reduced to 0 or 1 before it is stored, then sent on every call, even when the value has not
  // changed.
  chat.teamonly = flag.truth() ? 1 : 0;
  XServer_chat_set_mode(chat.teamonly != 0);
}

void Client::kiv_chat_bind_pos(const plat::Value& x1, const plat::Value& y1, const plat::Value& x2,
                               const plat::Value& y2) {
  XServer_verify();
  if (!all_numbers({&x1, &y1, &x2, &y2})) {
    XServer_error("kiv_chat_bind_pos: Expected all arguments to be reals, but found one or more strings.");
    return;
  }
  // With binding 0 kiv_chat_draw does not recompute the edges, so the ones set here stay. The
  // corners may come in any order: x1 = 300 and x2 = 100 are stored as 100 and 300.
  chat.bind = 0;
  chat.x1 = std::min(x1.raw_number(), x2.raw_number());
  chat.x2 = std::max(x1.raw_number(), x2.raw_number());
  chat.y1 = std::min(y1.raw_number(), y2.raw_number());
  chat.y2 = std::max(y1.raw_number(), y2.raw_number());
}

void Client::kiv_chat_bind_room(const plat::Value& pos, const plat::Value& height) {
  XServer_verify();
  if (!all_numbers({&pos, &height})) {
    XServer_error("kiv_chat_bind_room: Expected all arguments to be reals, but found one or more strings.");
    return;
  }
  // Binding 1 takes the edges from the room at each draw. A pos of 0 means the top and any other
  // value the bottom: a height of 100 in a room 480 high then spans y 380 to 480.
  chat.bind = 1;
  chat.pos = pos.raw_number();
  chat.height = height.raw_number();
}

void Client::kiv_chat_bind_view(const plat::Value& view, const plat::Value& pos, const plat::Value& height) {
  XServer_verify();
  if (!all_numbers({&view, &pos, &height})) {
    XServer_error("kiv_chat_bind_view: Expected all arguments to be reals, but found one or more strings.");
    return;
  }
  // Views 0 to 7 are stored as bindings 2 to 9, because 0 and 1 mean fixed corners and the room;
  // kiv_draw subtracts the 2 again. View 2.7 becomes binding 4, but 7.5 is refused.
  const double v = view.raw_number();
  if (!(v >= 0 && v <= 7)) {  // also refuses NaN
    XServer_error("kiv_chat_bind_view: There are only 8 views (0-7), but got view " + plat::number_text(v) +
                  " as argument.");
    return;
  }
  // A whole view number, so the binding always names one of the eight views.
  chat.bind = static_cast<int>(v) + 2;
  chat.pos = pos.raw_number();
  chat.height = height.raw_number();
}

void Client::kiv_chat_colors(const plat::Value& text, const plat::Value& box, const plat::Value& alpha) {
  XServer_verify();
  if (!all_numbers({&text, &box, &alpha})) {
    XServer_error("kiv_chat_colors: Expected all arguments to be reals, but found one or more strings.");
    return;
  }
  chat.textcol = text.raw_number();
  chat.bgcol = box.raw_number();
  // Also scales the highlight: with an alpha of 0.8 a fresh one is drawn at 0.4.
  chat.bgalpha = alpha.raw_number();
}

void Client::kiv_chat_keys(const plat::Value& toggle, const plat::Value& submit, const plat::Value& team) {
  XServer_verify();
  // A key outside 0 to 255 never counts as pressed when the box reads its keys, so -1 switches
  // that key off.
  chat.togglekey = toggle.number();
  chat.submitkey = submit.number();
  chat.teamkey = team.number();
}

}  // namespace kiv
