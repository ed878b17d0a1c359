/*
 * Drains SDL's event queue and turns keys, text, mouse, touch and window changes into InputEvents.
 * Each SDL event goes through translate, which maps codes and positions and hands its results to
 * emit, where the optional filter may swallow them before they reach the caller's list. Pointer
 * positions are converted from window to picture coordinates using the window's size at that
 * moment.
 */
#include "platform/sdl/input.h"

#include "platform/sdl/letterbox.h"

namespace plat::sdl {

// Returns 0 for a key with no mapping, which translate drops. Letters give their capital's code
// whatever the shift state: SDLK_d is 'A' + 3, so 'D'.
int key_code(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  // Keypad 0 has its own case below because SDL numbers it after keypad 9, not before keypad 1.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return '1' + (k - SDLK_KP_1);
  if (k >= SDLK_F1 && k <= SDLK_F12) return vk_f1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_KP_0:
      return '0';
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return vk_enter;
    case SDLK_BACKSPACE:
      return vk_backspace;
    case SDLK_TAB:
      return vk_tab;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return vk_shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return vk_control;
    case SDLK_LALT:
    case SDLK_RALT:
      return vk_alt;
    case SDLK_ESCAPE:
      return vk_escape;
    case SDLK_SPACE:
      return vk_space;
    case SDLK_PAGEUP:
      return vk_pageup;
    case SDLK_PAGEDOWN:
      return vk_pagedown;
    case SDLK_END:
      return vk_end;
    case SDLK_HOME:
      return vk_home;
    case SDLK_LEFT:
      return vk_left;
    case SDLK_UP:
      return vk_up;
    case SDLK_RIGHT:
      return vk_right;
    case SDLK_DOWN:
      return vk_down;
    case SDLK_DELETE:
      return vk_delete;
    default:
      return 0;
  }
}

SdlInput::SdlInput(SDL_Window* window, int pic_w, int pic_h) : win_(window), pic_w_(pic_w), pic_h_(pic_h) {
  // SDL sends SDL_TEXTINPUT only while text input is on, so typed text depends on this call.
  SDL_StartTextInput();
}

SdlInput::~SdlInput() { SDL_StopTextInput(); }

// Appends to out without clearing it; a caller that reuses the list empties it first.
void SdlInput::poll(std::vector<InputEvent>& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) translate(e, out);
}

// A filter that returns true consumes the event, and it never reaches out.
void SdlInput::emit(InputEvent e, std::vector<InputEvent>& out) {
  if (filter && filter(e)) return;
  out.push_back(std::move(e));
}

InputEvent SdlInput::at_window(InputEvent::Kind kind, int code, double wx, double wy) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(win_, &ww, &wh);
  GuiPoint p = window_to_gui(fit_letterbox(ww, wh, pic_w_, pic_h_), wx, wy, pic_w_, pic_h_);
  return {kind, code, p.x, p.y, {}};
}

static int button_of(Uint8 b) {
  return b == SDL_BUTTON_LEFT     ? mb_left
         : b == SDL_BUTTON_RIGHT  ? mb_right
         : b == SDL_BUTTON_MIDDLE ? mb_middle
                                  : 0;
}

void SdlInput::translate(const SDL_Event& e, std::vector<InputEvent>& out) {
  switch (e.type) {
    case SDL_QUIT:
      emit({InputEvent::Quit}, out);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int code = key_code(e.key.keysym.sym);
      if (code == 0) break;
      bool down = e.type == SDL_KEYDOWN;
      // Auto-repeat only matters to the dialog's editing; the game sees one press.
      if (down && e.key.repeat) {
        InputEvent rep{InputEvent::KeyDown, code};
        // Calls the filter directly and ignores its answer, since emit would queue the repeat
        // whenever the filter declined it.
        if (filter) filter(rep);
        break;
      }
      emit({down ? InputEvent::KeyDown : InputEvent::KeyUp, code}, out);
      break;
    }
    case SDL_TEXTINPUT:
      emit({InputEvent::Text, 0, 0, 0, e.text.text}, out);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touch comes as finger events
      emit(at_window(InputEvent::MouseMove, 0, e.motion.x, e.motion.y), out);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Without this skip a tap could press twice, once here and once as a finger event.
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      int b = button_of(e.button.button);
      if (b == 0) break;
      auto kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown : InputEvent::MouseUp;
      emit(at_window(kind, b, e.button.x, e.button.y), out);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      // The size of the scroll is dropped: a dy of 3 gives one event with code 1. Purely
      // horizontal scrolling gives none.
      if (dy != 0) emit({InputEvent::Wheel, dy > 0 ? 1 : -1}, out);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Finger positions are fractions of the window.
      int ww = 0, wh = 0;
      SDL_GetWindowSize(win_, &ww, &wh);
      double wx = e.tfinger.x * ww, wy = e.tfinger.y * wh;
      // The move goes first so that the pointer is already at the touch when the press or release
      // arrives.
      emit(at_window(InputEvent::MouseMove, 0, wx, wy), out);
      if (e.type == SDL_FINGERDOWN) emit(at_window(InputEvent::MouseDown, mb_left, wx, wy), out);
      if (e.type == SDL_FINGERUP) emit(at_window(InputEvent::MouseUp, mb_left, wx, wy), out);
      break;
    }
    case SDL_WINDOWEVENT:
      // SDL sends this for size changes made by the user and by the program alike; the new width
      // and height travel in the event's position fields.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        emit({InputEvent::Resize, 0, double(e.window.data1), double(e.window.data2)}, out);
      break;
    default:
      break;
  }
}

}  // namespace plat::sdl
