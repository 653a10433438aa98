#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SeededRandom.h"

namespace eng {
class Object;
class World;
}  // namespace eng

// The player of one device in an online match, tapping as a person would: the dice whenever this
// device's colour may roll, and on the Ludo board one of the ghutis the roll can move, picked by a
// seeded draw of its own (the game's random source is left to the game). It reads the board only
// through what a player sees and taps only through the world's input.
class AutoTapper {
 public:
  // Plays colour on the board in w (ludo: the Ludo board, else the snakes board), drawing from seed.
  AutoTapper(eng::World& w, bool ludo, std::string colour, uint64_t seed);

  // Looks at the board after a frame and taps what this player would tap now.
  void Frame();
  // Taps on the dice so far.
  long rolls() const { return rolls_; }
  // Ghutis chosen by a tap so far.
  long choices() const { return choices_; }

 private:
  void PlayLudo();
  void PlaySnakes();
  // The ghutis of the colour on turn that the roll can move.
  std::vector<eng::Object*> Choosable() const;

  eng::World& w_;
  bool ludo_;
  std::string colour_;
  eng::SeededRandom random_;
  long rolls_ = 0;
  long choices_ = 0;
};
