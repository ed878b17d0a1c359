#pragma once
// The debug log and the two kinds of messages. A fatal message goes through
// one routine; by default it throws FatalError so a test can observe it, and
// the real game installs a handler that shows it and exits.
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {

struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Log {
 public:
  // Debug log lines are kept (the newest `kKeep`) and echoed to stderr when verbose.
  void debug(const std::string& line);
  const std::deque<std::string>& debug_lines() const { return debug_; }
  bool has_debug_line(const std::string& line) const;
  bool has_debug_prefix(const std::string& prefix) const;
  void set_verbose(bool v) { verbose_ = v; }

  // A non-fatal message box: the game goes on.
  void message(const std::string& text);
  const std::vector<std::string>& messages() const { return messages_; }

  // A fatal message: ends the game through the installed handler. The default
  // handler throws FatalError. If a handler returns, the caller goes on.
  void fatal(const std::string& text);
  const std::vector<std::string>& fatals() const { return fatals_; }
  void on_message(std::function<void(const std::string&)> f) { on_message_ = std::move(f); }
  void on_fatal(std::function<void(const std::string&)> f) { on_fatal_ = std::move(f); }

  void clear() {
    debug_.clear();
    messages_.clear();
    fatals_.clear();
  }

  static constexpr size_t kKeep = 20000;

 private:
  std::deque<std::string> debug_;
  std::vector<std::string> messages_;
  std::vector<std::string> fatals_;
  std::function<void(const std::string&)> on_message_;
  std::function<void(const std::string&)> on_fatal_;
  bool verbose_ = false;
};

}  // namespace plat
