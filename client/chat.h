#pragma once
// The chat history and the chat-box settings.
#include <string>
#include <vector>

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

struct ChatState {
  std::vector<ChatLine> history;  // oldest first; never trimmed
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
};

}  // namespace kiv
