#pragma once
// SDL input: keys become the virtual key codes of platform/input.h, typed
// text arrives as text events, mouse and touch become the same clicks in GUI
// units (after the letterbox), and a filter (the dialog layer) may take
// events before the game sees them.
#include <SDL2/SDL.h>

#include <functional>
#include <vector>

#include "platform/input.h"

namespace plat::sdl {

// The virtual key code of an SDL key, 0 when the game has no code for it.
int key_code(SDL_Keycode k);

class SdlInput : public InputBackend {
 public:
  SdlInput(SDL_Window* window, int pic_w, int pic_h);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  void poll(std::vector<InputEvent>& out) override;
  // Turns one SDL event into game events (appended to out); exposed so tests
  // can push events without a real keyboard.
  void translate(const SDL_Event& e, std::vector<InputEvent>& out);
  // Returns true for an event it takes; the game then does not see it.
  std::function<bool(const InputEvent&)> filter;

 private:
  void emit(InputEvent e, std::vector<InputEvent>& out);
  InputEvent at_window(InputEvent::Kind kind, int code, double wx, double wy) const;

  SDL_Window* win_;
  int pic_w_, pic_h_;
};

}  // namespace plat::sdl
