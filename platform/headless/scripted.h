#pragma once
// Headless input, audio, dialogs and adverts: scripted from tests, recorded for them.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/services.h"

namespace plat {

// Input scripted frame by frame: events given to `at(k, ...)` arrive k frames
// from now (0: the next frame).
class ScriptedInput : public InputBackend {
 public:
  void poll(std::vector<InputEvent>& out) override;
  void at(size_t frames_ahead, InputEvent e);
  void key_down(int k, size_t ahead = 0) { at(ahead, {InputEvent::KeyDown, k}); }
  void key_up(int k, size_t ahead = 0) { at(ahead, {InputEvent::KeyUp, k}); }
  // Down in one frame, up in the next.
  void tap(int k, size_t ahead = 0) {
    key_down(k, ahead);
    key_up(k, ahead + 1);
  }
  void mouse_move(double x, double y, size_t ahead = 0) { at(ahead, {InputEvent::MouseMove, 0, x, y}); }
  void mouse_down(double x, double y, int button = 1, size_t ahead = 0) {
    at(ahead, {InputEvent::MouseDown, button, x, y});
  }
  void mouse_up(double x, double y, int button = 1, size_t ahead = 0) {
    at(ahead, {InputEvent::MouseUp, button, x, y});
  }
  // Press in one frame, release in the next.
  void click(double x, double y, size_t ahead = 0) {
    mouse_down(x, y, 1, ahead);
    mouse_up(x, y, 1, ahead + 1);
  }
  void wheel(int dir, size_t ahead = 0) { at(ahead, {InputEvent::Wheel, dir}); }
  void type(const std::string& text, size_t ahead = 0) { at(ahead, {InputEvent::Text, 0, 0, 0, text}); }
  void quit(size_t ahead = 0) { at(ahead, {InputEvent::Quit}); }

 private:
  std::deque<std::vector<InputEvent>> frames_;
};

class RecordingAudio : public AudioBackend {
 public:
  struct Call {
    std::string op;  // "play", "stop", "stop_all"
    int sound = -1;
    int priority = 0;
    bool loop = false;
  };
  void play(int sound, const SoundInfo& s, int priority, bool loop) override;
  void stop(int sound) override;
  void stop_all() override;
  bool is_playing(int sound) const override;
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<int> playing() const;

 private:
  std::vector<Call> calls_;
  std::map<int, bool> playing_;  // sound -> looped
};

// Dialogs answered from a script: answers queued with answer_next() are used
// by the next requests in order; a request with no queued answer waits for
// answer(id, ...). Every request is recorded.
class ScriptedDialogs : public DialogBackend {
 public:
  struct Request {
    int id;
    std::string kind;  // "get_string" or "message"
    std::string text;
    std::string initial;
  };
  int get_string(const std::string& prompt, const std::string& initial) override;
  int show_message(const std::string& text) override;
  void poll(std::vector<DialogResult>& out) override;
  void answer_next(bool status, const std::string& result) { queued_.push_back({-1, status, result}); }
  void answer(int id, bool status, const std::string& result) { ready_.push_back({id, status, result}); }
  const std::vector<Request>& requests() const { return requests_; }
  // Message boxes are confirmed by themselves unless this is off.
  bool auto_confirm_messages = true;

 private:
  int add(std::string kind, const std::string& text, const std::string& initial);
  std::vector<Request> requests_;
  std::deque<DialogResult> queued_;
  std::vector<DialogResult> ready_;
  int next_ = 1;
};

class RecordingAdverts : public AdvertBackend {
 public:
  struct Call {
    std::string op;  // "init", "cache", "show", "hide"
    int kind = 0;
    std::string key;
  };
  void init(const std::string& app_key, int kinds) override { calls_.push_back({"init", kinds, app_key}); }
  void cache(int kind) override { calls_.push_back({"cache", kind, {}}); }
  void show(int kind) override { calls_.push_back({"show", kind, {}}); }
  void hide(int kind) override { calls_.push_back({"hide", kind, {}}); }
  const std::vector<Call>& calls() const { return calls_; }

 private:
  std::vector<Call> calls_;
};

}  // namespace plat
