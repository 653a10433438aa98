#pragma once

#include <string>

namespace eng {
class World;
}

// The checks a roll request passes on either board before the dice may roll: not after the match
// is over, online only on the device whose colour is on turn, not while the computer is asked to
// roll, and only while rolling is allowed.
class RollGate {
 public:
  // True when the roll must be dropped (online, a device not on turn leaves "Not your turn").
  static bool Refuses(eng::World& w, const std::string& isTurnOf, bool allowDice);
};
