#pragma once
// A test tool for unattended runs (walkchat --autoplay NAME): it plays the
// screens before the world as a person would, through the real backends. It
// wraps the input backend, adding clicks on the guest and accept buttons and
// typing NAME and Enter into the user-name dialog, and it wraps the dialog
// backend to see when that dialog is open. In the world it turns the chat on
// and says one line through the chat entry. The game's objects know nothing of
// it. Its own events pass the input's filter (the in-window dialogs) first, as
// real events do.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/services.h"

namespace walkchat {

// Where the script clicks and what it waits for.
struct AutoplayPlan {
  std::string name;                            // typed into the user-name dialog
  std::string prompt = "Enter Your Username";  // the dialog to answer
  std::string chat_prompt = "Enter Your Message (Max 49 Characters)";
  std::string chat;                          // said once in the world; empty: nothing
  double guest_x = 320, guest_y = 230;       // the guest button
  double accept_x = 320, accept_y = 290;     // the accept button
  int login_room = -1, character_room = -1;  // rooms of the two screens
  int world_room = -1;
  int chat_after = 30;    // frames in the world before the chat line
  int retry_frames = 90;  // a click or a typed name that led nowhere is tried again
};

// Passes every call to the real dialogs and remembers the open user-name and
// chat-line dialogs.
class AutoplayDialogs : public plat::DialogBackend {
 public:
  AutoplayDialogs(plat::DialogBackend& real, std::string prompt, std::string chat_prompt)
      : real_(real), prompt_(std::move(prompt)), chat_prompt_(std::move(chat_prompt)) {}
  int get_string(const std::string& prompt, const std::string& initial) override {
    int id = real_.get_string(prompt, initial);
    if (prompt == prompt_) open_ = id;
    if (prompt == chat_prompt_) chat_open_ = id;
    return id;
  }
  int show_message(const std::string& text) override { return real_.show_message(text); }
  void poll(std::vector<plat::DialogResult>& out) override {
    size_t from = out.size();
    real_.poll(out);
    for (size_t i = from; i < out.size(); ++i)
      if (out[i].id == open_)
        open_ = -1;
      else if (out[i].id == chat_open_)
        chat_open_ = -1;
  }
  // The user-name dialog waiting for an answer, or -1.
  int open() const { return open_; }
  // The chat-line dialog waiting for an answer, or -1.
  int chat_open() const { return chat_open_; }

 private:
  plat::DialogBackend& real_;
  std::string prompt_, chat_prompt_;
  int open_ = -1, chat_open_ = -1;
};

// The real input plus the script's events, one step of the script per poll
// (the engine polls once a frame).
class AutoplayInput : public plat::InputBackend {
 public:
  AutoplayInput(plat::InputBackend& real, std::function<bool(const plat::InputEvent&)> filter,
                const AutoplayDialogs& dialogs, AutoplayPlan plan)
      : real_(real), filter_(std::move(filter)), dialogs_(dialogs), plan_(std::move(plan)) {}
  // The room the engine is in, and the rooms of the two screens; set once
  // the engine and the game exist.
  std::function<int()> room;
  void set_rooms(int login, int character, int world) {
    plan_.login_room = login;
    plan_.character_room = character;
    plan_.world_room = world;
  }

  void poll(std::vector<plat::InputEvent>& out) override {
    real_.poll(out);
    std::vector<plat::InputEvent> mine = std::move(next_);
    next_.clear();
    step(mine);
    for (plat::InputEvent& e : mine)
      if (!filter_ || !filter_(e)) out.push_back(std::move(e));
  }

 private:
  using Ev = plat::InputEvent;
  void step(std::vector<Ev>& now) {
    ++frame_;
    const int r = room ? room() : -1;
    const bool due = frame_ >= next_try_;
    if (r == plan_.login_room) {
      const int dialog = dialogs_.open();
      if (dialog >= 0 && (dialog != typed_ || due)) {
        // When the text went to another panel in front (a message), the
        // dialog is still open later and gets it again.
        type(now, plan_.name);
        typed_ = dialog;
        next_try_ = frame_ + plan_.retry_frames;
      } else if (dialog < 0 && due) {
        click(now, plan_.guest_x, plan_.guest_y);  // also dismisses a message in front
      }
    } else if (r == plan_.character_room && due) {
      click(now, plan_.accept_x, plan_.accept_y);
    } else if (r == plan_.world_room) {
      world(now);
    }
  }
  // F1 turns the chat on; F3 opens the chat-line dialog, which gets the line.
  void world(std::vector<Ev>& now) {
    if (plan_.chat.empty() || chat_ == Said) return;
    if (chat_ == Off) {
      chat_ = Waiting;
      next_try_ = frame_ + plan_.chat_after;
    } else if (dialogs_.chat_open() >= 0) {
      type(now, plan_.chat);
      chat_ = Said;
    } else if (frame_ >= next_try_) {
      if (!chat_on_) key(now, plat::vk_f1);
      chat_on_ = true;
      key(now, plat::vk_f3);
      next_try_ = frame_ + plan_.retry_frames;
    }
  }
  void key(std::vector<Ev>& now, int code) {
    now.push_back({Ev::KeyDown, code});
    next_.push_back({Ev::KeyUp, code});
  }
  void type(std::vector<Ev>& now, const std::string& text) {
    now.push_back({Ev::Text, 0, 0, 0, text});
    key(now, plat::vk_enter);
  }
  // Press now, release in the next frame; tried again if the room stays.
  void click(std::vector<Ev>& now, double x, double y) {
    now.push_back({Ev::MouseMove, 0, x, y});
    now.push_back({Ev::MouseDown, plat::mb_left, x, y});
    next_.push_back({Ev::MouseUp, plat::mb_left, x, y});
    next_try_ = frame_ + plan_.retry_frames;
  }

  plat::InputBackend& real_;
  std::function<bool(const plat::InputEvent&)> filter_;
  const AutoplayDialogs& dialogs_;
  AutoplayPlan plan_;
  std::vector<Ev> next_;  // events of the next frame
  long frame_ = 0, next_try_ = 0;
  int typed_ = -1;  // the dialog last typed into
  enum { Off, Waiting, Said } chat_ = Off;
  bool chat_on_ = false;
};

}  // namespace walkchat
