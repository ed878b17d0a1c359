#pragma once
// The chat history and the chat-box settings.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "platform/value.h"

namespace kiv {

inline constexpr double kServerSender = 65535;
inline constexpr double kNoSender = 65534;
inline constexpr double kLocalSender = -77;

struct ChatLine {
  double time = 0;  // millisecond clock when the line entered the history
  std::string text;
  double colour = 0;
  double sender = 0;
  std::string sender_name;
};

// The history keeps this many of the newest lines, far more than any box
// shows, so a peer flooding the chat cannot grow memory without bound.
inline constexpr size_t kMaxChatLines = 10000;

struct ChatState {
  std::deque<ChatLine> history;  // oldest first; the newest kMaxChatLines
  double chat = 0;
  double typing = 0;
  double font = -1;
  double bind = 2;
  double pos = 1;
  double height = 200;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double togglekey = 13;
  double submitkey = 13;
  double teamkey = 17;
  double textcol = 0;
  double bgcol = 12632256;
  double bgalpha = 0.6;
  double openani = 0;
  double highl = 0;
  double directclose = 0;
  double teamonly = 0;
  std::string language_team = "[TEAM]";
  int64_t input_frame = -1;  // the frame whose keys and animation the box has handled

  void add(ChatLine line) {
    history.push_back(std::move(line));
    while (history.size() > kMaxChatLines) history.pop_front();
  }
};

}  // namespace kiv
