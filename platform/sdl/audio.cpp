/*
 * Plays sounds through SDL_mixer, loading each file when it is first needed and keeping the result
 * by sound number. The mixer knows which channels are busy, while channels_ remembers which sound
 * and priority each was last given; stopping, querying and displacing sounds need both. If the
 * device did not open, open_ stays false and the public calls return before touching the mixer.
 */
#include "platform/sdl/audio.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace plat::sdl {

namespace {
// Sound libraries (ALSA above all) write a page of their own errors to
// stderr while the drivers are tried; the reason SDL gives is enough. Holds
// stderr on /dev/null while it lives.
class QuietStderr {
 public:
  QuietStderr() {
    // Pushes out text already buffered, so it reaches the real stderr before the switch.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only when the original was saved; otherwise the destructor could not bring it
    // back.
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    // Text buffered during the silence is flushed while stderr still points at /dev/null.
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// Opens the device; "" on success, else why not.
std::string open_device(int channels) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // Copied before the shutdown calls, which could replace the mixer's error text.
    std::string why = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return why.empty() ? "the sound device did not open" : why;
  }
  Mix_AllocateChannels(channels);
  return {};
}
}  // namespace

SdlAudio::SdlAudio() : channels_(kChannels) {
  std::string why = open_device(kChannels);
  if (!why.empty()) {
    std::fprintf(stderr, "audio is off (no sound device: %s); the game plays silently\n", why.c_str());
    return;
  }
  open_ = true;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  // Channels stop before their chunks are freed, and the chunks go before the mixer closes.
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
    // A channel may still be reading the old samples, so it is halted before they are freed.
    for (int c = 0; c < kChannels; ++c)
      if (channels_[c].sound == sound) Mix_HaltChannel(c);
    Mix_FreeChunk(l.chunk);
  }
  // Recorded before loading, so a failed file is remembered as null and not tried again on each
  // play.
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
    // For a new priority of 5 and channels at 3, 1 and 5, the one at 1 is taken. Equal priority is
    // not displaced, and among ties the lowest channel number wins.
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
  // A channel that finished by itself keeps its sound number, so the mixer must confirm that it is
  // still playing.
  for (int i = 0; i < kChannels; ++i)
    if (channels_[i].sound == sound && Mix_Playing(i)) return true;
  return false;
}

}  // namespace plat::sdl
