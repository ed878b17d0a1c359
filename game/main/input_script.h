#pragma once
// A test tool (walkchat --input-script FILE): plays a file of timed presses
// into the real game, as a player's finger would, and saves pictures of given
// frames. One step a line; '#' starts a comment:
//   FRAME click X Y     the left button goes down at (X, Y) in frame FRAME, up in the next
//   FRAME tap NAME      the same in the middle of the element NAME of the topmost open
//                       service window that has one (as laid out in the frame before)
//   FRAME key TEXT      the same on the on-screen keyboard's key TEXT of the page in view
//   FRAME shot FILE     frame FRAME's picture is saved as a PNG, and one line tells what a
//                       player can read then: "shot FILE: room NAME; windows: ...; texts: ..."
// Frames count from 1, the first frame the game runs; coordinates are the
// game's 640 by 360 units. A press whose target is not found is left out
// with a line on stderr. The presses pass the input's filter (the in-window
// dialogs) first, as real events do. The game's objects know nothing of it.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <istream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "platform/input.h"

namespace walkchat {

struct InputStep {
  enum Kind { Click, Tap, Key, Shot };
  long frame = 0;
  Kind kind = Click;
  double x = 0, y = 0;
  std::string word;  // the element name, the key's text or the file
};

// The steps of a script, in frame order; false with the line and the reason in *error.
inline bool parse_input_script(std::istream& in, std::vector<InputStep>& steps, std::string* error) {
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::istringstream words(line);
    InputStep s;
    std::string what, rest;
    bool ok = words >> s.frame >> what && s.frame >= 1;
    if (ok && what == "click") {
      ok = static_cast<bool>(words >> s.x >> s.y);
    } else if (ok) {
      s.kind = what == "tap" ? InputStep::Tap : what == "key" ? InputStep::Key : InputStep::Shot;
      ok = (what == "tap" || what == "key" || what == "shot") && words >> s.word;
    }
    if (!ok || words >> rest) {
      if (error)
        *error = "line " + std::to_string(n) + ": not FRAME click X Y, tap NAME, key TEXT or shot FILE";
      return false;
    }
    steps.push_back(s);
  }
  std::stable_sort(steps.begin(), steps.end(),
                   [](const InputStep& a, const InputStep& b) { return a.frame < b.frame; });
  return true;
}

// Open windows, topmost first (the reverse of their drawing order).
inline constexpr int kTopmostFirst[] = {win::wt_keyboard,  win::wt_message,    win::wt_update,
                                        win::wt_friends,   win::wt_statistics, win::wt_achievements,
                                        win::wt_highscore, win::wt_register,   win::wt_login};

// Where a tap or a key step presses; false when its target is not there.
inline bool target_of(game::Game& g, const InputStep& s, double& x, double& y) {
  if (!g.windows) return false;
  win::Windows& w = *g.windows;
  wle::Wle& l = w.wle();
  for (int t : kTopmostFirst) {
    if (!w.slot(t).open || (s.kind == InputStep::Key && t != win::wt_keyboard)) continue;
    int found = -1;
    l.cache(w.slot(t).root).walk([&](int e) {
      if (found != -1 || !l.live(e)) return false;
      const bool named = s.kind == InputStep::Tap && l.get(e, wle::prop::name).text() == s.word;
      const bool key = s.kind == InputStep::Key && l.get(e, wle::prop::text).text() == s.word &&
                       l.num(e, wle::prop::x1) >= 0 && l.num(e, wle::prop::x2) <= g.engine.room_width();
      if (named || key) found = e;
      return true;
    });
    if (found == -1) continue;
    x = (l.num(found, wle::prop::x1) + l.num(found, wle::prop::x2)) / 2;
    y = (l.num(found, wle::prop::y1) + l.num(found, wle::prop::y2)) / 2;
    return true;
  }
  return false;
}

// The real input plus the script's presses, one frame per poll (the engine
// polls once a frame).
class ScriptedPresses : public plat::InputBackend {
 public:
  ScriptedPresses(plat::InputBackend& real, std::function<bool(const plat::InputEvent&)> filter,
                  std::vector<InputStep> steps)
      : real_(real), filter_(std::move(filter)), steps_(std::move(steps)) {}
  // The game whose windows the taps and keys are found in; set once it exists.
  game::Game* game = nullptr;

