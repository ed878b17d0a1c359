#pragma once
// SDL_mixer audio. Sounds are loaded on first play (again when the file or
// version changes) and play on mixer channels; when every channel is busy a
// new sound takes the channel of the lowest-priority sound below its own, or
// is skipped. When the audio device cannot open, every sound is skipped.
#include <SDL2/SDL_mixer.h>

#include <map>
#include <string>
#include <vector>

#include "platform/services.h"

namespace plat::sdl {

class SdlAudio : public AudioBackend {
 public:
  SdlAudio();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool available() const { return open_; }
  void play(int sound, const SoundInfo& s, int priority, bool loop) override;
  void stop(int sound) override;
  void stop_all() override;
  bool is_playing(int sound) const override;

  static constexpr int kChannels = 16;

 private:
  struct Loaded {
    std::string file;
    int version = 0;
    Mix_Chunk* chunk = nullptr;
  };
  struct Channel {
    int sound = -1;
    int priority = 0;
  };
  Mix_Chunk* chunk(int sound, const SoundInfo& s);

  bool open_ = false;
  std::map<int, Loaded> sounds_;
  std::vector<Channel> channels_;
};

}  // namespace plat::sdl
