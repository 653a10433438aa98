#pragma once

#include <cstdint>

namespace eng {
class World;
}

namespace app {

// Decides whether the loop must keep running frames or may wait for input: it must while the world
// is busy (a routine, timer or fade is pending), while something animates, and for a short while
// after anything visible changed (an object moved, appeared, changed picture or text), since a
// component may go on moving things on the following frames.
class FrameActivity {
 public:
  // Looks at w after a frame; true when the next frame may change what is shown.
  bool wantsFrames(eng::World& w);
  // A summary of everything visible in w: equal summaries mean nothing visible changed.
  static uint64_t signature(const eng::World& w);

 private:
  static constexpr int kSettleFrames = 12;
  uint64_t last_ = 0;
  int quietFrames_ = 0;
};

}  // namespace app
