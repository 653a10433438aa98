#pragma once

#include <string>

namespace eng {
class World;
}

// Turn records of a larger room that come before this board is ready for them. A player's board can
// be a turn ahead of this one: the records of the turn before his travelled to him faster than to
// this device, and he rolled as soon as his board passed him the turn. Such a record, from a player
// of the match whose colour is not yet on turn here, waits behind what this board still has to play
// out, and its sender is checked as it is played, as it would have been had it come in time.
class EarlyRecords {
 public:
  // The room's master client when the record he streams now comes early: not one the turn clock
  // played (clockPlayed), a room of more than two, and a player with a colour of the match who does
  // not play the colour on turn here. Otherwise -1: the record is judged as it comes.
  static int Sender(eng::World& w, bool clockPlayed);
  // True when player actor plays the colour now on turn here: his colour as the match started, or a
  // computer seat he hosts.
  static bool PlaysTurnNow(eng::World& w, int actor);
};
