#include "platform/headless/scripted.h"

namespace plat {

void ScriptedInput::at(size_t ahead, InputEvent e) {
  if (frames_.size() <= ahead) frames_.resize(ahead + 1);
  frames_[ahead].push_back(std::move(e));
}

void ScriptedInput::poll(std::vector<InputEvent>& out) {
  if (frames_.empty()) return;
  for (InputEvent& e : frames_.front()) out.push_back(std::move(e));
  frames_.pop_front();
}

void RecordingAudio::play(int sound, const SoundInfo&, int priority, bool loop) {
  calls_.push_back({"play", sound, priority, loop});
  playing_[sound] = loop;
}
void RecordingAudio::stop(int sound) {
  calls_.push_back({"stop", sound, 0, false});
  playing_.erase(sound);
}
void RecordingAudio::stop_all() {
  calls_.push_back({"stop_all", -1, 0, false});
  playing_.clear();
}
bool RecordingAudio::is_playing(int sound) const { return playing_.count(sound) != 0; }
std::vector<int> RecordingAudio::playing() const {
  std::vector<int> out;
  for (const auto& [s, loop] : playing_) out.push_back(s);
  return out;
}

int ScriptedDialogs::add(std::string kind, const std::string& text, const std::string& initial) {
  int id = next_++;
  requests_.push_back({id, std::move(kind), text, initial});
  return id;
}

int ScriptedDialogs::get_string(const std::string& prompt, const std::string& initial) {
  int id = add("get_string", prompt, initial);
  if (!queued_.empty()) {
    DialogResult r = queued_.front();
    queued_.pop_front();
    r.id = id;
    ready_.push_back(r);
  }
  return id;
}

int ScriptedDialogs::show_message(const std::string& text) {
  int id = add("message", text, "");
  if (auto_confirm_messages) ready_.push_back({id, true, ""});
  return id;
}

void ScriptedDialogs::poll(std::vector<DialogResult>& out) {
  for (DialogResult& r : ready_) out.push_back(std::move(r));
  ready_.clear();
}

}  // namespace plat
