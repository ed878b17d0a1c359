// The window registry: start-up, the hooks the client calls, loading and
// replacing documents, and the configuration scripts.
#include "windows/windows.h"

#include <cstdlib>

#include "windows/documents.h"

namespace win {

namespace {

// The built-in document of each WindowType, in type order.
constexpr std::array<const std::string_view*, kWindowTypes> kBuiltin{
    &documents::highscore, &documents::achievements, &documents::statistics,
    &documents::update,    &documents::friends,      &documents::registration,
    &documents::login,     &documents::message,      &documents::keyboard};

std::string type_text(double type) { return plat::number_text(type); }

}  // namespace

WindowSettings WindowSettings::from_environment() {
  WindowSettings s;
  if (const char* host = std::getenv("KIVELO_WEB_HOST"); host && *host) s.site_host = host;
  return s;
}

Windows::Windows(plat::Engine& engine, kiv::Client& client, const WindowSettings& settings)
    : engine_(engine), client_(client), wle_(engine, settings.site_host) {
  kiv::WindowHooks& h = client_.windows;
  h.start = [this] { start(); };
  h.tick = [this] { XWindow_totalstep(); };
  h.draw = [this] { XWindow_totaldraw(); };
  h.show_message = [this](const std::string& text) { kiv_show_message(text); };
  h.set_box = [this](double x1, double y1, double x2, double y2) { kiv_show_set_position(x1, y1, x2, y2); };
  h.login_result = [this](double code) { XHandler_login_callback(code); };
  h.register_result = [this](double code) { XHandler_register_callback(code); };
}

Windows::~Windows() { client_.windows = kiv::WindowHooks{}; }

void Windows::start() {
  wle_.wle_init();
  // The engine's start forgot the way back to the keyboard.
  wle_.input_state().show_keyboard = [this] { kiv_show_keyboard(); };
  slots_ = {};
  allow_guest_ = true;
  const int from_object = acc_.from_object;  // only kiv_show_login sets it
  acc_ = AccountWindows{};
  acc_.from_object = from_object;
  messages_.clear();
  waittime_ = 0;
  shift_ = false;
}

void Windows::kiv_show_replace(double type, std::string_view document) {
  engine_.log().debug("Replacing window " + type_text(type));
  if (!known(type)) {
    engine_.log().fatal("Unknown window to replace: " + type_text(type) + "; Must be a wt_* constant.");
    return;
  }
  WindowSlot& s = slots_[static_cast<int>(type)];
  const int root = wle_.wle_load(document);
  if (root < 0) return;  // the engine reported why
  const int old = s.root;
  s.root = root;
  // Nothing refers to the dropped tree any more.
  if (old >= 0 && old != s.root && wle_.live(old)) wle_.wle_destroy(old, false);
  // An open window stays visible: its new tree is shown in the open state.
  if (s.open) wle_.wle_show(s.root);
}

double Windows::kiv_show_isopen(double type) {
  if (!known(type)) {
    engine_.log().fatal("Unknown window: " + type_text(type) + "; Must be a wt_* constant.");
    return 0;
  }
  return slots_[static_cast<int>(type)].open ? 1 : 0;
}

void Windows::kiv_show_set_allowguest(const plat::Value& flag) {
  if (flag.is_text()) {
    client_.XServer_error("kiv_show_set_allowguest expects the first parameter to be a real");
    return;
  }
  allow_guest_ = flag.truth();
}

int Windows::ensure_loaded(int type) {
  if (slots_[type].root == -1) kiv_show_replace(type, *kBuiltin[type]);
  return slots_[type].root;
}

void Windows::set_open(int type, bool open) {
  slots_[type].open = open;
  if (type == wt_keyboard) wle_.input_state().keyboard_open = open;
}

void Windows::set_text(int e, const std::string& text) {
  if (e < 0) return;
  wle_.set(e, wle::prop::text, text);
  wle_.set(e, wle::prop::content_changed, 1);
}

}  // namespace win
