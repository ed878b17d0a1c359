#include "platform/sdl/host.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>

namespace plat::sdl {

namespace {
constexpr int kDisplayTries = 4;

bool has_env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}
}  // namespace

SdlHost::~SdlHost() {
  overlay_draw_.reset();
  overlay_res_.reset();
  adverts_.reset();
  dialogs_.reset();
  audio_.reset();
  input_.reset();
  draw_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdl_up_) {
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
  }
}

std::unique_ptr<SdlHost> make_sdl_host(const std::string& title, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<SdlHost> {
    if (error) *error = why;
    return nullptr;
  };
  std::unique_ptr<SdlHost> h(new SdlHost());
  // A software GL driver makes and drops buffers of hundreds of kilobytes
  // every frame; from fresh mappings, each costs its page faults again. Kept
  // on the heap (and the heap not handed back at once), they cost nothing.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // Without a display SDL would fall back to drawing off-screen, and the game
  // would run where nobody sees it. A driver asked for by name is used as asked.
  const bool driver_asked = has_env("SDL_VIDEODRIVER");
  if (!driver_asked && !has_env("DISPLAY") && !has_env("WAYLAND_DISPLAY"))
    return fail("there is no display (DISPLAY and WAYLAND_DISPLAY are not set)");
  // Only X11 serves a DISPLAY without a WAYLAND_DISPLAY; naming it spares
  // probing the others (and their complaints on stderr).
  const bool x11_only = !driver_asked && !has_env("WAYLAND_DISPLAY");
  // Opening the display fails now and then while the server is still busy
  // with clients that have just left: a few tries.
  std::string why;
  for (int attempt = 0; attempt < kDisplayTries && !h->sdl_up_; ++attempt) {
    if (attempt > 0) SDL_Delay(100);
    // Set for each try: SDL_Quit forgets the hints.
    if (x11_only) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Touch reaches us as finger events; the mouse must not pretend to be a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      why = x11_only ? "the display \"" + std::string(std::getenv("DISPLAY")) + "\" cannot be reached"
                     : std::string("SDL: ") + SDL_GetError();
      SDL_Quit();
      continue;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver_asked || (driver != "offscreen" && driver != "dummy")) {
      h->sdl_up_ = true;
    } else {
      why = "no display could be reached (SDL fell back to its " + driver + " driver)";
      SDL_Quit();
    }
  }
  if (!h->sdl_up_) return fail(why);
  if (TTF_Init() != 0) return fail(std::string("SDL_ttf: ") + TTF_GetError());
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return fail(std::string("SDL_image: ") + IMG_GetError());

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  h->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                SdlHost::kWidth, SdlHost::kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!h->window_) return fail(std::string("window: ") + SDL_GetError());
  h->context_ = SDL_GL_CreateContext(h->window_);
  if (!h->context_) return fail(std::string("OpenGL context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(h->window_, h->context_);

  h->draw_ = std::make_unique<GlDraw>(h->window_, SdlHost::kWidth, SdlHost::kHeight);
  why.clear();
  if (!h->draw_->start(why)) return fail("OpenGL: " + why);
  h->input_ = std::make_unique<SdlInput>(h->window_, SdlHost::kWidth, SdlHost::kHeight);
  h->audio_ = std::make_unique<SdlAudio>();
  h->dialogs_ = std::make_unique<SdlDialogs>();
  h->adverts_ = std::make_unique<SdlAdverts>();
  h->overlay_res_ = std::make_unique<Resources>();
  h->overlay_font_ = h->overlay_res_->font_add({"overlay", kDefaultFamily, 14, false, false, 32, 127});
  h->overlay_draw_ = std::make_unique<Draw>(*h->draw_, *h->overlay_res_);

  SdlHost* host = h.get();
  host->input_->filter = [host](const InputEvent& e) { return host->dialogs_->handle(e); };
  host->draw_->overlay = [host] {
    host->adverts_->draw(*host->overlay_draw_, host->overlay_font_, SdlHost::kWidth, SdlHost::kHeight);
    host->dialogs_->draw(*host->overlay_draw_, host->overlay_font_, SdlHost::kWidth, SdlHost::kHeight,
                         static_cast<int64_t>(SDL_GetTicks64()));
  };
  return h;
}

void SdlHost::show_until_dismissed(const std::string& text) {
  dialogs_->clear();
  dialogs_->notice(text);
  std::vector<InputEvent> events;
  while (dialogs_->open()) {
    events.clear();
    input_->poll(events);
    for (const InputEvent& e : events)
      if (e.kind == InputEvent::Quit) return;
    draw_->begin_frame(0);
    draw_->end_frame();
    SDL_Delay(16);
  }
}

void SdlHost::hook_log(Log& log) {
  log.on_message([this](const std::string& text) { dialogs_->notice(text); });
  log.on_fatal([this](const std::string& text) {
    std::fprintf(stderr, "fatal: %s\n", text.c_str());
    show_until_dismissed(text);
    std::exit(1);
  });
}

}  // namespace plat::sdl
