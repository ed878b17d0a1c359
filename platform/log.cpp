/*
 * Keeps bounded histories of debug lines, messages and fatal texts, and passes messages and fatals
 * on to the installed handlers.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>

namespace plat {

void Log::debug(const std::string& line) {
  if (verbose_) std::fprintf(stderr, "%s\n", line.c_str());
  debug_.push_back(line);
  // Dropping from the front keeps the newest lines; the message and fatal lists stop growing at
  // kKeep instead, so they hold the earliest texts.
  if (debug_.size() > kKeep) debug_.pop_front();
}

bool Log::has_debug_line(const std::string& line) const {
  return std::find(debug_.begin(), debug_.end(), line) != debug_.end();
}

bool Log::has_debug_prefix(const std::string& prefix) const {
  return std::any_of(debug_.begin(), debug_.end(),
                     [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

void Log::message(const std::string& text) {
  if (messages_.size() < kKeep) messages_.push_back(text);
  if (on_message_) on_message_(text);
}

void Log::fatal(const std::string& text) {
  if (fatals_.size() < kKeep) fatals_.push_back(text);
  if (on_fatal_) {
    on_fatal_(text);
    return;
  }
  throw FatalError(text);
}

}  // namespace plat
