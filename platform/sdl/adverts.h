#pragma once
// The advertising SDK stand-in: calls are recorded, and each kind being shown
// is drawn as a plain placeholder panel with the word "Advert" at the foot of
// the picture, over the frame.
#include <set>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/services.h"

namespace plat::sdl {

class SdlAdverts : public AdvertBackend {
 public:
  struct Call {
    std::string op;  // "init", "cache", "show", "hide"
    int kind = 0;
    std::string key;
  };
  void init(const std::string& app_key, int kinds) override;
  void cache(int kind) override;
  void show(int kind) override;
  void hide(int kind) override;

  const std::vector<Call>& calls() const { return calls_; }
  const std::set<int>& shown() const { return shown_; }
  void draw(Draw& d, int font, double gui_w, double gui_h) const;

  static constexpr size_t kKeepCalls = 10000;

 private:
  void record(Call c);
  std::vector<Call> calls_;
  std::set<int> shown_;
};

}  // namespace plat::sdl
