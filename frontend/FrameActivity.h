#pragma once

#include <cstdint>

namespace eng {
class World;
}

namespace frontend {

// Decides how long the loop may sleep waiting for input before it runs the next frame. It may not
// sleep while a routine waits for the next frame, while a fade runs or something animates, or for a
// short while after anything changed: something visible (an object moved, appeared, changed picture
// or text) or what waits (a timer fired, a routine went on or ended), since a component may go on
// moving things, or act on what changed, in the following frames. Otherwise it may sleep until the
// next timer or routine is due; when nothing waits at all, until input comes. A frame that follows a
// sleep shows nothing new unless this says so (its answer is then 0), so it need not be drawn.
class FrameActivity {
 public:
  // Seconds the loop may wait after a frame of w (0: run the next frame at once; infinity: until input).
  double idleTime(eng::World& w);
  // A summary of everything visible in w: equal summaries mean nothing visible changed.
  static uint64_t signature(const eng::World& w);

 private:
  // A summary of what waits in w: the routines and when the next of them and of the timers is due.
  static uint64_t waiting(eng::World& w);

  static constexpr int kSettleFrames = 12;
  uint64_t last_ = 0;
  int quietFrames_ = 0;
};

}  // namespace frontend
