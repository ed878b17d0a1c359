#pragma once
// A whole headless engine in one object: recording backends, a hand-driven
// clock and the engine. step() runs frames and moves the clock 1/60 s each.
#include <cstdint>

#include "platform/engine.h"
#include "platform/headless/recording_draw.h"
#include "platform/headless/scripted.h"

namespace plat {

struct HeadlessHost {
  ManualClock clock;
  RecordingDraw draw;
  ScriptedInput input;
  RecordingAudio audio;
  ScriptedDialogs dialogs;
  RecordingAdverts adverts;
  Engine engine{Backends{&draw, &input, &audio, &dialogs, &adverts}, clock};

  // Runs n frames; the clock advances by exact sixtieths of a second.
  void step(int n = 1) {
    for (int i = 0; i < n && engine.running(); ++i) {
      engine.frame();
      int64_t before = ticks_ * 1000000 / 60;
      ++ticks_;
      clock.advance_micros(ticks_ * 1000000 / 60 - before);
    }
  }

 private:
  int64_t ticks_ = 0;
};

}  // namespace plat
