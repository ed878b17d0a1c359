#pragma once
// The few entry points of the service windows that the client calls. The
// window layer fills them in when it attaches; until then every call is a
// no-op, so the client runs headless without any window code.
#include <functional>
#include <string>

namespace kiv {

struct WindowHooks {
  std::function<void()> start;                                  // starts the layout engine (`wle_init`)
  std::function<void()> tick;                                   // per-frame tick (`XWindow_totalstep`)
  std::function<void()> draw;                                   // draws the windows (`XWindow_totaldraw`)
  std::function<void(const std::string&)> show_message;         // `kiv_show_message`
  std::function<void(double, double, double, double)> set_box;  // `kiv_show_set_position`
  std::function<void(double)> login_result;                     // `XHandler_login_callback`
  std::function<void(double)> register_result;                  // `XHandler_register_callback`
};

// Calls a hook when it is attached.
template <class F, class... A>
void call_hook(const F& hook, A&&... args) {
  if (hook) hook(std::forward<A>(args)...);
}

}  // namespace kiv
