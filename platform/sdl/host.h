#pragma once
// The real backends in one object: an SDL2 window of 640 by 360 with an
// OpenGL picture, input, audio, in-window dialogs and the advert panels. The
// game's main() makes one with make_sdl_host() and hands backends() to its
// Engine (the headless counterpart is plat::HeadlessHost).
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/sdl/adverts.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/dialogs.h"
#include "platform/sdl/gl_draw.h"
#include "platform/sdl/input.h"

namespace plat::sdl {

class SdlHost {
 public:
  static constexpr int kWidth = 640, kHeight = 360;

  ~SdlHost();
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  Backends backends() { return {draw_.get(), input_.get(), audio_.get(), dialogs_.get(), adverts_.get()}; }
  GlDraw& draw() { return *draw_; }
  SdlInput& input() { return *input_; }
  SdlAudio& audio() { return *audio_; }
  SdlDialogs& dialogs() { return *dialogs_; }
  SdlAdverts& adverts() { return *adverts_; }
  SDL_Window* window() const { return window_; }

  // Shows the log's messages in the message panel; a fatal message is shown
  // (and written to stderr) until dismissed, then the process exits with 1.
  void hook_log(Log& log);
  // The fatal path on its own: shows text until Enter, Escape, a click or
  // closing the window.
  void show_until_dismissed(const std::string& text);

 private:
  SdlHost() = default;
  friend std::unique_ptr<SdlHost> make_sdl_host(const std::string& title, std::string* error);

  // Declared in order of making; destroyed the other way round, so GL objects
  // go while the context lives and SDL quits last.
  bool sdl_up_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<GlDraw> draw_;
  std::unique_ptr<SdlInput> input_;
  std::unique_ptr<SdlAudio> audio_;
  std::unique_ptr<SdlDialogs> dialogs_;
  std::unique_ptr<SdlAdverts> adverts_;
  // The overlay's own drawing front and font (dialogs, advert panels).
  std::unique_ptr<Resources> overlay_res_;
  std::unique_ptr<Draw> overlay_draw_;
  int overlay_font_ = -1;
};

// Opens the window and every backend; null (with the reason in *error) when
// there is no display (unless SDL_VIDEODRIVER names a driver) or SDL, the
// window or OpenGL cannot start. Audio that cannot open is not an error: one
// line says so on stderr and sounds are skipped.
std::unique_ptr<SdlHost> make_sdl_host(const std::string& title, std::string* error = nullptr);

}  // namespace plat::sdl
