#pragma once
// Backend interfaces for audio, dialogs and adverts.
#include <string>
#include <vector>

#include "platform/resources.h"

namespace plat {

struct AudioBackend {
  virtual ~AudioBackend() = default;
  virtual void play(int sound, const SoundInfo& s, int priority, bool loop) = 0;
  virtual void stop(int sound) = 0;
  virtual void stop_all() = 0;
  virtual bool is_playing(int sound) const = 0;
};

// Asynchronous dialogs: each request returns an id; the answer comes back
// later through poll() and reaches the game as an asynchronous dialog event.
struct DialogResult {
  int id = -1;
  bool status = false;  // true: confirmed; false: cancelled
  std::string result;   // the typed text (text input only)
};

struct DialogBackend {
  virtual ~DialogBackend() = default;
  virtual int get_string(const std::string& prompt, const std::string& initial) = 0;
  virtual int show_message(const std::string& text) = 0;
  virtual void poll(std::vector<DialogResult>& out) = 0;
};

// The advertising SDK.
struct AdvertBackend {
  virtual ~AdvertBackend() = default;
  virtual void init(const std::string& app_key, int kinds) = 0;
  virtual void cache(int kind) = 0;
  virtual void show(int kind) = 0;
  virtual void hide(int kind) = 0;
};

}  // namespace plat
