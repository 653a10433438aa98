#pragma once

#include <string>

namespace eng {
class World;
}

// The checks a roll request passes on either board before the dice may roll: not after the match
// is over, online only on the device whose colour is on turn once the room service has made it the
// master client, not while the computer is asked to roll, and only while rolling is allowed.
//
// Only the master client's turn record reaches the other device, and the choice that follows a roll
// replaces the record within half a second; a roll made before the hand-over is confirmed (a round
// trip away) would be replaced before it was ever sent, and the two boards would part.
class RollGate {
 public:
  // True when the roll must be dropped (online, a device not on turn leaves "Not your turn").
  static bool Refuses(eng::World& w, const std::string& isTurnOf, bool allowDice);
  // False only online, in a room, while this device is not (yet) the room's master client.
  static bool HoldsTheStream(eng::World& w);
};
