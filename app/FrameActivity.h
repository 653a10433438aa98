#pragma once

#include <cstdint>

namespace eng {
class World;
}

namespace app {

// Decides how long the loop may sleep waiting for input before it runs the next frame. It may not
// sleep while a routine or a fade runs, while something animates, or for a short while after
// anything visible changed (an object moved, appeared, changed picture or text), since a component
// may go on moving things on the following frames. When only timers wait, it may sleep until the
// next one is due; when nothing waits at all, until input comes. A frame that follows a sleep shows
// nothing new unless this says so (its answer is then 0), so it need not be drawn.
class FrameActivity {
 public:
  // Seconds the loop may wait after a frame of w (0: run the next frame at once; infinity: until input).
  double idleTime(eng::World& w);
  // A summary of everything visible in w: equal summaries mean nothing visible changed.
  static uint64_t signature(const eng::World& w);

 private:
  static constexpr int kSettleFrames = 12;
  uint64_t last_ = 0;
  int quietFrames_ = 0;
};

}  // namespace app
