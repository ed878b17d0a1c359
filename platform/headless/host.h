#pragma once
// Engines without a window. HeadlessBackends is the full set of backends a
// program without a window gives its Engine, with a RealClock; HeadlessHost
// adds a hand-driven clock and the engine for tests: step() runs frames and
// moves the clock 1/60 s each.
#include <cstdint>

#include "platform/engine.h"
#include "platform/headless/recording_draw.h"
#include "platform/headless/scripted.h"

namespace plat {

struct HeadlessBackends {
  RecordingDraw draw;
  ScriptedInput input;
  RecordingAudio audio;
  ScriptedDialogs dialogs;
  RecordingAdverts adverts;
  Backends backends() { return {&draw, &input, &audio, &dialogs, &adverts}; }
};

struct HeadlessHost : HeadlessBackends {
  ManualClock clock;
  Engine engine{backends(), clock};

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
