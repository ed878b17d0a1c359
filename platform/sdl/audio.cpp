#include "platform/sdl/audio.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace plat::sdl {

SdlAudio::SdlAudio() : channels_(kChannels) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "audio off: %s\n", SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    std::fprintf(stderr, "audio off: %s\n", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  open_ = true;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [id, l] : sounds_)
    if (l.chunk) Mix_FreeChunk(l.chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::chunk(int sound, const SoundInfo& s) {
  auto it = sounds_.find(sound);
  // Same file and version: the loaded chunk, or null again for one that failed.
  if (it != sounds_.end() && it->second.file == s.file && it->second.version == s.version)
    return it->second.chunk;
  Loaded& l = sounds_[sound];
  if (l.chunk) {
    for (int c = 0; c < kChannels; ++c)
      if (channels_[c].sound == sound) Mix_HaltChannel(c);
    Mix_FreeChunk(l.chunk);
  }
  l = Loaded{s.file, s.version, nullptr};
  if (s.file.empty()) return nullptr;
  l.chunk = Mix_LoadWAV(s.file.c_str());
  if (!l.chunk)
    std::fprintf(stderr, "sound %s: cannot load %s: %s\n", s.name.c_str(), s.file.c_str(), Mix_GetError());
  return l.chunk;
}

void SdlAudio::play(int sound, const SoundInfo& s, int priority, bool loop) {
  if (!open_) return;
  Mix_Chunk* c = chunk(sound, s);
  if (!c) return;
  int ch = -1;
  for (int i = 0; i < kChannels && ch < 0; ++i)
    if (!Mix_Playing(i)) ch = i;
  if (ch < 0) {  // all busy: take the lowest priority below ours
    for (int i = 0; i < kChannels; ++i)
      if (channels_[i].priority < priority && (ch < 0 || channels_[i].priority < channels_[ch].priority))
        ch = i;
    if (ch < 0) return;
    Mix_HaltChannel(ch);
  }
  if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0) return;
  channels_[ch] = {sound, priority};
}

void SdlAudio::stop(int sound) {
  if (!open_) return;
  for (int i = 0; i < kChannels; ++i)
    if (channels_[i].sound == sound) {
      Mix_HaltChannel(i);
      channels_[i] = Channel{};
    }
}

void SdlAudio::stop_all() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (Channel& c : channels_) c = Channel{};
}

bool SdlAudio::is_playing(int sound) const {
  if (!open_) return false;
  for (int i = 0; i < kChannels; ++i)
    if (channels_[i].sound == sound && Mix_Playing(i)) return true;
  return false;
}

}  // namespace plat::sdl