  void poll(std::vector<plat::InputEvent>& out) override {
    using Ev = plat::InputEvent;
    real_.poll(out);
    ++frame_;
    std::vector<Ev> mine = std::move(next_);
    next_.clear();
    for (const InputStep& s : steps_) {
      if (s.frame != frame_ || s.kind == InputStep::Shot) continue;
      double x = s.x, y = s.y;
      if (s.kind != InputStep::Click && !(game && target_of(*game, s, x, y))) {
        std::fprintf(stderr, "walkchat: frame %ld: nothing to press for %s %s\n", frame_,
                     s.kind == InputStep::Tap ? "tap" : "key", s.word.c_str());
        continue;
      }
      mine.push_back({Ev::MouseMove, 0, x, y});
      mine.push_back({Ev::MouseDown, plat::mb_left, x, y});
      next_.push_back({Ev::MouseUp, plat::mb_left, x, y});
    }
    for (Ev& e : mine)
      if (!filter_ || !filter_(e)) out.push_back(std::move(e));
  }
  const std::vector<InputStep>& steps() const { return steps_; }

 private:
  plat::InputBackend& real_;
  std::function<bool(const plat::InputEvent&)> filter_;
  std::vector<InputStep> steps_;
  std::vector<plat::InputEvent> next_;  // releases of the next frame
  long frame_ = 0;
};

// What a player can read: the open windows, and the texts of their labels
// and boxes that are shown (not faded out) and lie on the screen, wholly
// above whatever covers them (the on-screen keyboard), the keyboard's own
// keys left out. Password boxes show stars.
inline std::string readable(game::Game& g) {
  static constexpr const char* kNames[win::kWindowTypes] = {"highscore", "achievements", "statistics",
                                                            "update",    "friends",      "register",
                                                            "login",     "message",      "keyboard"};
  std::string open, texts;
  if (!g.windows) return "windows: ; texts: ";
  win::Windows& w = *g.windows;
  wle::Wle& l = w.wle();
  double bottom = g.engine.room_height();
  if (w.slot(win::wt_keyboard).open) {
    const int kb = l.wle_find(w.slot(win::wt_keyboard).root, "window");
    if (kb != -1) bottom = std::min(bottom, l.num(kb, wle::prop::y1));
  }
  for (int t = 0; t < win::kWindowTypes; ++t) {
    if (!w.slot(t).open) continue;
    open += std::string(open.empty() ? "" : " ") + kNames[t];
    if (t == win::wt_keyboard) continue;
    l.cache(w.slot(t).root).walk([&](int e) {
      if (!l.live(e)) return false;
      const int type = l.int_of(e, wle::prop::element_type);
      std::string s = l.get(e, wle::prop::text).text();
      if (l.num(e, wle::prop::password) != 0) s.assign(s.size(), '*');
      const double mx = (l.num(e, wle::prop::x1) + l.num(e, wle::prop::x2)) / 2;
      const bool shown = l.num(e, wle::prop::alpha) > 0.5 && l.num(e, wle::prop::y1) >= 0 &&
                         l.num(e, wle::prop::y2) <= bottom && mx >= 0 && mx <= g.engine.room_width() &&
                         l.num(e, wle::prop::y2) > l.num(e, wle::prop::y1);
      if ((type == wle::type::label || type == wle::type::textbox) && shown && !s.empty())
        texts += (texts.empty() ? "" : " | ") + s;
      return true;
    });
  }
  return "windows: " + open + "; texts: " + texts;
}

// Saves the pictures the script asks for in the frame just ended, each with
// its line on stdout.
inline void take_shots(game::Game& g, const std::vector<InputStep>& steps) {
  plat::Engine& e = g.engine;
  for (const InputStep& s : steps) {
    if (s.kind != InputStep::Shot || s.frame != e.frame_count()) continue;
    if (!e.draw().backend().save_screenshot(s.word))
      std::fprintf(stderr, "walkchat: cannot save the screenshot to %s\n", s.word.c_str());
    std::printf("shot %s: room %s; %s\n", s.word.c_str(), e.room_info().name.c_str(), readable(g).c_str());
    std::fflush(stdout);
  }
}

}  // namespace walkchat
